// The editing cycle in the real window, under the offscreen platform: mouse
// clicks and key clicks on the real widgets, with real focus and the menu's
// real shortcuts, the logic on the scripted runtime. Each journey reads the
// catalogue file afterwards: what the collector typed is what is stored.

#include "catalogue/labelslots.h"
#include "catalogue/settings.h"
#include "catalogue/sharedcatalogue.h"
#include "mainwindow/find.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/qt/mainview.h"
#include "mainwindow/window.h"
#include "support/catalogues.h"
#include "support/realwindow.h"
#include "support/scriptedruntime.h"
#include "windows/editors.h"
#include "windows/notices.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::test;

namespace {

// A live card as the open catalogue holds it.
struct Live
{
    QString cardName;
    QString team;
    qint64 value = 0;
    QString cardDate; // a day number
    bool operator==(const Live&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Live& c)
{
    return os << '{' << c.cardName.toStdString() << ", " << c.team.toStdString() << ", " << c.value << ", "
              << c.cardDate.toStdString() << '}';
}

class QtEditingTest : public RealWindowTest
{
public:
    // Each settle runs the window's queued events and the logic's posted ones three times over.
    QtEditingTest() { settleRounds = 3; }

    QWidget* focused() const { return QApplication::focusWidget(); }

    void clickInto(Control entry)
    {
        QTest::mouseClick(line(entry), Qt::LeftButton);
        settle();
    }
    void typeKeys(const QString& text)
    {
        ASSERT_TRUE(focused());
        QTest::keyClicks(focused(), text);
        settle();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_TRUE(focused());
        QTest::keyClick(focused(), k, modifiers);
        settle();
    }
    void ctrl(Qt::Key k) { key(k, Qt::ControlModifier); }
    void trigger(Control item)
    {
        view->action(item)->trigger();
        settle();
    }

    QString selectedLine() const
    {
        const QModelIndexList selected = view->list()->selectionModel()->selectedIndexes();
        return selected.isEmpty() ? QString() : selected.first().data().toString();
    }
    bool saveEnabled() const
    {
        return view->widget(Control::Save)->isEnabled() && view->action(Control::CardSave)->isEnabled();
    }

    // The live cards of the catalogue open in the window, by name.
    std::vector<Live> live() const { return liveIn(sharedCatalogue().handle()); }
    // The same of a catalogue file that the window has let go.
    static std::vector<Live> liveAt(const QString& file)
    {
        sqlite3* db = nullptr;
        std::vector<Live> cards;
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
            == SQLITE_OK)
            cards = liveIn(db);
        sqlite3_close(db);
        return cards;
    }
    static std::vector<Live> liveIn(sqlite3* db)
    {
        std::vector<Live> cards;
        sqlite3_stmt* statement = nullptr;
        const char* sql
            = "SELECT title, label, value, copydate FROM cards WHERE deleted = 0 AND position > 1 "
              "ORDER BY title, position";
        EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK);
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            auto text = [&](int column) {
                return QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
            };
            cards.push_back({ text(0), text(1), sqlite3_column_int64(statement, 2), text(3) });
        }
        sqlite3_finalize(statement);
        return cards;
    }
    int recordCount() const
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(sharedCatalogue().handle(), "SELECT count(*) FROM cards", -1, &statement, nullptr);
        const int n = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
        sqlite3_finalize(statement);
        return n;
    }
};

// ---- Change marking comes from editing ----

TEST_F(QtEditingTest, AddThenTypeThenSaveStoresTheNewCard)
{
    startWith({ card("Bat") });
    press(Control::New);
    EXPECT_EQ(focused(), view->widget(Control::CardName)); // the program put the focus there
    EXPECT_FALSE(saveEnabled());
    typeKeys(QStringLiteral("Ace"));
    EXPECT_TRUE(saveEnabled());
    press(Control::Save);

    EXPECT_EQ(live(), (std::vector<Live> { { "Ace", "", 0, "" }, { "Bat", "", 0, "" } }));
    EXPECT_EQ(lines(), QStringList({ "Ace ()", "Bat ()" }));
    EXPECT_EQ(selectedLine(), "Ace ()");
    EXPECT_EQ(view->text(Control::TotalEntries), "2");
    EXPECT_TRUE(rt.messages().empty());
}

