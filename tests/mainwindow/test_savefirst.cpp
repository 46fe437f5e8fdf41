// No edit is lost on the way to another card or catalogue: the entry holding
// the focus is committed before every save, an amount or a date that cannot be
// read holds the save back, and every command that shows another card or lets
// the catalogue go saves a marked card first, as a click on another line does.
// Also: found cards are read-only, Save is off with nothing to save.

#include "support/editfixture.h"

#include "mainwindow/find.h"
#include "windows/editors.h"
#include "windows/notices.h"

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::test;

namespace {

QString example(const Session& s)
{
    return s.path(QStringLiteral("Example.lkp"));
}

// The live cards of the catalogue at `path` (closed here) by name, each with its team.
std::map<QString, QString> liveTeams(const QString& path)
{
    std::map<QString, QString> teams;
    for (const StoredRecord& r : recordsIn(path)) {
        if (r.position != 1 && r.record.deleted == 0)
            teams[r.record.cardName] = r.record.team;
    }
    return teams;
}

void answerFind(Session& s, const QString& text)
{
    s.rt.answerWindow<FindPrompt>([=](FindPrompt& m) {
        m.findString = text;
        m.ignoreCase = false;
        return WindowResult::Completed;
    });
}

// The collector gives an entry the focus and types into it; the text stays in
// the entry until it is committed (an amount or a date), as the window's does,
// and the window is told of the edit as it is typed.
void typeInFocus(Session& s, Control entry, const QString& text)
{
    enter(s, entry);
    s.view.focused = { entry, text, true };
    type(s, entry, text);
}

// ---- The entry holding the focus is committed before the save ----

TEST(CommitBeforeSave, AnAmountOrADateTypedAndSavedWithTheFocusInItIsStored)
{
    struct Case
    {
        const char* name;
        Control entry;
        QString typed;
        Control save;
        std::function<void(const CardRecord&)> check;
    };
    const std::vector<Case> cases = {
        { "an amount, Ctrl+S", Control::Value, "12.5", Control::CardSave,
            [](const CardRecord& r) { EXPECT_EQ(r.value, 1250); } },
        { "a date, the button", Control::CardDate, "12/25/1999", Control::Save,
            [](const CardRecord& r) { EXPECT_EQ(r.cardDate, "72680"); } },
        { "a text, Ctrl+S", Control::Team, "Hawks", Control::CardSave,
            [](const CardRecord& r) { EXPECT_EQ(r.team, "Hawks"); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        startWith(s, { card("Ace"), card("Bat") });
        typeInFocus(s, c.entry, c.typed);
        press(s, c.save);
        const QList<qint32> ace = livePositionsOf(s, QStringLiteral("Ace"));
        ASSERT_EQ(ace, QList<qint32> { 4 });
        s.file.close();
        for (const StoredRecord& r : recordsIn(example(s))) {
            if (r.position == 4)
                c.check(r.record);
        }
    }
}

// Every way a card is saved commits the entry first.
TEST(CommitBeforeSave, EverySaveTakesTheAmountBeingTyped)
{
    struct Case
    {
        const char* name;
        std::function<void(Session&)> save;
    };
    const std::vector<Case> cases = {
        { "a click on another line", [](Session& s) { clickLine(s, 2); } },
        { "Find",
            [](Session& s) {
                answerFind(s, QStringLiteral("Bat"));
                press(s, Control::Find);
            } },
        { "the notes",
            [](Session& s) {
                s.rt.answerWindow<CommentWindow>([](CommentWindow&) { return 1; });
                press(s, Control::NotesButton);
            } },
        { "a report and its reload", [](Session& s) { press(s, Control::JustCardNameReport); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        startWith(s, { card("Ace"), card("Bat") });
        typeInFocus(s, Control::Value, QStringLiteral("7"));
        c.save(s);
        s.file.close();
        bool found = false;
        for (const StoredRecord& r : recordsIn(example(s))) {
            if (r.record.deleted == 0 && r.record.cardName == "Ace") {
                EXPECT_EQ(r.record.value, 700);
                found = true;
            }
        }
        EXPECT_TRUE(found);
    }
}

// "Fix it" each time: nothing is saved, not even the old amount, until the
// collector gives the text up with Escape.
TEST(CommitBeforeSave, AnAmountThatCannotBeReadHoldsTheSaveBackUntilEscape)
{
    Session s;
    startWith(s, { card("Ace"), card("Bat") });
    typeInFocus(s, Control::Value, QStringLiteral("12..x"));
    const size_t before = stored(s).size();

    press(s, Control::CardSave);
    EXPECT_EQ(stored(s).size(), before); // nothing written, the old amount neither
    EXPECT_EQ(s.rt.messages().size(), 1u);
    EXPECT_EQ(s.view.focus, Control::Value);
    EXPECT_TRUE(s.view.isEnabled(Control::Save));

    clickLine(s, 2); // a click neither: the card stays shown, its line selected
    EXPECT_EQ(stored(s).size(), before);
    EXPECT_EQ(s.view.line, 1);
    EXPECT_EQ(s.view.shown->cardName, "Ace");
    EXPECT_EQ(s.rt.messages().size(), 2u);

    // Escape gives the amount up: the card is as displayed again, and nothing
    // is left to save.
    s.view.send({ Control::Value, EventKind::Reverted, 0, {} });
    EXPECT_EQ(s.view.focused.text, "");
    EXPECT_FALSE(s.view.isEnabled(Control::Save));
    press(s, Control::CardSave);
    clickLine(s, 2);
    EXPECT_EQ(stored(s).size(), before);
    EXPECT_EQ(livePositionsOf(s, QStringLiteral("Ace")), QList<qint32> { 2 });
    EXPECT_EQ(s.view.shown->cardName, "Bat");
    EXPECT_EQ(s.rt.messages().size(), 2u);
}

// ---- Each command that shows another card or lets the catalogue go saves first ----

TEST(SaveFirst, EveryCommandThatLeavesTheCardSavesItsEdits)
{
    struct Case
    {
        const char* name;
        std::function<void(Session&)> act;
    };
    const std::vector<Case> cases = {
        { "a letter button", [](Session& s) { chooseLetter(s, 'B'); } },
        { "Sort by Brand:", [](Session& s) { tickSortByBrand(s, true); } },
        { "a tab", [](Session& s) { clickTabNamed(s, QStringLiteral("Rookies")); } },
        { "File New",
            [](Session& s) {
                s.rt.answerSaveFile(s.path(QStringLiteral("Other.lkp")));
                press(s, Control::FileNew);
            } },
        { "File Open",
            [](Session& s) {
                makeCatalogue(s.path(QStringLiteral("Other.lkp")), { card("Other") });
                s.rt.answerOpenFile(s.path(QStringLiteral("Other.lkp")));
                press(s, Control::FileOpen);
            } },
        { "File Save As",
            [](Session& s) {
                s.rt.answerSaveFile(s.path(QStringLiteral("Copy.lkp")));
                press(s, Control::FileSaveAs);
            } },
        { "Exit", [](Session& s) { press(s, Control::FileExit); } },
        { "the close box",
            [](Session& s) {
                s.view.send({ Control::Window, EventKind::CloseRequested, 0, {} });
            } },
        { "New", [](Session& s) { press(s, Control::New); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        startWith(s, { card("Ace", "Acme"), card("Bat", "Bolt", "Rookies") });
        enter(s, Control::Team);
        type(s, Control::Team, QStringLiteral("Hawks"));
        c.act(s);
        s.file.close();
        const auto teams = liveTeams(example(s));
        ASSERT_EQ(teams.size(), 2u);
        EXPECT_EQ(teams.at("Ace"), "Hawks");
        EXPECT_EQ(teams.at("Bat"), "");
    }
}

TEST(SaveFirst, ANamedNewCardIsKeptAndABlankOneDiscarded)
{
    struct Case
    {
        const char* name;
        std::function<void(Session&)> act;
    };
    const std::vector<Case> cases = {
        { "a tab", [](Session& s) { clickTabNamed(s, QStringLiteral("Rookies")); } },
        { "a letter button", [](Session& s) { chooseLetter(s, 'A'); } },
        { "Sort by Brand:", [](Session& s) { tickSortByBrand(s, true); } },
        { "Exit", [](Session& s) { press(s, Control::FileExit); } },
    };
    for (const Case& c : cases) {
        for (bool named : { true, false }) {
            SCOPED_TRACE(std::string(c.name) + (named ? ", named" : ", blank"));
            Session s;
            startWith(s, { card("Bat", "Bolt", "Rookies") });
            press(s, Control::New);
            if (named)
                type(s, Control::CardName, QStringLiteral("Ace"));
            c.act(s);
            s.file.close();
            const auto teams = liveTeams(example(s));
            EXPECT_EQ(teams.size(), named ? 2u : 1u);
            EXPECT_EQ(teams.count("Ace"), named ? 1u : 0u);
            size_t records = 0;
            for (const StoredRecord& r : recordsIn(example(s)))
                records += r.record.deleted == 0 || r.position == 1 ? 0 : 1;
            // The blank placeholder is gone; a named one is the saved card's old version.
            EXPECT_EQ(records, named ? 1u : 0u);
        }
    }
}

// An amount that cannot be read, left by any way there is: one box asks to fix
// it or to give the change up. "Fix it" keeps the window on the card (no line,
// letter, tab, sort, other catalogue, exit or close), the focus back in the
// entry; "Discard this change" puts the field back as the card held it, and
// whatever the collector did goes on.
TEST(SaveFirst, AnAmountThatCannotBeReadIsFixedOrDiscardedOnEveryWayOfLeaving)
{
    struct Case
    {
        const char* name;
        std::function<void(Session&)> act;
        std::function<void(Session&)> wentOn; // checked after "Discard this change"
    };
    const std::vector<Case> cases = {
        { "a click on another line", [](Session& s) { clickLine(s, 2); },
            [](Session& s) { EXPECT_EQ(s.view.shown->cardName, "Bat"); } },
        { "a letter button", [](Session& s) { chooseLetter(s, 'B'); },
            [](Session& s) { EXPECT_EQ(s.view.shown->cardName, "Bat"); } },
        { "a tab", [](Session& s) { clickTabNamed(s, QStringLiteral("Rookies")); },
            [](Session& s) { EXPECT_EQ(s.w->state.currentText, "Rookies"); } },
        { "Sort by Brand:", [](Session& s) { tickSortByBrand(s, true); },
            [](Session& s) { EXPECT_TRUE(s.w->state.listByBrand); } },
        { "File Open",
            [](Session& s) {
                s.rt.answerOpenFile(s.path(QStringLiteral("Other.lkp")));
                press(s, Control::FileOpen);
            },
            [](Session& s) { EXPECT_EQ(s.rt.fileDialogs().size(), 1u); } },
        { "Save", [](Session& s) { press(s, Control::CardSave); },
            [](Session& s) { EXPECT_EQ(livePositionsOf(s, QStringLiteral("Ace")).size(), 1); } },
        { "Exit", [](Session& s) { press(s, Control::FileExit); },
            [](Session& s) { EXPECT_TRUE(s.w->closed); } },
        { "the window's close",
            [](Session& s) {
                s.view.send({ Control::Window, EventKind::CloseRequested, 0, {} });
                s.rt.drainEvents();
            },
            [](Session& s) { EXPECT_TRUE(s.w->closed); } },
    };
    for (const Case& c : cases) {
        for (const bool discard : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (discard ? ", discarded" : ", to be fixed"));
            Session s;
            CardRecord ace = card("Ace", "Acme");
            ace.value = 500;
            startWith(s, { ace, card("Bat", "Bolt", "Rookies") });
            enter(s, Control::Team); // another change, which the answer keeps
            type(s, Control::Team, QStringLiteral("Hawks"));
            typeInFocus(s, Control::Value, QStringLiteral("12..5"));
            s.rt.clearLog();
            s.rt.answerMessage(discard ? Button::Ignore : Button::Retry, QStringLiteral("Not an Amount"));
            c.act(s);

            std::vector<RuntimeCall> boxes;
            for (const RuntimeCall& call : s.rt.messages()) {
                if (call.caption == "Not an Amount")
                    boxes.push_back(call);
            }
            ASSERT_EQ(boxes.size(), 1u) << s.rt.transcript().toStdString();
            EXPECT_EQ(boxes[0].text,
                "Value: \"12..5\" is not an amount Larkspur can read.|Amounts are typed as 1,234.50, 1234.5 "
                "or "
                "1.234,50.|Fix it, or discard this change and keep what the card holds ($5.00).");
            EXPECT_EQ(boxes[0].labels, QStringList({ "Fix it", "Discard this change" }));
            EXPECT_EQ(boxes[0].defaultButton, Button::Retry);
            EXPECT_EQ(boxes[0].icon, MessageIcon::Exclamation);
            if (discard) {
                c.wentOn(s);
                EXPECT_EQ(s.w->state.refusedEntry, Control::None);
                s.file.close();
                for (const StoredRecord& r : recordsIn(example(s))) {
                    if (r.record.deleted == 0 && r.record.cardName == "Ace") {
                        EXPECT_EQ(r.record.value, 500) << "the amount as it was";
                        EXPECT_EQ(r.record.team, "Hawks") << "the other change kept";
                    }
                }
            } else {
                EXPECT_FALSE(s.w->closed);
                EXPECT_TRUE(s.file.isOpen());
                EXPECT_EQ(s.w->state.cataloguePath, example(s));
                EXPECT_EQ(s.view.shown->cardName, "Ace");
                EXPECT_EQ(s.w->state.currentText, "ALL");
                EXPECT_EQ(s.view.tab, 1);
                EXPECT_EQ(s.view.line, 1);
                EXPECT_FALSE(s.w->state.listByBrand);
                EXPECT_EQ(stored(s).size(), 3u);
                EXPECT_EQ(s.view.focus, Control::Value) << "back in the entry";
                EXPECT_EQ(s.view.focused.text, "12..5") << "what was typed stays to be fixed";
            }
            s.rt.discardScript();
        }
    }
}

// ---- The find tab ----

TEST(FindTab, FoundCardsAreReadOnlyAndANewCardThereIsNot)
{
    Session s;
    startWith(s, { card("Smith"), card("Smithers"), card("Jones") });
    EXPECT_FALSE(s.view.entriesReadOnly);
    answerFind(s, QStringLiteral("Smith"));
    press(s, Control::Find);
    EXPECT_TRUE(s.view.entriesReadOnly);
    clickLine(s, 2);
    EXPECT_TRUE(s.view.entriesReadOnly);

    press(s, Control::New);
    EXPECT_FALSE(s.view.entriesReadOnly);
    type(s, Control::CardName, QStringLiteral("Ace"));
    clickLine(s, 1); // kept and saved; it does not hold "Smith", so it is no match
    EXPECT_EQ(livePositionsOf(s, QStringLiteral("Ace")).size(), 1);
    EXPECT_EQ(lines(s), QStringList({ "Smith ()", "Smithers ()" }));
    EXPECT_TRUE(s.view.entriesReadOnly);

    // A new card that holds the text is listed among the matches.
    press(s, Control::New);
    type(s, Control::CardName, QStringLiteral("Ace Smith"));
    clickLine(s, 1);
    EXPECT_EQ(lines(s), QStringList({ "Ace Smith ()", "Smith ()", "Smithers ()" }));

    clickTab(s, 1);
    EXPECT_FALSE(s.view.entriesReadOnly);
    EXPECT_EQ(lines(s), QStringList({ "Ace ()", "Ace Smith ()", "Jones ()", "Smith ()", "Smithers ()" }));
}

// ---- Nothing to save ----

TEST(NothingToSave, AnEmptyCatalogueLeavesSaveOffAndNoCardCurrent)
{
    struct Case
    {
        const char* name;
        std::function<void(Session&)> reach;
    };
    const std::vector<Case> cases = {
        { "the first start", [](Session& s) { s.start(); } },
        { "File New",
            [](Session& s) {
                startWith(s, { card("Ace") });
                enter(s, Control::Team);
                s.rt.answerSaveFile(s.path(QStringLiteral("Empty.lkp")));
                press(s, Control::FileNew);
            } },
        { "File Open",
            [](Session& s) {
                startWith(s, { card("Ace") });
                makeCatalogue(s.path(QStringLiteral("Empty.lkp")), {});
                enter(s, Control::Team);
                s.rt.answerOpenFile(s.path(QStringLiteral("Empty.lkp")));
                press(s, Control::FileOpen);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        c.reach(s);
        EXPECT_FALSE(s.view.isEnabled(Control::Save));
        EXPECT_FALSE(s.view.isEnabled(Control::CardSave));
        EXPECT_EQ(s.w->state.currentPointer, 0);
        EXPECT_EQ(s.w->state.currentRecord, CardRecord());
        EXPECT_FALSE(s.w->state.recordChanged);
        s.rt.clearLog();
        press(s, Control::CardSave);
        EXPECT_TRUE(s.rt.messages().empty());
        EXPECT_EQ(stored(s).size(), 1u); // the header record alone
    }
}

} // namespace
