/*
 * Runs the main window on real Qt widgets and turns test actions into mouse and key clicks at
 * positions taken from those widgets. SetUp() prepares the folder and settings before it builds
 * the view and then the window; startWith() writes the catalogue, starts the logic and waits for
 * activation. The click and typing helpers end in settle(), so the readers after them see the
 * outcome. Lines and tabs count from 1 here, while Qt's rows and tab indexes count from 0.
 */
#include "support/realwindow.h"

#include "catalogue/backup.h"
#include "catalogue/sharedcatalogue.h"
#include "mainwindow/window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace lark::test {

void RealWindowTest::SetUp()
{
    dir = std::make_unique<QTemporaryDir>();
    backups = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir->isValid());
    ASSERT_TRUE(backups->isValid());
    previousFolder = QDir::currentPath();
    QDir::setCurrent(dir->path());
    settings.setPath(dir->filePath(QStringLiteral("Larkspur.ini")));
    if (keepBackups)
        setBackupFolder(backups->path());
    // The window is built on a reference to the view, so the view has to exist first.
    view = std::make_unique<QtMainView>(rt);
    w = std::make_unique<MainWindow>(*view, rt, sharedCatalogue(), settings, slots);
}

void RealWindowTest::TearDown()
{
    // The window goes before the view it refers to. The shared catalogue outlives the fixture, so
    // it is closed and emptied by hand, or the next case would start with this one's name and
    // record.
    w.reset();
    view.reset();
    sharedCatalogue().close();
    sharedCatalogue().name.clear();
    sharedCatalogue().record = CardRecord();
    if (keepBackups)
        setBackupFolder({});
    // The working folder is left before `dir` is destroyed with the fixture, as some platforms
    // refuse to remove a current folder.
    QDir::setCurrent(previousFolder);
}

QString RealWindowTest::path(const QString& name) const
{
    return dir->filePath(name);
}

QString RealWindowTest::example() const
{
    return path(QString::fromLatin1(kExampleCatalogue));
}

void RealWindowTest::startWith(const std::vector<CardRecord>& cards)
{
    makeCatalogue(example(), cards);
    startUp(*w);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    settle();
}

void RealWindowTest::settle()
{
    // Qt's events can make the logic post its own, and draining those can queue more for Qt. One
    // round therefore runs Qt, logic, and then Qt once more after the loop.
    for (int i = 0; i < settleRounds; ++i) {
        QApplication::processEvents();
        rt.drainEvents();
    }
    QApplication::processEvents();
}

void RealWindowTest::clickLine(int line)
{
    QListView* list = view->list();
    const QModelIndex index = list->model()->index(line - 1, 0);
    ASSERT_TRUE(index.isValid()) << "no line " << line;
    // visualRect() is in viewport coordinates, so without scrolling first, a line out of view
    // would get a point the click misses.
    list->scrollTo(index);
    const QRect rect = list->visualRect(index);
    ASSERT_TRUE(rect.isValid()) << "no line " << line;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    settle();
}

void RealWindowTest::clickTab(int tab)
{
    QTabBar* bar = view->sheet()->tabBar();
    ASSERT_TRUE(tab >= 1 && tab <= bar->count()) << "no tab " << tab;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab - 1).center());
    settle();
}

void RealWindowTest::clickTab(const QString& caption)
{
    // The first tab with the caption wins, and the loop ends right after the click because
    // settling may change the tabs.
    for (int tab = 1; tab <= view->tabCount(); ++tab) {
        if (view->tabCaption(tab) == caption) {
            clickTab(tab);
            return;
        }
    }
    FAIL() << "no tab " << caption.toStdString() << " in " << tabs().join(u',').toStdString();
}

void RealWindowTest::press(Control button)
{
    auto* b = qobject_cast<QAbstractButton*>(view->widget(button));
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
    settle();
}

void RealWindowTest::typeInto(Control entry, const QString& text)
{
    QLineEdit* edit = line(entry);
    ASSERT_NE(edit, nullptr);
    // The click near the left edge gives the entry the focus, and Ctrl+A selects its text so that
    // the first typed character replaces it. An empty `text` types nothing, so the old text stays.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    settle();
}

QLineEdit* RealWindowTest::line(Control entry) const
{
    return view->lineEdit(entry);
}

QStringList RealWindowTest::lines() const
{
    QStringList rows;
    const QAbstractItemModel* model = view->list()->model();
    for (int i = 0; i < model->rowCount(); ++i)
        rows << model->index(i, 0).data().toString();
    return rows;
}

QStringList RealWindowTest::tabs() const
{
    QStringList captions;
    for (int tab = 1; tab <= view->tabCount(); ++tab)
        captions << view->tabCaption(tab);
    return captions;
}

} // namespace lark::test
