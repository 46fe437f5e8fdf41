// The spreadsheet import's mapping window as Qt shows it, driven by real key
// and mouse input: choosing another field for a column, then Import; Escape;
// what a screen reader hears of each line; headings and cells shown as written.

#include "catalogue/cardrecord.h"
#include "catalogue/labelslots.h"
#include "csv/qt/registercsvwindows.h"
#include "csv/qt/sheetmappingdialog.h"
#include "csv/sheetheadings.h"
#include "runtime/qt/qtruntime.h"
#include "support/modalwindows.h"
#include "support/plaintext.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lark;

namespace {

// Shows the mapping window on a small model and works it with key and mouse events. model() gives
// three columns and two rows, with the targets matched from the default captions. Each test
// registers its callback with whenModalShown before runWindow, which returns only after the window
// has closed; the callback finds its widgets and sends them events. Import must leave the new
// target in the model, while Escape must leave the targets as they were.
SheetMappingWindow model()
{
    LabelSlots slots;
    slots.setDefaults();
    slots.resetToDefaults();
    SheetMappingWindow m;
    m.fileName = QStringLiteral("/tmp/cards.csv");
    m.headings = QStringList { "Player", "Binder Page", "Value" };
    m.targets = sheet::matchHeadings(m.headings, slots);
    m.rows = { { "Ann Lee", "p. 4", "$12.50" }, { "Bo Tan", "p. 9", "7" } };
    m.choices = mappingChoices(slots);
    return m;
}

// Finds a box by the name a screen reader would announce, and returns null when none matches, so
// callers check before use.
QComboBox* boxNamed(QWidget* window, const QString& name)
{
    for (QComboBox* box : window->findChildren<QComboBox*>())
        if (box->accessibleName() == name)
            return box;
    return nullptr;
}

// Compares the whole text exactly, including an ampersand that marks a shortcut key.
QPushButton* buttonNamed(QWidget* window, const QString& text)
{
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// A left click in the middle of `widget`, as the window system delivers it.
void click(QWidget* widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    QMouseEvent press(
        QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // `buttons` is empty here because it tells what is still held down after the event, while
    // `button` names the one let go.
    QMouseEvent release(
        QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

void key(QWidget* widget, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

TEST(SheetMappingDialog, ChoosingAnotherFieldThenImportTakesTheChoice)
{
    QtRuntime rt;
    registerCsvWindows(rt);
    SheetMappingWindow m = model();
    ASSERT_EQ(m.targets[1], sheet::kToNotes);

    QString before;
    QString after;
    QStringList shownChoices;
    test::whenModalShown([&](QWidget* window) {
        EXPECT_EQ(window->windowTitle(), importSheetTitle());
        auto* preview = window->findChild<QLabel*>(QStringLiteral("preview-1-0"));
        ASSERT_NE(preview, nullptr);
        before = preview->text();
        QComboBox* box = boxNamed(window, QStringLiteral("Binder Page goes to"));
        ASSERT_NE(box, nullptr);
        shownChoices << box->currentText();
        // The collector goes to the drop-down and types the start of "Location".
        box->setFocus(Qt::TabFocusReason);
        for (const QChar c : QStringLiteral("Locat"))
            key(box, c.toUpper().unicode(), QString(c));
        shownChoices << box->currentText();
        after = preview->text();
        QPushButton* import = buttonNamed(window, importButtonText());
        ASSERT_NE(import, nullptr);
        click(import);
    });
    EXPECT_EQ(rt.runWindow(m), WindowResult::Completed);
    EXPECT_EQ(m.targets[1], F::Location);
    EXPECT_EQ(m.targets[0], F::CardName);
    EXPECT_EQ(shownChoices, QStringList({ notesChoiceText(), "Location" }));
    EXPECT_EQ(before, QStringLiteral("Binder Page: p. 4"));
    EXPECT_EQ(after, QStringLiteral("p. 4")) << "the first rows follow the choice";
}

TEST(SheetMappingDialog, EscapeCancelsAndKeepsTheChoices)
{
    QtRuntime rt;
    registerCsvWindows(rt);
    SheetMappingWindow m = model();
    // A copy, because runWindow works on `m` itself.
    const std::vector<int> targets = m.targets;
    test::whenModalShown([&](QWidget* window) { key(window, Qt::Key_Escape); });
    EXPECT_EQ(rt.runWindow(m), WindowResult::Cancelled);
    EXPECT_EQ(m.targets, targets);
}

// A screen reader hears each box as "<heading> goes to" with the field chosen
// as its value, also as the text it reads; the value follows the collector's choice.
TEST(SheetMappingDialog, EachBoxIsHeardAsItsHeadingGoesToTheFieldChosen)
{
    SheetMappingWindow m = model();
    SheetMappingDialog dialog(m);
    dialog.show();
    const struct
    {
        int column;
        const char* name;
        const char* value;
    } heard[] = { { 0, "Player goes to", "Card Name" },
        { 1, "Binder Page goes to", "Notes (as Heading: value)" }, { 2, "Value goes to", "Value" } };
    for (const auto& h : heard) {
        SCOPED_TRACE(h.name);
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(dialog.choiceBox(h.column));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->role(), QAccessible::ComboBox);
        EXPECT_EQ(box->text(QAccessible::Name), h.name);
        EXPECT_EQ(box->text(QAccessible::Value), h.value);
        ASSERT_NE(box->textInterface(), nullptr);
        EXPECT_EQ(box->textInterface()->text(0, box->textInterface()->characterCount()), h.value);
        // The list it drops down is its child, as for any combo box.
        ASSERT_EQ(box->childCount(), 1);
        EXPECT_EQ(box->child(0)->object(), static_cast<QObject*>(dialog.choiceBox(h.column)->view()));
        EXPECT_TRUE(
            box->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    }
    QComboBox* binder = dialog.choiceBox(1);
    binder->setFocus(Qt::TabFocusReason);
    for (const QChar c : QStringLiteral("Locat"))
        key(binder, c.toUpper().unicode(), QString(c));
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(binder);
    EXPECT_EQ(box->text(QAccessible::Name), "Binder Page goes to");
    EXPECT_EQ(box->text(QAccessible::Value), "Location");
}

// Headings and cells come from the spreadsheet: a heading or a cell that reads
// as markup shows as written in its line, its preview and the preview's tooltip,
// and the picture it names is never loaded.
TEST(SheetMappingDialog, HeadingsAndCellsThatReadAsMarkupShowAsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList markup = test::markupTexts(test::writeMarkupPicture(dir.path()));
    SheetMappingWindow m = model();
    m.fileName = dir.filePath(QStringLiteral("<i>cards.csv"));
    m.headings = markup;
    m.targets.assign(size_t(markup.size()), sheet::kToNotes);
    m.rows = { markup, markup };
    SheetMappingDialog dialog(m);
    dialog.show();

    QStringList shownHeadings;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        EXPECT_LT(label->sizeHint().height(), test::kMarkupPicturePixels) << label->text().toStdString();
        shownHeadings << label->text();
    }
    EXPECT_TRUE(shownHeadings.filter(QStringLiteral("<i>cards.csv")).size() == 1) << "the file's name";
    for (int column = 0; column < markup.size(); ++column) {
        const QString heading = markup[column];
        SCOPED_TRACE(heading.toStdString());
        EXPECT_TRUE(shownHeadings.contains(heading));
        EXPECT_EQ(dialog.choiceBox(column)->accessibleName(), heading + QStringLiteral(" goes to"));
        QLabel* preview = dialog.previewLabel(column, 0);
        ASSERT_NE(preview, nullptr);
        const QString stored = heading + QStringLiteral(": ") + heading; // to the notes
        EXPECT_EQ(preview->text(), preview->fontMetrics().elidedText(stored, Qt::ElideRight, 160));
        const test::ShownToolTip tip = test::showToolTip(preview);
        EXPECT_EQ(tip.text, stored);
        EXPECT_LT(tip.height, test::kMarkupPicturePixels);
    }
}

} // namespace
