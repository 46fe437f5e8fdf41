// The help window: the two Help menu rows reach it through the runtime at the
// contents and at the search; Qt's window shows the manual's pages, lists and
// marks what the search finds, keeps links between pages inside and sends web
// addresses to the browser, and stays one window for the whole run.

#include "catalogue/labelslots.h"
#include "catalogue/settings.h"
#include "catalogue/sharedcatalogue.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/qt/mainview.h"
#include "mainwindow/window.h"
#include "runtime/qt/qtruntime.h"
#include "support/scriptedruntime.h"
#include "windows/help.h"
#include "windows/qt/helpdialog.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidget>

#include <QTest>

#include <gtest/gtest.h>

using namespace lark;

namespace {

// Calls the two commands directly, each on a fresh scripted runtime whose handler stands in for
// the window and notes the start it was asked for.
TEST(HelpCommands, OpenTheHelpWindowAtTheContentsOrTheSearch)
{
    const std::vector<std::pair<void (*)(Runtime&), HelpStart>> cases = {
        { &helpContents, HelpStart::Contents },
        { &helpSearch, HelpStart::Search },
    };
    for (const auto& [command, start] : cases) {
        ScriptedRuntime rt;
        // Empty until the handler runs, which tells a window that never came from one opened at
        // the wrong place. It is asserted before it is read.
        std::optional<HelpStart> shown;
        rt.answerWindow<HelpWindow>([&shown](HelpWindow& w) {
            shown = w.start;
            return WindowResult::Completed;
        });
        command(rt);
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(*shown, start);
        EXPECT_EQ(rt.timesShown<HelpWindow>(), 1);
    }
}

// The Help menu's two rows of the main window's command table.
TEST(HelpCommands, TheHelpMenuRowsRunTheHelpWindow)
{
    QTemporaryDir dir;
    ScriptedRuntime rt;
    ScopedRuntime installed(rt);
    SettingsFile settings;
    settings.setPath(dir.filePath(QStringLiteral("Larkspur.ini")));
    LabelSlots slots;
    QtMainView view(rt);
    MainWindow w(view, rt, sharedCatalogue(), settings, slots);
    // Goes through dispatch with the event a menu choice would send, so it covers the way from the
    // control to the command, which the test above leaves out.
    for (auto [control, start] : { std::pair { Control::HelpContents, HelpStart::Contents },
             std::pair { Control::HelpSearch, HelpStart::Search } }) {
        std::optional<HelpStart> shown;
        // Registered again on each turn because it captures `shown` by reference, and that
        // variable lives for one turn.
        rt.answerWindow<HelpWindow>([&shown](HelpWindow& m) {
            shown = m.start;
            return WindowResult::Completed;
        });
        ASSERT_TRUE(isBuilt(control)) << controlName(control).toStdString();
        dispatch(w, Event { control, EventKind::Accepted, 0, {} });
        ASSERT_TRUE(shown.has_value()) << controlName(control).toStdString();
        EXPECT_EQ(*shown, start);
    }
    EXPECT_TRUE(rt.messages().empty());
}

class HelpDialogTest : public ::testing::Test
{
protected:
    QString shownPage() const { return dialog.browser()->source().fileName(); }
    QString shownAnchor() const { return dialog.browser()->source().fragment(); }

