// Find matching entries: the prompt, which cards match (case, notes, deleted
// versions), the find tab and leaving it, the highlighting in the displayed
// card, a new entry started under the find tab, and the prompt as Qt draws it.

#include "support/editfixture.h"

#include "mainwindow/find.h"
#include "mainwindow/qt/finddialog.h"
#include "support/scriptedruntime.h"
#include "windows/editors.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::test;

namespace {

// The next prompt answers OK with `text` and the box as given; the prompt's
// own values (the last find) are kept in `shown`.
void answerFind(Session& s, const QString& text, bool ignoreCase, FindPrompt* shown = nullptr)
{
    // The answer runs later, when the prompt opens and this function has returned, so text and
    // ignoreCase are captured by value. The pointer shown is copied as a pointer: what it points
    // to must still exist when the prompt is shown.
    s.rt.answerWindow<FindPrompt>([=](FindPrompt& m) {
        // Copied before the two lines below overwrite the model, or the caller would get its own
        // answer back instead of what the prompt offered.
        if (shown)
            *shown = m;
        m.findString = text;
        m.ignoreCase = ignoreCase;
        return WindowResult::Completed;
    });
}

// Runs a whole find as the user does. The answer has to be in place before the button is pressed,
// because the press opens the prompt and takes the answer within the same call.
void find(Session& s, const QString& text, bool ignoreCase = false)
{
    answerFind(s, text, ignoreCase);
    press(s, Control::Find);
}

// Typing into a widget, key by key, as the keyboard does.
void typeKeys(QWidget* widget, const QString& text)
{
    // The events carry key code 0 and just the character as their text, which is what a line edit
    // inserts. sendEvent delivers at once, so each character has been taken or refused before the
    // next one comes.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// The entries selected by the highlighting, "ENTRY start length", in order.
QStringList selections(const Session& s)
{
    QStringList selected;
    for (const QString& line : s.view.log) {
        // The prefix with its blank is 16 characters long, so "selectEntryText LOCATION 1 5"
        // leaves "LOCATION 1 5".
        if (line.startsWith(QStringLiteral("selectEntryText ")))
            selected << line.mid(16);
    }
    return selected;
}

// ---- Which cards match ----

TEST(Find, MatchesByCaseAsAsked)
{
    struct Case
    {
        const char* name;
        bool ignoreCase;
        QStringList lines;
        // A find that ignores case is remembered in upper case, so the next prompt offers "SMITH",
        // although the tab still says "smith" as typed.
        QString nextPromptShows;
    };
    // Of the four cards, just Blacksmith holds "smith" in lower-case letters; Smith and SMITH join
    // it when case is ignored, and Jones matches neither way.
    const std::vector<Case> cases = {
        { "ignoring case", true, { "Blacksmith ()", "SMITH ()", "Smith ()" }, "SMITH" },
        { "minding case", false, { "Blacksmith ()" }, "smith" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        startWith(s, { card("Smith"), card("SMITH"), card("Blacksmith"), card("Jones") });
        find(s, QStringLiteral("smith"), c.ignoreCase);

        EXPECT_EQ(tabs(s), QStringList({ "ALL", "Has \"smith\"" })); // the text as typed
        // Tabs count from 1, and ALL is the first. pendingFind holds the number of the find tab, 0
        // when there is none, so here it equals the current tab.
        EXPECT_EQ(s.view.tab, 2);
        EXPECT_EQ(s.w->state.currentTab, 2);
        EXPECT_EQ(s.w->state.pendingFind, 2);
        EXPECT_EQ(s.w->state.currentText, "Has \"smith\"");
        EXPECT_EQ(lines(s), c.lines);
        EXPECT_EQ(s.view.line, 1);
        // The cards have no brand, so each line ends in " ()"; taking off these three characters
        // leaves the title of the first match, which must be the card displayed.
        EXPECT_EQ(s.view.shown->cardName, c.lines[0].chopped(3));
        for (Control b : { Control::Save, Control::CardSave, Control::Undo, Control::CardUndo })
            EXPECT_FALSE(s.view.isEnabled(b)) << controlName(b).toStdString();

        FindPrompt shown;
        // A second prompt is opened to see what the first find left behind. Its own answer, Jones,
        // matches a card and so brings up no message.
        answerFind(s, QStringLiteral("Jones"), false, &shown);
        press(s, Control::Find);
        EXPECT_EQ(shown.findString, c.nextPromptShows);
        EXPECT_EQ(shown.ignoreCase, c.ignoreCase);
    }
}

TEST(Find, LooksInEveryTextOfLiveRecordsOnly)
{
    struct Case
    {
        const char* name;
        std::function<void(Session&)> arrange;
        QString text;
        QStringList lines; // empty: no match
    };
    // In the superseded case the saved card is titled "Ace of Spades", so the text "Ace (Acme)"
    // could come from the old version alone. Duplicate leaves a second record of Bat that is
    // marked deleted, and Bat must still be listed once.
    const std::vector<Case> cases = {
        { "a text only in the notes", [](Session&) {}, "rookie year", { "Ace (Acme)" } },
        { "a text only in the statistics", [](Session&) {}, ".312", { "Ace (Acme)" } },
        { "leading blanks count", [](Session&) {}, " Mint", { "Ace (Acme)" } },
        { "a superseded version is not found",
            [](Session& s) {
                enter(s, Control::CardName);
                type(s, Control::CardName, QStringLiteral("Ace of Spades"));
                press(s, Control::Save);
            },
            "Ace (Acme)", {} },
        { "a placeholder is not found",
            [](Session& s) {
                press(s, Control::Duplicate); // a copy of Bat, pending and marked deleted
            },
            "Bat", { "Bat ()" } },
        { "a deleted card is not found",
            [](Session& s) {
                clickLine(s, 2);
                press(s, Control::Delete);
            },
            "Bat", {} },
        { "numbers are not text", [](Session&) {}, "1250", {} },
        { "a match never runs from one field into the next", [](Session&) {}, "AcmeMint", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        // The texts sought are spread over fields of different kinds: notes, statistics and
        // condition. The value 1250 stands in the amount and in no text, so a find for "1250" has
        // to come back empty.
        CardRecord ace = card("Ace", "Acme");
        ace.notes = QStringLiteral("From his rookie year");
        ace.statistics = QStringLiteral(".312 average");
        ace.condition = QStringLiteral("Near Mint");
        ace.value = 1250;
        startWith(s, { ace, card("Bat") });
        // Runs on the started window, before the logs are cleared: a box brought up by Save or
        // Delete must not be counted among the messages of the find.
        c.arrange(s);
        s.rt.clearLog();
        s.view.log.clear();
        find(s, c.text);
        if (c.lines.isEmpty()) {
            // Stops the test when there is no message, since the next lines read the first one.
            ASSERT_EQ(s.rt.messages().size(), 1u) << s.rt.transcript().toStdString();
            EXPECT_EQ(s.rt.messages()[0].caption, "Find Matching Card Entries");
            EXPECT_EQ(s.rt.messages()[0].text, "No Matching Card Entries Were Found");
            EXPECT_EQ(s.rt.messages()[0].buttons, Buttons(Button::Ok));
            EXPECT_EQ(s.w->state.pendingFind, 0);
            EXPECT_EQ(tabs(s), QStringList { "ALL" });
        } else {
            EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
            EXPECT_EQ(lines(s), c.lines);
        }
    }
}

// Being found and being highlighted are separate: the card matches by its notes, which are in none
// of the entries that get highlighted, so it is listed and displayed with no text selected.
TEST(Find, NotesOnlyMatchHighlightsNothing)
{
    Session s;
    CardRecord ace = card("Ace", "Acme");
    ace.notes = QStringLiteral("From his rookie year");
    startWith(s, { ace });
    s.view.log.clear();
    find(s, QStringLiteral("rookie"));
    EXPECT_EQ(lines(s), QStringList { "Ace (Acme)" });
    EXPECT_TRUE(selections(s).isEmpty()) << selections(s).join(u'|').toStdString();
}

// The search reads the stored texts field by field and matches them without
// building a record: it finds what the match over a whole record does, also
// for letters beyond ASCII and for a text stored longer than its field.
TEST(Find, TheSearchFindsWhatTheMatchOverAWholeRecordFinds)
{
    Session s;
    // Letters whose change of case is unusual: ß has no single upper-case letter in the simple
    // mapping, the long s (U+017F) becomes a plain S, the dotless i becomes I, and the Kelvin sign
    // (U+212A) looks like a K but is another character. A search on stored bytes could easily
    // differ here from the match on decoded text.
    std::vector<CardRecord> cards
        = { card("Jos\u00e9 Mu\u00f1oz", "\u00c9toile"), card("Stra\u00dfe"), card("Mi\u017fsion"),
              card("\u0131stanbul"), card("Smith", "Acme"), card("blacksmith"), card("K\u212Aelvin") };
    // Goes to the Kelvin card, the last in the list, so that "gold foil" and "Gold Foil" tell the
    // two ways of comparing apart in a field other than the title.
    cards.back().statistics = QStringLiteral("Games 12; Gold Foil");
    startWith(s, cards);
    // A text another program stored longer than its field: only its first 80 characters count.
    ASSERT_EQ(sqlite3_exec(s.file.handle(),
                  "UPDATE cards SET location = printf('%.*c', 80, 'x') || 'TAIL' WHERE title = 'Smith'",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);

    const char* needles[]
        = { "smith", "SMITH", "jos\u00e9", "JOS\u00c9", "\u00e9toile", "STRASSE", "stra\u00df", "MISSION",
              "MIS", "ISTANBUL", "I", "K", "KELVIN", "gold foil", "Gold Foil", "TAIL", "xxx", "e M" };
    for (const char* text : needles) {
        for (bool ignoreCase : { false, true }) {
            const QString typed = QString::fromUtf8(text);
            // Both functions expect the needle in upper case already when case is ignored;
            // upperByCharacter changes it one character at a time, so its length in characters
            // stays the same.
            const QString needle = ignoreCase ? upperByCharacter(typed) : typed;
            SCOPED_TRACE(typed.toStdString() + (ignoreCase ? " ignoring case" : " minding case"));
            std::vector<qint32> expected;
            // Starts again from the front for each needle, because the loop below and
            // searchCatalogue both work on this one file. The first next() steps over the header,
            // which is no card.
            s.file.set();
            s.file.next(); // the header record
            while (s.file.next()) {
                // The expected result is worked out the slow way, by loading each record and
                // leaving out deleted ones, rather than written down by hand.
                if (s.file.record.deleted == 0 && recordMatches(s.file.record, needle, ignoreCase))
                    expected.push_back(s.file.position());
            }
            Queue<IndexRow> matches;
            searchCatalogue(s.file, needle, ignoreCase, matches);
            std::vector<qint32> found;
            for (const IndexRow& row : matches.rows())
                found.push_back(row.pointer);
            // The matches need not come in file order, while expected was gathered in that order.
            // After sorting, the vectors still differ if a card is missing or listed twice.
            std::sort(found.begin(), found.end());
            EXPECT_EQ(found, expected);
        }
    }
}

// ---- A long find: its progress, and Cancel ----

// The steady clock moves on by 600 ms at every reading: the find has run
// longer than half a second before it reads its first record.
void slowClock(Session& s)
{
    s.rt.setSteadyStep(600);
}

// Here the clock is left as it is, so the find ends before the half second after which the
// progress window is opened; the matches are shown without it.
TEST(FindProgress, AQuickFindShowsNoProgress)
{
    Session s;
    startWith(s, { card("Smith"), card("Jones") });
    find(s, QStringLiteral("Smith"));
    EXPECT_EQ(s.rt.timesShown<FindProgress>(), 0);
    EXPECT_EQ(lines(s), QStringList { "Smith ()" });
}

TEST(FindProgress, ALongFindShowsHowFarItHasComeAndEndsWithItsMatches)
{
    struct Case
    {
        const char* name;
        // When false, the window closes as completed without running a single part. The find must
        // then finish the search itself, and the list checked at the end is the same in both
        // cases.
        bool ticks; // the window runs the search to its end; else it closes at once
    };
    for (const Case c :
        { Case { "the window runs the search", true }, Case { "the window closes at once", false } }) {
        SCOPED_TRACE(c.name);
        Session s;
        startWith(s, { card("Smith"), card("Jones"), card("Blacksmith") });
        // Set after the window has started, so that the slow clock touches the find and not the
        // start.
        slowClock(s);
        FindProgress shown;
        std::vector<int> percents;
        s.rt.answerWindow<FindProgress>([&](FindProgress& m) {
            // A copy of the model as it opens, before the first tick. That is why the checks below
            // expect 0 percent and no cards found, although matches turn up later.
            shown = m;
            if (c.ticks) {
                // tick runs one part and returns whether more remain. The last part returns false
                // and leaves the loop, so its percentage, which must be 100, is added after it.
                while (m.tick())
                    percents.push_back(m.percent);
                percents.push_back(m.percent);
            }
            return WindowResult::Completed;
        });
        find(s, QStringLiteral("smith"), true);
        EXPECT_EQ(s.rt.timesShown<FindProgress>(), 1);
        EXPECT_EQ(shown.text, QStringLiteral("Looking for \"smith\""));
        EXPECT_EQ(shown.percent, 0);
        EXPECT_EQ(shown.countText(), QStringLiteral("0 cards found"));
        if (c.ticks) {
            ASSERT_FALSE(percents.empty());
            EXPECT_EQ(percents.back(), 100);
            // The bar may stand still between two parts but must not go back.
            EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
        }
        EXPECT_EQ(tabs(s), QStringList({ "ALL", "Has \"smith\"" }));
        EXPECT_EQ(lines(s), QStringList({ "Blacksmith ()", "Smith ()" }));
        EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
    }
}

TEST(FindProgress, CancelLeavesTheWindowAsItWas)
{
    // The find for Jones runs before the clock is slowed, so it opens no progress window; the one
    // counted below belongs to the cancelled find.
    Session s;
    startWith(s, { card("Smith"), card("Jones"), card("Smithers") });
    find(s, QStringLiteral("Jones"));
    ASSERT_EQ(lines(s), QStringList { "Jones ()" });
    // The search reads through the same file as the displayed card. Cancel must therefore leave
    // both the record buffer and the file position as they were, or a later save could act on
    // another card.
    const CardRecord displayed = s.file.record;
    const qint32 position = s.file.position();

    slowClock(s);
    s.rt.answerWindow<FindProgress>([](FindProgress& m) {
        // At least one part has to run, so that there is something to undo: a cancel before the
        // first part would pass even if the search left its traces behind.
        m.tick(); // a part of the search, then Cancel
        return WindowResult::Cancelled;
    });
    find(s, QStringLiteral("Smith"));
    EXPECT_EQ(s.rt.timesShown<FindProgress>(), 1);
    EXPECT_EQ(tabs(s), QStringList({ "ALL", "Has \"Jones\"" })); // the earlier find stays
    EXPECT_EQ(lines(s), QStringList { "Jones ()" });
    EXPECT_EQ(s.w->state.currentText, "Has \"Jones\"");
    EXPECT_EQ(s.file.record, displayed);
    EXPECT_EQ(s.file.position(), position);
    EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
}

// The singular is used for 1, while 0 takes the plural. lookingForText drops the trailing blanks,
// so the closing quote follows the last letter directly.
TEST(FindProgress, CountsTheCardsFoundInTheCollectorsWords)
{
    FindProgress m;
    EXPECT_EQ(m.countText(), "0 cards found");
    m.matches = 1;
    EXPECT_EQ(m.countText(), "1 card found");
    m.matches = 12;
    EXPECT_EQ(m.countText(), "12 cards found");
    EXPECT_EQ(FindProgress::title(), "Find Matching Entries");
    EXPECT_EQ(FindProgress::lookingForText(QStringLiteral("Rookie   ")), "Looking for \"Rookie\"");
}

// ---- The find tab ----

TEST(FindTab, CancelRunsNoSearchAndLeavesTheTabAlone)
{
    Session s;
    startWith(s, { card("Smith"), card("Jones") });
    find(s, QStringLiteral("Smith"));
    // The prompt's text is changed before Cancel, to show that what was typed is neither searched
    // for nor kept. The earlier tab and its list stay, but the remembered text is blanked and not
    // set back to Smith.
    s.rt.answerWindow<FindPrompt>([](FindPrompt& m) {
        m.findString = QStringLiteral("Jones"); // typed, then cancelled
        return WindowResult::Cancelled;
    });
    press(s, Control::Find);
    EXPECT_EQ(tabs(s), QStringList({ "ALL", "Has \"Smith\"" }));
    EXPECT_EQ(lines(s), QStringList { "Smith ()" });
    EXPECT_TRUE(s.rt.messages().empty());
    EXPECT_EQ(s.w->state.findString, ""); // Cancel blanks the text
}

TEST(FindTab, ASecondFindReplacesTheTab)
{
    Session s;
    // The category Rookies brings a tab of its own, so the find tab is the third here. The second
    // find must take the place of the first and stay last, not be added as a fourth.
    startWith(s, { card("Smith", {}, "Rookies"), card("Jones") });
    find(s, QStringLiteral("Smith"));
    find(s, QStringLiteral("Jones"));
    EXPECT_EQ(tabs(s), QStringList({ "ALL", "Rookies", "Has \"Jones\"" }));
    EXPECT_EQ(s.view.tab, 3);
    EXPECT_EQ(s.w->state.pendingFind, 3);
    EXPECT_EQ(lines(s), QStringList { "Jones ()" });
}

TEST(FindTab, SelectingAnotherTabRemovesItAndTurnsUndoOnAgain)
{
    struct Case
    {
        const char* name;
        bool somethingToUndo;
    };
    for (const Case& c : { Case { "with an undo entry", true }, Case { "with none", false } }) {
        SCOPED_TRACE(c.name);
        Session s;
        startWith(s, { card("Smith"), card("Jones") });
        // Leaving an edited card by a click on another line saves a new version, and this is what
        // gives Undo something to take back. Without it the buttons must stay off after the find
        // tab has gone.
        if (c.somethingToUndo) {
            enter(s, Control::Team);
            type(s, Control::Team, QStringLiteral("Hawks"));
            clickLine(s, 2); // saves a new version
        }
        find(s, QStringLiteral("Smith"));
        // Off in both cases while the find tab is there, even with something to undo; without this
        // check the later one could pass because Undo was never turned off.
        ASSERT_FALSE(s.view.isEnabled(Control::Undo));
        clickTab(s, 1);
        EXPECT_EQ(tabs(s), QStringList { "ALL" });
        EXPECT_EQ(s.w->state.pendingFind, 0);
        EXPECT_EQ(s.w->state.currentText, "ALL");
        EXPECT_EQ(lines(s), QStringList({ "Jones ()", "Smith ()" }));
        // Undo is not simply turned on when the tab goes: it follows whether there is something to
        // undo.
        EXPECT_EQ(s.view.isEnabled(Control::Undo), c.somethingToUndo);
        EXPECT_EQ(s.view.isEnabled(Control::CardUndo), c.somethingToUndo);
    }
}

// A find without matches removes an earlier find tab, and the list follows the
// tab then selected; Undo is on again.
TEST(FindTab, AFindWithoutMatchesEndsTheEarlierOne)
{
    Session s;
    startWith(s, { card("Smith"), card("Jones") });
    // Makes an undo entry first, as otherwise Undo would rightly stay off at the end and show
    // nothing.
    enter(s, Control::Team);
    type(s, Control::Team, QStringLiteral("Hawks"));
    clickLine(s, 2);
    find(s, QStringLiteral("Smith"));
    find(s, QStringLiteral("Nobody"));
    EXPECT_EQ(s.rt.messages().size(), 1u);
    EXPECT_EQ(tabs(s), QStringList { "ALL" });
    EXPECT_EQ(s.w->state.pendingFind, 0);
    EXPECT_EQ(s.w->state.currentText, "ALL");
    EXPECT_EQ(lines(s), QStringList({ "Jones ()", "Smith ()" }));
    EXPECT_TRUE(s.view.isEnabled(Control::Undo));
}

// A find without matches leaves the displayed card shown, its edits saved
// first (as every find saves them).
TEST(FindTab, AFindWithoutMatchesKeepsTheDisplayedCard)
{
    Session s;
    startWith(s, { card("Ace"), card("Bat") });
    // The edit is not saved by hand. The find saves it as a new version before it searches, so
    // afterwards the file must stand on the version that currentPointer names, with the typed team
    // in the buffer and on the window.
    type(s, Control::Team, QStringLiteral("Typed"));
    find(s, QStringLiteral("Nobody"));
    EXPECT_EQ(s.file.record.cardName, "Ace");
    EXPECT_EQ(s.file.record.team, "Typed");
    EXPECT_EQ(s.file.position(), s.w->state.currentPointer);
    EXPECT_EQ(s.view.shown->team, "Typed");
}

// A card found is only looked at: its entries take the focus but no typing,
// and entering one marks nothing.
TEST(FindTab, EnteringAFieldOfAFoundCardMarksNothing)
{
    Session s;
    startWith(s, { card("Smith"), card("Smithers") });
    find(s, QStringLiteral("Smith"));
    enter(s, Control::Team);
    EXPECT_TRUE(s.view.entriesReadOnly);
    EXPECT_FALSE(s.view.isEnabled(Control::Save));
    EXPECT_FALSE(s.w->state.recordChanged);
    clickLine(s, 2); // another match: nothing is saved
    EXPECT_EQ(stored(s).size(), 3u);
    EXPECT_EQ(s.view.shown->cardName, "Smithers");
}

// A new card typed under the find tab and left by a click on another match is
// saved, with no category (the tab's caption is none).
TEST(FindTab, ANewEntryTypedThereIsSavedWithNoCategory)
{
    Session s;
    startWith(s, { card("Smith"), card("Smithers") });
    find(s, QStringLiteral("Smith"));
    press(s, Control::New);
    ASSERT_EQ(lines(s), QStringList({ "Smith ()", "Smithers ()", "" }));
    enter(s, Control::CardName);
    type(s, Control::CardName, QStringLiteral("Ace"));
    clickLine(s, 1);

    const QList<qint32> ace = livePositionsOf(s, QStringLiteral("Ace"));
    ASSERT_EQ(ace.size(), 1);
    // On a category tab the caption names a category, but "Has "Smith"" must not end up stored as
    // one.
    EXPECT_EQ(storedAt(stored(s), ace[0])->category, "");
    EXPECT_EQ(s.view.shown->cardName, "Smith");
    // Saving the new card leaves the find tab and its caption alone; Ace is listed once ALL is
    // selected, in its place by title.
    EXPECT_EQ(tabs(s), QStringList({ "ALL", "Has \"Smith\"" }));
    clickTab(s, 1);
    EXPECT_EQ(lines(s), QStringList({ "Ace ()", "Smith ()", "Smithers ()" }));
}

// A card saved under the find tab (its notes, say) stays listed there, and a
// new category of it takes its tab before the find tab.
TEST(FindTab, ACardSavedThereStaysAMatch)
{
    Session s;
    startWith(s, { card("Smith", {}, "Rookies"), card("Jones") });
    find(s, QStringLiteral("Smith"));
    // The typed category is not saved yet; pressing the notes button below does that.
    type(s, Control::Category, QStringLiteral("Autographs"));
    s.rt.answerWindow<CommentWindow>([](CommentWindow&) { return 1; });
    press(s, Control::NotesButton);

    // The header is record 1, Smith 2 and Jones 3, so the new version of Smith is appended as 4,
    // and the old one no longer counts as live.
    EXPECT_EQ(livePositionsOf(s, QStringLiteral("Smith")), QList<qint32> { 4 });
    EXPECT_EQ(tabs(s), QStringList({ "ALL", "Autographs", "Rookies", "Has \"Smith\"" }));
    // Autographs is put in before Rookies, which moves the find tab from 3 to 4. The view,
    // pendingFind and currentTab must move together; if one kept the 3, it would point at Rookies.
    EXPECT_EQ(s.view.tab, 4);
    EXPECT_EQ(s.w->state.pendingFind, 4);
    EXPECT_EQ(s.w->state.currentTab, 4);
    EXPECT_EQ(lines(s), QStringList { "Smith ()" });
    EXPECT_EQ(s.view.shown->category, "Autographs");
    EXPECT_EQ(s.w->state.currentPointer, 4);
}

// ---- The highlighting ----

TEST(Highlight, SelectsTheTextInTheDisplayedFieldsInTheirOrder)
{
    struct Case
    {
        const char* name;
        std::function<void(CardRecord&)> fill;
        QString text;
        bool ignoreCase;
        // As selections() gives them: the name of the entry as logged, the first character counted
        // from 1, and the length in characters. Some logged names differ from the field filled:
        // series appears as MEDIA, team as LABEL and acquired as ENGINEER.
        QStringList selected;
        Control focus;
    };
    // Positions refer to the text in the entry. For 123450 cents it shows "$1,234.50", where
    // "234.5" starts at the fourth character, past the dollar sign, the 1 and the comma. Custom1
    // holds the same digits because an amount alone does not make a card match. The trophy sign
    // takes two UTF-16 units but counts as one, so Champs starts at 3 and not at 4.
    const std::vector<Case> cases = {
        { "two fields: the focus rests in the later one",
            [](CardRecord& r) {
                r.custom2 = QStringLiteral("a smith");
                r.location = QStringLiteral("Smithtown");
            },
            "Smith", true, { "LOCATION 1 5", "CUSTOM2 3 5" }, Control::Custom2 },
        { "only where the case matches",
            [](CardRecord& r) {
                r.location = QStringLiteral("Smithtown");
                r.custom2 = QStringLiteral("a smith");
            },
            "smith", false, { "CUSTOM2 3 5" }, Control::Custom2 },
        { "the first occurrence in a field",
            [](CardRecord& r) { r.series = QStringLiteral("Gold, Gold Foil"); }, "Gold", false,
            { "MEDIA 1 4" }, Control::Series },
        // One character stays one character: ß is not SS, the position is the field's.
        { "upper case letter by letter", [](CardRecord& r) { r.location = QStringLiteral("Große Straße 5"); },
            "straße", true, { "LOCATION 7 6" }, Control::Location },
        { "beyond Latin-1 too", [](CardRecord& r) { r.team = QStringLiteral("Ομάδα Ωμέγα"); }, "ωμέγα", true,
            { "LABEL 7 5" }, Control::Team },
        { "a dotless i is upper case I", [](CardRecord& r) { r.location = QStringLiteral("Bayındır"); },
            "bayindir", true, { "LOCATION 1 8" }, Control::Location },
        { "characters beyond the basic plane count once",
            [](CardRecord& r) { r.team = QStringLiteral("\U0001F3C6 Champs"); }, "Champs", false,
            { "LABEL 3 6" }, Control::Team },
        { "the amount as a plain number, selected where the entry shows it",
            [](CardRecord& r) {
                r.value = 123450;
                r.custom1 = QStringLiteral("lot 234.5");
            },
            "234.5", false, { "VALUE 4 5", "CUSTOM1 5 5" }, Control::Custom1 },
        { "the title, category and buy date are not searched",
            [](CardRecord& r) {
                r.cardName = QStringLiteral("Zeta");
                r.category = QStringLiteral("Zeta");
                r.acquired = QStringLiteral("Zeta");
            },
            "Zeta", false, { "ENGINEER 1 4" }, Control::Acquired },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        CardRecord r = card("Card");
        c.fill(r);
        // Comes after fill, which in one case changes the title and category; keys made earlier
        // would belong to the old texts.
        buildKeys(r);
        startWith(s, { r });
        s.view.log.clear();
        find(s, c.text, c.ignoreCase);
        // The card must be found before its highlighting means anything; on a miss the transcript
        // shows the message box instead.
        ASSERT_EQ(lines(s).size(), 1) << s.rt.transcript().toStdString();
        EXPECT_EQ(selections(s), c.selected);
        // Each selection moves the focus on, so it ends in the last highlighted entry in tab
        // order, not in the first.
        EXPECT_EQ(s.view.focus, c.focus);
    }
}

TEST(Highlight, NothingOnceTheFindTabIsGone)
{
    Session s;
    CardRecord r = card("Card");
    // The card displayed by the last click does hold the text, so a missing selection can come
    // from nothing but the find being over.
    r.location = QStringLiteral("Smithtown");
    startWith(s, { r, card("Other") });
    find(s, QStringLiteral("Smith"));
    clickTab(s, 1);
    // Cleared after the tab is left, so that the highlighting of the find itself is not counted.
    s.view.log.clear();
    clickLine(s, 1);
    EXPECT_TRUE(selections(s).isEmpty());
}

// ---- The prompt ----

TEST(FindPromptModel, OkKeepsThirtyCharactersAndCancelBlanks)
{
    struct Case
    {
        const char* name;
        QString typed;
        int result;
        QString kept;
    };
    const QString long40 = QString(40, u'x');
    // Trailing blanks are dropped but leading ones stay, because a blank in front is part of what
    // is looked for. Forty characters are cut to thirty.
    const std::vector<Case> cases = {
        { "OK", "  Smith  ", WindowResult::Completed, "  Smith" },
        { "OK with more than thirty", long40, WindowResult::Completed, QString(30, u'x') },
        { "Cancel", "Smith", WindowResult::Cancelled, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedRuntime rt;
        rt.answerWindow<FindPrompt>([&](FindPrompt& m) {
            // The prompt must open with the caller's values; the answer is written over them
            // afterwards.
            EXPECT_EQ(m.findString, "last");
            EXPECT_TRUE(m.ignoreCase);
            m.findString = c.typed;
            m.ignoreCase = false;
            return c.result;
        });
        QString findString = QStringLiteral("last");
        bool ignoreCase = true;
        getFindString(rt, findString, ignoreCase);
        EXPECT_EQ(findString, c.kept);
        // Holds for the Cancel row too: cancelling blanks the text but keeps the state of the box.
        EXPECT_FALSE(ignoreCase); // the box as it was left
        EXPECT_EQ(rt.windowsShown(), QStringList { "GETFINDSTRING" });
    }
    EXPECT_TRUE(FindPrompt::fits(QString(30, u'x')));
    EXPECT_FALSE(FindPrompt::fits(QString(31, u'x')));
    // Fifteen letters and fifteen trophy signs are 30 characters but 45 UTF-16 units, so the limit
    // has to count characters.
    EXPECT_TRUE(FindPrompt::fits(QString(15, u'x') + QString::fromUcs4(U"\U0001F3C6").repeated(15)));
}

TEST(FindDialogQt, ShowsTheLastFindAndKeepsWhatWasTyped)
{
    ScriptedRuntime rt;
    FindPrompt model;
    model.findString = QStringLiteral("SMITH");
    model.ignoreCase = true;
    FindDialog dialog(rt, model);
    EXPECT_EQ(dialog.windowTitle(), "Find Matching Entries");
    EXPECT_EQ(dialog.entry()->text(), "SMITH");
    EXPECT_TRUE(dialog.ignoreCaseBox()->isChecked());
    EXPECT_EQ(dialog.ignoreCaseBox()->text(), "&Ignore Upper/Lower Case");
    EXPECT_EQ(dialog.okButton()->text(), "&OK");
    EXPECT_EQ(dialog.cancelButton()->text(), "&Cancel");
    EXPECT_TRUE(dialog.okButton()->isDefault());

    dialog.entry()->clear();
    // Two keys more than the limit: the last two must be refused with a beep, leaving the thirty
    // already there.
    typeKeys(dialog.entry(), QString(32, u'a'));
    EXPECT_EQ(dialog.entry()->text(), QString(30, u'a'));
    EXPECT_GE(rt.beeps(), 1);
    // The box writes to the model as soon as it is clicked, before OK; the text is checked in the
    // model after OK.
    dialog.ignoreCaseBox()->click();
    EXPECT_FALSE(model.ignoreCase);
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(model.findString, QString(30, u'a'));
}

TEST(FindDialogQt, CancelLeavesTheTextAlone)
{
    ScriptedRuntime rt;
    FindPrompt model;
    model.findString = QStringLiteral("Smith");
    FindDialog dialog(rt, model);
    typeKeys(dialog.entry(), QStringLiteral("xyz"));
    dialog.cancelButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(model.findString, "Smith"); // getFindString blanks it on Cancel
}

// Return is the button's that Tab reached, and OK's from the entry.
TEST(FindDialogQt, ReturnOnTheButtonTabReachedIsThatButtons)
{
    struct Row
    {
        const char* name;
        // A pointer to the accessor, not to a button, since each row builds its own dialog after
        // this table is made.
        QPushButton* (FindDialog::*button)() const; // the button Tab goes to; null: Return in the entry
        QDialog::DialogCode result;
        const char* findString;
    } rows[] = {
        { "Cancel", &FindDialog::cancelButton, QDialog::Rejected, "Smith" },
        { "OK", &FindDialog::okButton, QDialog::Accepted, "Smithxyz" },
        { "the entry", nullptr, QDialog::Accepted, "Smithxyz" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedRuntime rt;
        FindPrompt model;
        model.findString = QStringLiteral("Smith");
        FindDialog dialog(rt, model);
        dialog.show();
        ASSERT_EQ(dialog.focusWidget(), dialog.entry());
        // Puts the cursor at the end and drops a selection, so the typed xyz follows Smith instead
        // of replacing it.
        dialog.entry()->end(false);
        typeKeys(dialog.entry(), QStringLiteral("xyz"));
        // Presses Tab until the wanted button has the focus, at most five times; a button that Tab
        // cannot reach fails the check below rather than looping for ever. With no button the loop
        // is skipped and Return goes to the entry.
        for (int k = 0; row.button && dialog.focusWidget() != (dialog.*row.button)() && k < 5; ++k)
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
        if (row.button) {
            ASSERT_EQ(dialog.focusWidget(), (dialog.*row.button)());
        }
        // Sent to the widget that has the focus. On Cancel it must reject the dialog although OK
        // is the default button, and the model then keeps Smith without the xyz.
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), row.result);
        EXPECT_EQ(model.findString.toStdString(), row.findString);
    }
}

// The progress window runs the search's parts from its own event loop and
// closes by itself at the end; a click on Cancel closes it between two parts.
TEST(FindProgressQt, RunsThePartsUntilTheEndOrACancelClick)
{
    struct Case
    {
        const char* name;
        int parts; // parts before the search ends; 0: it would never end
        QDialog::DialogCode result;
    };
    for (const Case c : { Case { "the search ends", 3, QDialog::Accepted },
             Case { "Cancel is clicked", 0, QDialog::Rejected } }) {
        SCOPED_TRACE(c.name);
        FindProgress model;
        model.text = FindProgress::lookingForText(QStringLiteral("smith"));
        int ran = 0;
        // Stands in for a real search: each part adds ten percent and one match. With three parts
        // it returns true twice and then false, so the dialog must close at 30 percent; the return
        // value ends it, not a full bar.
        model.tick = [&] {
            ++ran;
            model.percent = std::min(100, ran * 10);
            model.matches = ran;
            return c.parts == 0 || ran < c.parts;
        };
        FindProgressDialog dialog(model);
        EXPECT_EQ(dialog.windowTitle(), "Find Matching Entries");
        EXPECT_EQ(dialog.lookingFor()->text(), "Looking for \"smith\"");
        EXPECT_EQ(dialog.cancelButton()->text(), "Cancel");
        if (c.parts == 0) {
            // Set before exec, which does not return until the dialog closes. The click can arrive
            // only if the dialog goes back to its event loop between two parts; a search run in
            // one go would never let it in.
            QTimer::singleShot(
                50, &dialog, [&] { QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton); });
        }
        const int result = dialog.exec();
        EXPECT_EQ(result, c.result);
        if (c.parts != 0) {
            // Exactly three: no part may be run again after one has returned false.
            EXPECT_EQ(ran, c.parts);
        } else {
            EXPECT_GT(ran, 0);
        }
        // The window must also show the state after the final part, not the one before it: after
        // three parts the bar stands at 30.
        EXPECT_EQ(dialog.bar()->value(), std::min(100, ran * 10));
        EXPECT_EQ(dialog.count()->text(), model.countText());
    }
}

} // namespace