TEST_F(QtEditingTest, TypingMoreAfterCtrlSMarksTheCardAgainAndAClickSavesIt)
{
    startWith({ card("Ace"), card("Bat") });
    clickInto(Control::Team);
    typeKeys(QStringLiteral("Hawks"));
    ctrl(Qt::Key_S);
    EXPECT_EQ(live().front().team, "Hawks");
    EXPECT_FALSE(saveEnabled());
    EXPECT_EQ(focused(), view->widget(Control::Team)); // the focus stays where the collector types

    typeKeys(QStringLiteral(" II"));
    EXPECT_TRUE(saveEnabled());
    clickLine(2);
    EXPECT_EQ(live(), (std::vector<Live> { { "Ace", "Hawks II", 0, "" }, { "Bat", "", 0, "" } }));
    EXPECT_EQ(line(Control::CardName)->text(), "Bat");
}

// Clicking into a field (a text, a combo box, an amount) and out again, or
// moving through the fields with Tab, changes nothing: no new version, no undo
// step, Save stays grey.
TEST_F(QtEditingTest, EnteringFieldsWithoutTypingSavesNothing)
{
    struct Case
    {
        const char* name;
        std::vector<Control> entries;
        bool tabThrough;
    };
    const std::vector<Case> cases = {
        { "a text", { Control::Team }, false },
        { "the category and the brand", { Control::Category, Control::Brand }, false },
        { "an amount and a date", { Control::Value, Control::CardDate }, false },
        { "Tab through the fields", { Control::CardName }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        CardRecord ace = card("Ace", "Acme", "Rookies");
        ace.value = 1250;
        ace.cardDate = QStringLiteral("72680");
        startWith({ ace, card("Bat") });
        clickLine(1);
        const int records = recordCount();
        for (Control entry : c.entries)
            clickInto(entry);
        if (c.tabThrough) {
            for (int i = 0; i < 6; ++i)
                key(Qt::Key_Tab);
        }
        EXPECT_FALSE(saveEnabled());
        clickLine(2);
        EXPECT_EQ(line(Control::CardName)->text(), "Bat");
        EXPECT_EQ(recordCount(), records);
        EXPECT_TRUE(w->state.undoQueue.empty());
        EXPECT_FALSE(view->widget(Control::Undo)->isEnabled());
        EXPECT_FALSE(saveEnabled());
    }
}

// A new card saved with Ctrl+S while the cursor is still in the category is
// saved once: a click elsewhere writes nothing more, and one Undo takes it back.
TEST_F(QtEditingTest, CtrlSWithTheCursorLeftInCategoryAddsACardThatOneUndoTakesBack)
{
    startWith({ card("Bat", "Bolt", "Rookies") });
    press(Control::New);
    typeKeys(QStringLiteral("Ace"));
    clickInto(Control::Category);
    typeKeys(QStringLiteral("Inserts"));
    ctrl(Qt::Key_S);
    EXPECT_FALSE(saveEnabled());
    const int records = recordCount();
    clickInto(Control::Brand);
    clickLine(2);
    EXPECT_EQ(recordCount(), records);
    EXPECT_EQ(w->state.undoQueue.count(), 2); // the New and its save: one step

    ctrl(Qt::Key_U);
    EXPECT_EQ(live(), (std::vector<Live> { { "Bat", "", 0, "" } }));
    EXPECT_EQ(lines(), QStringList { "Bat (Bolt)" });
    EXPECT_TRUE(w->state.undoQueue.empty());
}

// A collector owns two of one card: the copy is saved as it is.
TEST_F(QtEditingTest, DuplicateThenCtrlSStoresTheCopy)
{
    for (const bool button : { false, true }) {
        SCOPED_TRACE(button ? "the Save button" : "Ctrl+S");
        TearDown();
        SetUp();
        startWith({ card("Ace", "Acme"), card("Bat") });
        clickLine(1);
        ctrl(Qt::Key_M);
        EXPECT_TRUE(saveEnabled());
        EXPECT_EQ(view->text(Control::TotalEntries), "2"); // the copy counts once it is saved
        if (button)
            press(Control::Save);
        else
            ctrl(Qt::Key_S);
        EXPECT_EQ(
            live(), (std::vector<Live> { { "Ace", "", 0, "" }, { "Ace", "", 0, "" }, { "Bat", "", 0, "" } }));
        EXPECT_EQ(lines(), QStringList({ "Ace (Acme)", "Ace (Acme)", "Bat ()" }));
        EXPECT_EQ(view->text(Control::TotalEntries), "3");
        EXPECT_FALSE(saveEnabled());
    }
}

// ---- The entry being typed in reaches the card before the save ----

TEST_F(QtEditingTest, CtrlSInAMoneyOrADateEntryStoresWhatItShows)
{
    struct Case
    {
        const char* name;
        Control entry;
        QString typed;
        QString shown;
        Live stored;
    };
    const std::vector<Case> cases = {
        { "money", Control::Value, "1234.5", "$1,234.50", { "Ace", "", 123450, "" } },
        { "date", Control::CardDate, "12/25/1999", "12/25/1999", { "Ace", "", 0, "72680" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        startWith({ card("Ace") });
        clickInto(c.entry);
        typeKeys(c.typed);
        ctrl(Qt::Key_S);
        EXPECT_EQ(live(), std::vector<Live> { c.stored });
        EXPECT_EQ(line(c.entry)->text(), c.shown);
        EXPECT_EQ(rt.beeps(), 0);
    }
}

TEST_F(QtEditingTest, AnAmountThatCannotBeReadIsNeverSavedAsTheOldOne)
{
    CardRecord ace = card("Ace");
    ace.value = 500;
    startWith({ ace, card("Bat") });
    clickInto(Control::Value);
    line(Control::Value)->selectAll();
    typeKeys(QStringLiteral("12..5"));
    const int records = recordCount();

    ctrl(Qt::Key_S); // the box, answered "Fix it" (its default)
    EXPECT_EQ(recordCount(), records);
    EXPECT_EQ(rt.messages().size(), 1u);
    EXPECT_EQ(focused(), view->widget(Control::Value));
    EXPECT_EQ(line(Control::Value)->text(), "12..5");

    clickLine(2); // the click saves nothing either, and the card stays shown
    EXPECT_EQ(recordCount(), records);
    EXPECT_EQ(line(Control::CardName)->text(), "Ace");
    EXPECT_EQ(selectedLine(), "Ace ()");
    EXPECT_EQ(focused(), view->widget(Control::Value));
    EXPECT_EQ(rt.messages().size(), 2u) << "one box for the click";

    key(Qt::Key_Escape); // given up: the entry shows the amount again
    EXPECT_EQ(line(Control::Value)->text(), "$5.00");
    clickLine(2);
    EXPECT_EQ(live(), (std::vector<Live> { { "Ace", "", 500, "" }, { "Bat", "", 0, "" } }));
    EXPECT_EQ(line(Control::CardName)->text(), "Bat");
    EXPECT_EQ(rt.messages().size(), 2u);
}

// An amount typed into the Value entry that cannot be read, then the entry
// left by the collector's own hand: one box each time. "Fix it" puts the focus
// back in the entry, its text selected, and what the click, Tab or close was to
// do is not done; "Discard this change" shows the amount the card holds and
// lets it go on.
TEST_F(QtEditingTest, LeavingAnAmountThatCannotBeReadAsksOnceAndFixesOrGoesOn)
{
    struct Case
    {
        const char* name;
        std::function<void(QtEditingTest&)> leave;
        std::function<void(QtEditingTest&)> wentOn; // after "Discard this change"
    };
    const std::vector<Case> cases = {
        { "a click on another line", [](QtEditingTest& t) { t.clickLine(2); },
            [](QtEditingTest& t) {
                EXPECT_EQ(t.line(Control::CardName)->text(), "Bat");
                EXPECT_EQ(t.selectedLine(), "Bat (Bolt)");
            } },
        { "Tab", [](QtEditingTest& t) { t.key(Qt::Key_Tab); },
            [](QtEditingTest& t) { EXPECT_EQ(t.focused(), t.view->widget(Control::Team)); } },
        { "a click into another entry",
            [](QtEditingTest& t) {
                QTest::mouseClick(t.line(Control::Team), Qt::LeftButton);
                t.settle();
            },
            [](QtEditingTest& t) { EXPECT_EQ(t.focused(), t.view->widget(Control::Team)); } },
        { "a category tab", [](QtEditingTest& t) { t.clickTab(QStringLiteral("Rookies")); },
            [](QtEditingTest& t) { EXPECT_EQ(t.lines(), QStringList { "Bat (Bolt)" }); } },
        { "a letter button", [](QtEditingTest& t) { t.press(letterRadio(2)); },
            [](QtEditingTest& t) { EXPECT_EQ(t.line(Control::CardName)->text(), "Bat"); } },
        { "the Save button", [](QtEditingTest& t) { t.press(Control::Save); },
            [](QtEditingTest& t) {
                EXPECT_EQ(
                    t.live(), (std::vector<Live> { { "Ace", "Hawks", 500, "" }, { "Bat", "", 0, "" } }));
            } },
        { "File Exit", [](QtEditingTest& t) { t.trigger(Control::FileExit); },
            [](QtEditingTest& t) { EXPECT_TRUE(t.w->closed); } },
        { "the close box",
            [](QtEditingTest& t) {
                t.view->close();
                t.settle();
            },
            [](QtEditingTest& t) {
                EXPECT_TRUE(t.w->closed);
                EXPECT_FALSE(t.view->isVisible());
            } },
    };
    for (const Case& c : cases) {
        for (const bool discard : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (discard ? ", discarded" : ", to be fixed"));
            TearDown();
            SetUp();
            CardRecord ace = card("Ace", "Acme");
            ace.value = 500;
            startWith({ ace, card("Bat", "Bolt", "Rookies") });
            clickInto(Control::Team); // another change, which the answer keeps
            typeKeys(QStringLiteral("Hawks"));
            clickInto(Control::Value);
            line(Control::Value)->selectAll();
            typeKeys(QStringLiteral("12..5"));
            rt.clearLog();
            // A box on a screen is the active window while it is shown: the
            // window gets the focus back only once the box has gone.
            QWidget box;
            rt.answerMessage(
                discard ? Button::Ignore : Button::Retry, QStringLiteral("Not an Amount"), [&box] {
                    box.show();
                    box.activateWindow();
                    EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
                });

            c.leave(*this);
            box.hide();
            if (!w->closed) {
                view->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
            }
            settle();

            ASSERT_EQ(rt.messages().size(), 1u) << rt.transcript().toStdString();
            EXPECT_EQ(rt.messages()[0].labels, QStringList({ "Fix it", "Discard this change" }));
            if (discard) {
                c.wentOn(*this);
                if (!w->closed) {
                    EXPECT_EQ(view->statusLabel()->text(), "");
                }
            } else {
                EXPECT_FALSE(w->closed);
                EXPECT_TRUE(view->isVisible());
                EXPECT_EQ(focused(), view->widget(Control::Value)) << "the focus back in the entry";
                EXPECT_EQ(line(Control::Value)->text(), "12..5");
                EXPECT_EQ(line(Control::Value)->selectedText(), "12..5");
                EXPECT_EQ(line(Control::CardName)->text(), "Ace");
                EXPECT_EQ(selectedLine(), "Ace (Acme)");
                EXPECT_EQ(view->sheet()->currentIndex(), 0);
                EXPECT_FALSE(view->statusLabel()->text().isEmpty());
            }
            sharedCatalogue().close();
            for (const Live& card : liveAt(path(QStringLiteral("Example.lkp")))) {
                if (card.cardName == "Ace") {
                    EXPECT_EQ(card.value, 500) << "never the text that could not be read";
                    if (discard && std::string(c.name) != "Tab"
                        && std::string(c.name) != "a click into another entry") {
                        EXPECT_EQ(card.team, "Hawks") << "the other change kept";
                    }
                }
            }
        }
    }
}

// An amount or a date that cannot be read, left to be fixed (the box's default
// answer), is named in the status bar with what the entry takes and how to give
// up; the words go once the entry is read or given up. The card stays shown
// however often the entry is left: leaving it again is no new edit, and the
// text is read again all the same.
TEST_F(QtEditingTest, ARefusedAmountOrDateSaysWhyInTheStatusBar)
{
    struct Case
    {
        const char* name;
        Control entry;
        QString typed;
        QString said;
        QString corrected; // typed afterwards; empty: Escape
    };
    const std::vector<Case> cases = {
        { "an amount, given up", Control::Value, "12..5",
            "Value: \"12..5\" is not an amount. Type one such as 1,234.50, or press Escape to get back the "
            "one stored.",
            {} },
        { "a date, corrected", Control::CardDate, "13/45/2000",
            "Card Date: \"13/45/2000\" is not a date. Type one as month/day/year, such as 12/25/1999, or "
            "press Escape to get back the one stored.",
            "12/25/1999" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        startWith({ card("Ace"), card("Bat") });
        clickInto(c.entry);
        typeKeys(c.typed);
        key(Qt::Key_Tab);
        EXPECT_EQ(focused(), view->widget(c.entry));
        EXPECT_EQ(view->statusLabel()->text(), c.said);

        clickLine(2); // held back, and said again
        EXPECT_EQ(line(Control::CardName)->text(), "Ace");
        EXPECT_EQ(view->statusLabel()->text(), c.said);
        EXPECT_EQ(focused(), view->widget(c.entry));

        key(Qt::Key_Tab); // left a second time, with no new edit: Exit holds back all the same
        EXPECT_NE(focused(), view->widget(c.entry));
        trigger(Control::FileExit);
        EXPECT_FALSE(w->closed);
        EXPECT_EQ(focused(), view->widget(c.entry));
        EXPECT_EQ(view->statusLabel()->text(), c.said);

        if (c.corrected.isEmpty()) {
            key(Qt::Key_Escape);
        } else {
            line(c.entry)->selectAll();
            typeKeys(c.corrected);
            key(Qt::Key_Tab);
        }
        EXPECT_EQ(view->statusLabel()->text(), "");
        clickLine(2);
        EXPECT_EQ(line(Control::CardName)->text(), "Bat");
    }
}

// ---- The Card menu's shortcuts from inside an entry ----

// Each shortcut pressed in an entry runs its item once, and the entry's own
// binding for the keys (Ctrl+U deletes the line) never runs.
TEST_F(QtEditingTest, CardMenuShortcutsReachTheirItemsAndLeaveTheEntryAlone)
{
    for (Control item : { Control::CardNew, Control::CardDuplicate, Control::CardDelete, Control::CardSave,
             Control::CardUndo, Control::CardFind, Control::GraphicView, Control::GraphicNew }) {
        TearDown();
        SetUp();
        startWith({ card("Ace"), card("Bat") });
        press(Control::Delete); // something to undo
        clickInto(Control::Team);
        typeKeys(QStringLiteral("Hawks"));
        line(Control::Team)->setCursorPosition(2);
        QAction* action = view->action(item);
        SCOPED_TRACE(action->text().toStdString());
        ASSERT_TRUE(action->isEnabled());
        QSignalSpy triggered(action, &QAction::triggered);
        QSignalSpy edited(line(Control::Team), &QLineEdit::textEdited);
        rt.discardScript();
        QTest::keySequence(focused(), action->shortcut());
        settle();
        EXPECT_EQ(triggered.count(), 1);
        EXPECT_EQ(edited.count(), 0);
    }
}

// A shortcut's key that reaches the entry as a key (its item switched off,
// say) runs the item if it is on, and is never the entry's own binding.
TEST_F(QtEditingTest, AMenuShortcutKeyInAnEntryIsNeverTheEntrysOwn)
{
    startWith({ card("Ace"), card("Bat") });
    clickInto(Control::Team);
    typeKeys(QStringLiteral("Hawks"));
    line(Control::Team)->setCursorPosition(2);
    QAction* undo = view->action(Control::CardUndo);
    ASSERT_FALSE(undo->isEnabled()); // nothing to undo yet
    QSignalSpy edited(line(Control::Team), &QLineEdit::textEdited);
    for (bool on : { false, true }) {
        SCOPED_TRACE(on ? "Undo on" : "Undo off");
        undo->setEnabled(on);
        QSignalSpy triggered(undo, &QAction::triggered);
        for (QEvent::Type type : { QEvent::KeyPress, QEvent::KeyRelease }) {
            QKeyEvent key(type, Qt::Key_U, Qt::ControlModifier, QStringLiteral("\x15"));
            QApplication::sendEvent(line(Control::Team), &key);
        }
        settle();
        EXPECT_EQ(triggered.count(), on ? 1 : 0);
        EXPECT_EQ(edited.count(), 0);
    }
}

TEST_F(QtEditingTest, CtrlUInAnEntryUndoesAndNeverWipesTheEntry)
{
    startWith({ card("Ace"), card("Bat"), card("Cap") });
    // Nothing to undo: nothing happens, the text stays.
    clickInto(Control::Team);
    typeKeys(QStringLiteral("Hawks"));
    ctrl(Qt::Key_U);
    EXPECT_EQ(line(Control::Team)->text(), "Hawks");
    clickLine(2);
    EXPECT_EQ(live().front(), (Live { "Ace", "Hawks", 0, "" })); // the text, not a wiped one

    // A Delete to undo: Ctrl+U from inside an entry brings the card back.
    press(Control::Delete);
    EXPECT_EQ(lines(), QStringList({ "Ace ()", "Cap ()" }));
    clickInto(Control::Team);
    typeKeys(QStringLiteral("Sox"));
    ctrl(Qt::Key_U);
    EXPECT_EQ(lines(), QStringList({ "Ace ()", "Bat ()", "Cap ()" }));
    EXPECT_EQ(selectedLine(), "Bat ()");
    EXPECT_EQ(live().size(), 3u);
}

// ---- Every command that leaves the card saves it first ----

TEST_F(QtEditingTest, EachCommandThatLeavesAnEditedCardSavesItFirst)
{
    struct Case
    {
        const char* name;
        std::function<void(QtEditingTest&)> act;
    };
    const std::vector<Case> cases = {
        { "a letter button", [](QtEditingTest& t) { t.press(letterRadio(2)); } },
        { "Sort by Brand:", [](QtEditingTest& t) { t.press(Control::ListByBrand); } },
        { "a category tab", [](QtEditingTest& t) { t.clickTab(2); } },
        { "File New",
            [](QtEditingTest& t) {
                t.rt.answerSaveFile(t.path(QStringLiteral("Other.lkp")));
                t.trigger(Control::FileNew);
            } },
        { "File Open",
            [](QtEditingTest& t) {
                makeCatalogue(t.path(QStringLiteral("Other.lkp")), { card("Other") });
                t.rt.answerOpenFile(t.path(QStringLiteral("Other.lkp")));
                t.trigger(Control::FileOpen);
            } },
        { "File Save As",
            [](QtEditingTest& t) {
                t.rt.answerSaveFile(t.path(QStringLiteral("Copy.lkp")));
                t.trigger(Control::FileSaveAs);
            } },
        { "Exit", [](QtEditingTest& t) { t.trigger(Control::FileExit); } },
        { "the close box", [](QtEditingTest& t) { t.view->close(); } },
        { "Add New Card", [](QtEditingTest& t) { t.press(Control::New); } },
        { "Card New, Ctrl+N", [](QtEditingTest& t) { t.ctrl(Qt::Key_N); } },
        { "the Insert key in the list",
            [](QtEditingTest& t) {
                t.clickLine(1); // the line shown: nothing else is shown
                t.key(Qt::Key_Insert);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        startWith({ card("Ace", "Acme"), card("Bat", "Bolt", "Rookies") });
        clickInto(Control::Team);
        typeKeys(QStringLiteral("Hawks"));
        c.act(*this);
        sharedCatalogue().close();
        EXPECT_EQ(liveAt(path(QStringLiteral("Example.lkp"))),
            (std::vector<Live> { { "Ace", "Hawks", 0, "" }, { "Bat", "", 0, "" } }));
    }
}

TEST_F(QtEditingTest, ATabChangeKeepsANamedNewCard)
{
    startWith({ card("Bat", "Bolt", "Rookies") });
    press(Control::New);
    typeKeys(QStringLiteral("Ace"));
    clickTab(2);
    EXPECT_EQ(view->sheet()->currentIndex(), 1);
    EXPECT_EQ(lines(), QStringList { "Bat (Bolt)" });
    EXPECT_EQ(live(), (std::vector<Live> { { "Ace", "", 0, "" }, { "Bat", "", 0, "" } }));
}

// ---- The find tab ----

TEST_F(QtEditingTest, FoundCardsTakeNoTypingButANewCardThereDoes)
{
    startWith({ card("Smith"), card("Jones") });
    rt.answerWindow<FindPrompt>([](FindPrompt& m) {
        m.findString = QStringLiteral("Smith");
        return WindowResult::Completed;
    });
    press(Control::Find);
    ASSERT_EQ(view->sheet()->count(), 2);

    clickInto(Control::Team);
    typeKeys(QStringLiteral("Hawks"));
    EXPECT_EQ(line(Control::Team)->text(), "");
    clickInto(Control::Category);
    typeKeys(QStringLiteral("Rookies"));
    key(Qt::Key_Down);
    EXPECT_EQ(line(Control::Category)->text(), "");

    press(Control::New);
    typeKeys(QStringLiteral("Ace"));
    EXPECT_EQ(line(Control::CardName)->text(), "Ace");
    clickLine(1);
    EXPECT_EQ(lines(), QStringList { "Smith ()" }); // saved, but it is no match
    EXPECT_EQ(
        live(), (std::vector<Live> { { "Ace", "", 0, "" }, { "Jones", "", 0, "" }, { "Smith", "", 0, "" } }));
    EXPECT_EQ(line(Control::CardName)->text(), "Smith");
    EXPECT_TRUE(line(Control::CardName)->isReadOnly());

    clickTab(1);
    EXPECT_FALSE(line(Control::CardName)->isReadOnly());
}

// Under a find tab a new card is saved with Ctrl+S as under any tab, and is
// listed under its category and under "ALL".
TEST_F(QtEditingTest, ANewCardUnderTheFindTabIsSavedWithCtrlS)
{
    startWith({ card("Smith", {}, "Rookies"), card("Jones") });
    rt.answerWindow<FindPrompt>([](FindPrompt& m) {
        m.findString = QStringLiteral("Smith");
        return WindowResult::Completed;
    });
    press(Control::Find);
    ASSERT_EQ(view->sheet()->count(), 3);
    press(Control::New);
    EXPECT_EQ(view->text(Control::TotalEntries), "2");
    typeKeys(QStringLiteral("Ace"));
    EXPECT_TRUE(saveEnabled());
    typeInto(Control::Category, QStringLiteral("Rookies"));
    ctrl(Qt::Key_S);
    EXPECT_EQ(
        live(), (std::vector<Live> { { "Ace", "", 0, "" }, { "Jones", "", 0, "" }, { "Smith", "", 0, "" } }));
    EXPECT_EQ(view->text(Control::TotalEntries), "3");
    EXPECT_FALSE(saveEnabled());

    clickTab(QStringLiteral("Rookies"));
    EXPECT_EQ(lines(), QStringList({ "Ace ()", "Smith ()" }));
    clickTab(1);
    EXPECT_EQ(lines(), QStringList({ "Ace ()", "Jones ()", "Smith ()" }));
}

// The last card listed deleted, under "ALL" or as the only card found: the
// entry area shows no card that is gone, and the notes, the statistics and the
// picture choice find no card to edit (a save there would bring it back).
TEST_F(QtEditingTest, TheLastCardListedDeletedLeavesNoCardShown)
{
    struct Case
    {
        const char* name;
        bool found;
    };
    for (const Case c : { Case { "under ALL", false }, Case { "the only card found", true } }) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        CardRecord smith = card("Smith", "Acme");
        smith.team = QStringLiteral("Hawks");
        startWith(
            c.found ? std::vector<CardRecord> { smith, card("Jones") } : std::vector<CardRecord> { smith });
        if (c.found) {
            rt.answerWindow<FindPrompt>([](FindPrompt& m) {
                m.findString = QStringLiteral("Hawks");
                return WindowResult::Completed;
            });
            press(Control::Find);
        }
        ASSERT_EQ(line(Control::CardName)->text(), "Smith");
        press(Control::Delete);
        EXPECT_EQ(lines(), QStringList {});
        for (Control entry : { Control::CardName, Control::Brand, Control::Team })
            EXPECT_EQ(line(entry)->text(), "") << controlName(entry).toStdString();

        const int notices = rt.timesShown<PressAddNotice>();
        const size_t dialogs = rt.fileDialogs().size();
        for (Control command : { Control::NotesButton, Control::StatisticsButton, Control::AddButton })
            press(command);
        EXPECT_EQ(rt.timesShown<PressAddNotice>() - notices, 3);
        EXPECT_EQ(rt.timesShown<CommentWindow>() + rt.timesShown<StatisticsWindow>(), 0);
        EXPECT_EQ(rt.fileDialogs().size(), dialogs);
        const std::vector<Live> left
            = c.found ? std::vector<Live> { { "Jones", "", 0, "" } } : std::vector<Live> {};
        EXPECT_EQ(live(), left);
    }
}

// ---- Nothing to save ----

TEST_F(QtEditingTest, AnEmptyCatalogueHasSaveOffAndCtrlSShowsNoBox)
{
    startWith({});
    EXPECT_FALSE(saveEnabled());
    clickInto(Control::Team);
    rt.clearLog();
    ctrl(Qt::Key_S);
    EXPECT_TRUE(rt.messages().empty());
    EXPECT_EQ(recordCount(), 1);
}

// ---- Undo ----

TEST_F(QtEditingTest, UndoOfANewThatWasSavedRemovesTheCard)
{
    startWith({ card("Bat") });
    press(Control::New);
    typeKeys(QStringLiteral("Ace"));
    ctrl(Qt::Key_S);
    ASSERT_EQ(view->text(Control::TotalEntries), "2");

    press(Control::Undo);
    EXPECT_EQ(lines(), QStringList { "Bat ()" });
    EXPECT_EQ(view->text(Control::TotalEntries), "1");
    EXPECT_EQ(live(), (std::vector<Live> { { "Bat", "", 0, "" } }));
    EXPECT_FALSE(view->widget(Control::Undo)->isEnabled());
}

// Ctrl+Y does again what Ctrl+U took back; a changed value ends what could
// be done again.
TEST_F(QtEditingTest, CtrlYRedoesWhatCtrlUTookBack)
{
    startWith({ card("Ace"), card("Bat") });
    clickInto(Control::Team);
    typeKeys(QStringLiteral("Hawks"));
    ctrl(Qt::Key_S);
    ctrl(Qt::Key_U);
    EXPECT_EQ(live().front().team, "");
    EXPECT_TRUE(view->action(Control::CardRedo)->isEnabled());

    ctrl(Qt::Key_Y);
    EXPECT_EQ(live().front().team, "Hawks");
    EXPECT_EQ(line(Control::Team)->text(), "Hawks");
    EXPECT_FALSE(view->action(Control::CardRedo)->isEnabled());

    ctrl(Qt::Key_U);
    clickInto(Control::Team);
    typeKeys(QStringLiteral("Cubs"));
    EXPECT_FALSE(view->action(Control::CardRedo)->isEnabled());
    ctrl(Qt::Key_Y); // nothing to do again, and the typing stays
    EXPECT_EQ(line(Control::Team)->text(), "Cubs");
    EXPECT_EQ(live().front().team, "");
    ctrl(Qt::Key_S);
    EXPECT_EQ(live().front().team, "Cubs");
}

} // namespace