    ScriptedRuntime rt;
    ScopedRuntime installed { rt };
    HelpDialog dialog { rt, HelpManual::builtIn() };
};

TEST_F(HelpDialogTest, OpensAtTheContents)
{
    dialog.start(HelpWindow { HelpStart::Contents, {} });
    // Pane 0 is the contents and pane 1 the search, here and in the tests below.
    EXPECT_EQ(dialog.panes()->currentIndex(), 0);
    EXPECT_EQ(shownPage(), QStringLiteral("index.html"));
    EXPECT_FALSE(dialog.browser()->toPlainText().isEmpty());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Larkspur Help"));
    // One top row per page of the manual, in the order of the contents.
    ASSERT_EQ(dialog.contents()->topLevelItemCount(), HelpManual::builtIn().pages().size());
    EXPECT_EQ(dialog.contents()->topLevelItem(0)->text(0), QStringLiteral("Larkspur Help"));
}

TEST_F(HelpDialogTest, EscapeClosesTheWindowWhereverTheFocusIs)
{
    // Both turns use the same dialog, so the second also shows that a window closed by Escape can
    // be started and shown again.
    for (int pane : { 0, 1 }) {
        SCOPED_TRACE(pane);
        dialog.start(HelpWindow { pane == 0 ? HelpStart::Contents : HelpStart::Search, {} });
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        // The two widgets have different types, so one is cast to their common base to give the
        // conditional expression a single type.
        QWidget* focus = pane == 0 ? static_cast<QWidget*>(dialog.contents()) : dialog.searchField();
        focus->setFocus();
        ASSERT_TRUE(dialog.isVisible());
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    }
    // A screen reader finds it as a window, by its title.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&dialog);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Larkspur Help"));
}

TEST_F(HelpDialogTest, ContentsRowShowsItsPageAndSection)
{
    // Found by its title and not by its position, so pages can be added or moved in the contents
    // without breaking the test.
    QTreeWidgetItem* card = nullptr;
    for (int i = 0; i < dialog.contents()->topLevelItemCount(); ++i) {
        if (dialog.contents()->topLevelItem(i)->text(0) == QLatin1String("The Card Menu"))
            card = dialog.contents()->topLevelItem(i);
    }
    ASSERT_NE(card, nullptr);
    ASSERT_GT(card->childCount(), 0);
    // The signal is emitted by hand in place of a mouse click. child(1) is the second section
    // under the page, so the order of the sections in that page matters to the anchor expected
    // below.
    Q_EMIT dialog.contents()->itemClicked(card->child(1), 0);
    EXPECT_EQ(shownPage(), QStringLiteral("cardmenu.html"));
    EXPECT_EQ(shownAnchor(), QStringLiteral("duplicate"));
    EXPECT_EQ(dialog.contents()->currentItem(), card->child(1));
    EXPECT_TRUE(dialog.backButton()->isEnabled());
}

TEST_F(HelpDialogTest, SearchListsTheTopicsOfTheWordsAndMarksThem)
{
    dialog.start(HelpWindow { HelpStart::Search, {} });
    EXPECT_EQ(dialog.panes()->currentIndex(), 1);
    // Before anything is typed, the keyword index.
    EXPECT_EQ(dialog.results()->count(), int(HelpManual::builtIn().keywordIndex().size()));

    // Setting the text is enough to refresh the results; Enter is not needed until a page is to be
    // opened.
    dialog.searchField()->setText(QStringLiteral("duplicate"));
    const auto shown = dialog.shownResults();
    // Asserted because front() and item(0) below need at least one result.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front()->title, QStringLiteral("Duplicate (Ctrl+M)"));
    EXPECT_TRUE(dialog.results()->item(0)->text().endsWith(QStringLiteral("(The Card Menu)")));

    // Enter opens the first result, which is why the page and anchor expected here belong to the
    // title checked above.
    Q_EMIT dialog.searchField()->returnPressed();
    EXPECT_EQ(shownPage(), QStringLiteral("cardmenu.html"));
    EXPECT_EQ(shownAnchor(), QStringLiteral("duplicate"));
    // The marks are extra selections laid over the page, so the document itself is left unchanged.
    // Each must cover exactly the searched word, in whatever case the page writes it.
    const auto marks = dialog.browser()->extraSelections();
    ASSERT_FALSE(marks.isEmpty());
    for (const auto& mark : marks)
        EXPECT_EQ(mark.cursor.selectedText().toLower(), QStringLiteral("duplicate"));

    // A word the manual does not hold: the list empties, and Enter must cope with having no first
    // result.
    dialog.searchField()->setText(QStringLiteral("zeppelin"));
    EXPECT_EQ(dialog.results()->count(), 0);
    Q_EMIT dialog.searchField()->returnPressed(); // nothing to show: the page stays
    EXPECT_EQ(shownPage(), QStringLiteral("cardmenu.html"));
}

TEST_F(HelpDialogTest, SearchStartsWithTheWordsGiven)
{
    // The words passed to start() fill the field and are searched at once, with no key pressed.
    dialog.start(HelpWindow { HelpStart::Search, QStringLiteral("labels") });
    EXPECT_EQ(dialog.searchField()->text(), QStringLiteral("labels"));
    EXPECT_GT(dialog.results()->count(), 0);
}

TEST_F(HelpDialogTest, LinksBetweenPagesStayInsideAndWebAddressesGoToTheBrowser)
{
    // The signal stands in for a click on a link. A page address is followed in the window, and
    // the empty list of opened addresses shows that nothing went to the runtime.
    Q_EMIT dialog.browser()->anchorClicked(QUrl(QStringLiteral("cardmenu.html#undo")));
    EXPECT_EQ(shownPage(), QStringLiteral("cardmenu.html"));
    EXPECT_EQ(shownAnchor(), QStringLiteral("undo"));
    EXPECT_TRUE(rt.openedUrls().isEmpty());

    Q_EMIT dialog.browser()->anchorClicked(QUrl(QStringLiteral("https://larkspur.example.org/")));
    EXPECT_EQ(shownPage(), QStringLiteral("cardmenu.html"));
    // The scripted runtime records the address, so the test can check it without opening a
    // browser.
    EXPECT_EQ(rt.openedUrls(), QStringList { QStringLiteral("https://larkspur.example.org/") });
}

// On Qt's runtime the procedure shows one window and returns at once; asking
// again brings the same window forward at the pane asked for.
TEST(HelpWindowProcedure, ShowsOneWindowForTheRun)
{
    // Uses the real Qt runtime, since the reuse of one window is what is being tested; the window
    // procedure has to be registered before a command can reach it.
    QtRuntime rt;
    ScopedRuntime installed(rt);
    registerHelpWindow(rt);
    // The commands hand back no window, so it is looked for among the application's top-level
    // widgets. Hidden ones are left out, so a closed dialog that still exists does not count.
    auto helpWindows = [] {
        std::vector<HelpDialog*> out;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* help = qobject_cast<HelpDialog*>(w); help && help->isVisible())
                out.push_back(help);
        }
        return out;
    };
    helpContents(rt);
    ASSERT_EQ(helpWindows().size(), 1u);
    // Kept to compare addresses later: a count of one would also fit an old window replaced by a
    // new one.
    HelpDialog* first = helpWindows().front();
    EXPECT_EQ(first->panes()->currentIndex(), 0);
    helpSearch(rt);
    ASSERT_EQ(helpWindows().size(), 1u);
    EXPECT_EQ(helpWindows().front(), first);
    EXPECT_EQ(first->panes()->currentIndex(), 1);
    first->close();
    // Deletions put off with deleteLater normally wait for an event loop, which this test does not
    // enter, so they are carried out here. `first` must not be used after this.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(helpWindows().empty());
}

} // namespace
