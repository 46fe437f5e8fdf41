// The entry editing cycle: change marking, the automatic save on a click,
// New, Duplicate, Save, Delete and Undo with their undo entries, the commands
// that save through another window, and what a reload or another catalogue
// does to the undo list.

#include "support/editfixture.h"

#include "mainwindow/editing.h"
#include "mainwindow/filecommands.h"
#include "windows/editors.h"
#include "windows/notices.h"
#include "windows/viewgraphic.h"

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::test;

namespace {

// Gives the card creation and change stamps that differ from the clock settings in the tests
// below, so a stamp that was carried over can be told from one that was renewed.
CardRecord stampedCard(const QString& name, const QString& brand = {}, const QString& category = {})
{
    CardRecord r = card(name, brand, category);
    r.createdDate = r.changedDate = 80000;
    r.createdTime = r.changedTime = 7;
    return r;
}

// ---- Change marking ----

// Entering a field is no edit: Save turns on at the first value that differs
// from the card shown (as it would be stored), and off again when the entries
// hold the card as shown.
TEST(ChangeMarking, SaveTurnsOnAtTheFirstChangedValueNotOnEnteringAField)
{
    struct Step
    {
        Control entry;
        // As an empty text means that nothing is typed, clearing a field cannot be written as a
        // step.
        QString text; // empty: the entry is only entered
        // What must hold right after this step, not at the end of the case; this is how a change
        // and its way back can be checked in one row.
        bool changed;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    // Entries are compared in the form in which they would be stored. So "Ace" with trailing
    // blanks and "$1.00" for a value of 100 are no change, while "twelve", which is no amount,
    // counts as one.
    const std::vector<Case> cases = {
        { "entering fields", { { Control::Team, {}, false }, { Control::Category, {}, false } } },
        { "a name typed", { { Control::CardName, {}, false }, { Control::CardName, "Acer", true } } },
        { "a name typed back as it was",
            { { Control::CardName, "Acer", true }, { Control::CardName, "Ace", false } } },
        { "trailing blanks only", { { Control::CardName, "Ace  ", false } } },
        { "a brand chosen", { { Control::Brand, "Zeta", true } } },
        { "an amount typed", { { Control::Value, "12.50", true } } },
        { "the amount shown typed again", { { Control::Value, "$1.00", false } } },
        { "an amount that cannot be read", { { Control::Value, "twelve", true } } },
        { "a date typed", { { Control::CardDate, "12/25/1999", true } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        CardRecord ace = card("Ace");
        // 100 hundredths are shown as "$1.00", the text that one of the cases types again.
        ace.value = 100;
        startWith(s, { ace });
        for (const Step& step : c.steps) {
            enter(s, step.entry);
            if (!step.text.isEmpty())
                type(s, step.entry, step.text);
            // The mark in the state and the two Save controls have to move together; a button out
            // of step would offer a save of nothing or hide one that is due.
            EXPECT_EQ(s.w->state.recordChanged, step.changed);
            EXPECT_EQ(s.view.isEnabled(Control::Save), step.changed);
            EXPECT_EQ(s.view.isEnabled(Control::CardSave), step.changed);
        }
        // The catalogue has a card, so entering its fields must not bring up the notice that
        // belongs to an empty one.
        EXPECT_EQ(s.rt.timesShown<PressAddNotice>(), 0);
    }
}

TEST(ChangeMarking, EnteringAFieldOfAnEmptyCatalogueShowsTheNoticeToAddACard)
{
    Session s;
    // With no card there is nothing the entry could belong to, so the field is refused with a
    // notice instead of marking a change.
    startWith(s, {});
    enter(s, Control::Team);
    EXPECT_FALSE(s.view.isEnabled(Control::Save));
    EXPECT_FALSE(s.w->state.recordChanged);
    EXPECT_EQ(s.rt.timesShown<PressAddNotice>(), 1);
}

// ---- The automatic save on a click ----

// Only a changed value is saved when another line is clicked, however the
// focus moved: a card only entered is left as it is, with no undo step.
TEST(AutomaticSave, ClickingAnotherLineSavesANewVersionOnlyWhenAValueChanged)
{
    struct Case
    {
        const char* name;
        // False leaves out the event for entering the field, as when the program has set the focus
        // and the user just types.
        bool enterFirst;
        QString typedTitle; // empty: nothing typed
        // The line as it stands before the save. The save may sort the list anew, so the card may
        // be on another line afterwards.
        int clicked;
        QString shown;
        QStringList lines;
        bool saved;
    };
    const std::vector<Case> cases = {
        { "entered, nothing typed", true, {}, 3, "Cap", { "Ace (Acme)", "Bat ()", "Cap ()" }, false },
        { "the name typed as it was", true, "Ace", 3, "Cap", { "Ace (Acme)", "Bat ()", "Cap ()" }, false },
        { "a new name", true, "Acer", 3, "Cap", { "Acer (Acme)", "Bat ()", "Cap ()" }, true },
        // The saved card moves to the end; the card clicked is still the one shown.
        { "the save moves the card", true, "Zed", 2, "Bat", { "Bat ()", "Cap ()", "Zed (Acme)" }, true },
        { "typed with the focus where the program put it", false, "Zed", 2, "Bat",
            { "Bat ()", "Cap ()", "Zed (Acme)" }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        // The clock stands at 500 while the window starts and the name is typed, and is moved to
        // 900 before the click, so the change stamp shows when the card was written.
        s.rt.setDayNumber(80100);
        s.rt.setTimeValue(500);
        // The header is record 1, so the cards lie at 2, 3 and 4 and a saved version goes to 5.
        startWith(s, { stampedCard("Ace", "Acme"), card("Bat"), card("Cap") });
        if (c.enterFirst)
            enter(s, Control::CardName);
        if (!c.typedTitle.isEmpty())
            type(s, Control::CardName, c.typedTitle);
        s.rt.setTimeValue(900);
        clickLine(s, c.clicked);

        EXPECT_EQ(lines(s), c.lines);
        ASSERT_TRUE(s.view.shown);
        EXPECT_EQ(s.view.shown->cardName, c.shown);
        EXPECT_EQ(selectedText(s), s.view.shown->cardNameKey);
        EXPECT_FALSE(s.w->state.recordChanged);
        EXPECT_FALSE(s.view.isEnabled(Control::Save));
        EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();

        const auto records = stored(s);
        if (!c.saved) {
            EXPECT_EQ(records.size(), 4u); // the header and the three cards, untouched
            // The record itself is still live, so the click did not retire the card and write it
            // again with the same content.
            EXPECT_EQ(storedAt(records, 2)->deleted, 0);
            EXPECT_TRUE(undoActions(s).isEmpty());
            EXPECT_FALSE(s.view.isEnabled(Control::Undo));
            continue;
        }
        ASSERT_EQ(livePositionsOf(s, c.typedTitle), QList<qint32> { 5 });
        EXPECT_EQ(storedAt(records, 2)->deleted, 1); // the version displayed, kept for undo
        const Stored* saved = storedAt(records, 5);
        // A new version is still the same card: it keeps the creation stamp of the old one and
        // takes just the change stamp from the clock.
        EXPECT_EQ(saved->createdDate, 80000);
        EXPECT_EQ(saved->createdTime, 7);
        EXPECT_EQ(saved->changedDate, 80100);
        EXPECT_EQ(saved->changedTime, 900);

        // 3 is the entry that a save leaves in the undo list.
        ASSERT_EQ(undoActions(s), QList<int> { 3 });
        // The entry names both versions: 5 is the one to take away and 2 the one to bring back.
        EXPECT_EQ(s.w->state.undoQueue.at(1).pointer, 5);
        EXPECT_EQ(s.w->state.undoQueue.at(1).oldPointer, 2);
        // The key is the line text of the old version, not "Acer" or "Zed", as an undo returns the
        // card to that place.
        EXPECT_EQ(s.w->state.undoQueue.at(1).sortKey, "Ace (Acme)");
        EXPECT_TRUE(s.view.isEnabled(Control::Undo));
    }
}

// A save brings a new category and brand into their lists: the new category's
// tab goes in its sorted place, and the selection follows the tab shown.
TEST(AutomaticSave, ANewCategoryBeforeTheSelectedTabMovesTheSelectionWithIt)
{
    Session s;
    // The tabs start as ALL, Inserts, Rookies. With Autographs sorted in after ALL, Inserts moves
    // from 2 to 3, so a selection kept by number alone would land on the wrong tab.
    startWith(s, { card("Ace", {}, "Inserts"), card("Cat", {}, "Inserts"), card("Bat", {}, "Rookies") });
    clickTabNamed(s, QStringLiteral("Inserts"));
    ASSERT_EQ(lines(s), QStringList({ "Ace ()", "Cat ()" }));
    enter(s, Control::Category);
    type(s, Control::Category, QStringLiteral("Autographs"));
    type(s, Control::Brand, QStringLiteral("Zeta"));
    press(s, Control::Save);

    EXPECT_EQ(tabs(s), QStringList({ "ALL", "Autographs", "Inserts", "Rookies" }));
    EXPECT_EQ(s.view.tab, 3);
    EXPECT_EQ(s.w->state.currentTab, 3);
    EXPECT_EQ(s.w->state.currentText, "Inserts");
    // The saved card has left the tab for its new category, so the display goes on to the card
    // that remains under Inserts.
    EXPECT_EQ(lines(s), QStringList { "Cat ()" });
    EXPECT_EQ(s.view.shown->cardName, "Cat");
    EXPECT_EQ(s.view.choices[Control::Brand], QStringList { "Zeta" });
    EXPECT_EQ(s.view.choices[Control::Category], QStringList({ "Autographs", "Inserts", "Rookies" }));
    // Delivers whatever is waiting before the tab is looked at a second time; a posted tab change
    // would show up then.
    s.rt.drainEvents();
    EXPECT_EQ(s.view.tab, 3); // no tab change was posted on the way
}

// ---- New ----

TEST(NewEntry, StartsAPlaceholderTakingTheCategoryOfTheTab)
{
    struct Case
    {
        const char* name;
        QString tab;
        QString category;
        QStringList lines;
    };
    const std::vector<Case> cases = {
        { "under ALL", "ALL", "", { "Ace ()", "Bat ()", "" } },
        { "under a category tab", "Rookies", "Rookies", { "Ace ()", "" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        // Set before the window starts, so the stamps of the placeholder can be compared with
        // exact numbers.
        s.rt.setDayNumber(80300);
        s.rt.setTimeValue(42);
        startWith(s, { card("Ace", {}, "Rookies"), card("Bat") });
        clickTabNamed(s, c.tab);
        // Noted before New moves the pointer; the undo entry has to lead back to this card.
        const qint32 before = s.w->state.currentPointer;
        press(s, Control::New);

        const qint32 placeholder = s.w->state.pendingAdd;
        // The header and two cards take positions 1 to 3, so the placeholder is appended as 4.
        ASSERT_EQ(placeholder, 4);
        const std::vector<Stored> records = stored(s);
        const Stored* r = storedAt(records, placeholder);
        ASSERT_TRUE(r);
        // The placeholder is in the file but marked deleted, so it does not count as a card until
        // it is saved. The list shows a blank line for it all the same.
        EXPECT_EQ(r->deleted, 1);
        EXPECT_EQ(r->cardName, "");
        // Under a category tab the new entry takes over that category, so it belongs to the list
        // it was started from; ALL is no category and leaves it empty.
        EXPECT_EQ(r->category, c.category);
        EXPECT_EQ(r->createdDate, 80300);
        EXPECT_EQ(r->createdTime, 42);
        EXPECT_EQ(r->changedDate, 80300);
        EXPECT_EQ(r->changedTime, 42);

        EXPECT_EQ(lines(s), c.lines);
        EXPECT_EQ(s.view.line, c.lines.size());
        // The name comes first because it decides whether the entry is kept or discarded.
        EXPECT_EQ(s.view.focus, Control::CardName);
        EXPECT_EQ(s.w->state.currentPointer, placeholder);
        // The four controls that start an entry go off while one is pending.
        for (Control b : { Control::New, Control::Duplicate, Control::CardNew, Control::CardDuplicate })
            EXPECT_FALSE(s.view.isEnabled(b)) << controlName(b).toStdString();
        EXPECT_FALSE(s.view.isEnabled(Control::Save));
        EXPECT_TRUE(s.view.isEnabled(Control::Undo));
        // 1 is the undo entry of a New. It is made at once and not at the save, so that an entry
        // still pending can be undone.
        ASSERT_EQ(undoActions(s), QList<int> { 1 });
        EXPECT_EQ(s.w->state.undoQueue.at(1).pointer, placeholder);
        EXPECT_EQ(s.w->state.undoQueue.at(1).oldPointer, before);
    }
}

TEST(NewEntry, CardNameThenSaveAddsTheCardAndTwoUndoEntries)
{
    Session s;
    startWith(s, { card("Bat"), card("Cap") });
    press(s, Control::New);
    enter(s, Control::CardName);
    type(s, Control::CardName, QStringLiteral("Ace"));
    press(s, Control::Save);

    // The New and the save that completes it leave an entry each: 1, then 3.
    EXPECT_EQ(undoActions(s), QList<int>({ 1, 3 }));
    EXPECT_EQ(lines(s), QStringList({ "Ace ()", "Bat ()", "Cap ()" }));
    EXPECT_EQ(s.view.line, 1);
    EXPECT_EQ(s.view.shown->cardName, "Ace");
    EXPECT_EQ(s.view.text(Control::TotalEntries), "3");
    // The placeholder was record 4. The save does not bring it to life but writes the card as
    // record 5.
    EXPECT_EQ(livePositionsOf(s, QStringLiteral("Ace")), QList<qint32> { 5 });
    // Back to 0 means that no entry is pending, which is also why the controls below are on again.
    EXPECT_EQ(s.w->state.pendingAdd, 0);
    EXPECT_FALSE(s.view.isEnabled(Control::Save));
    for (Control b : { Control::New, Control::Duplicate, Control::CardNew, Control::CardDuplicate })
        EXPECT_TRUE(s.view.isEnabled(b)) << controlName(b).toStdString();
}

TEST(NewEntry, BlankCardNameThenSaveOrAClickDiscardsThePlaceholder)
{
    for (bool byClick : { false, true }) {
        SCOPED_TRACE(byClick ? "a click on another line" : "Save");
        Session s;
        startWith(s, { card("Bat"), card("Cap") });
        press(s, Control::New);
        enter(s, Control::Team);
        // Another field is filled in on purpose: without a name the entry is dropped, whatever
        // else was typed.
        type(s, Control::Team, QStringLiteral("Hawks"));
        if (byClick)
            clickLine(s, 2);
        else
            press(s, Control::Save);

        EXPECT_EQ(s.w->state.pendingAdd, 0);
        // The header and the two cards; the discarded entry is taken out of the file and not left
        // there marked deleted.
        EXPECT_EQ(stored(s).size(), 3u); // the placeholder has left the file
        EXPECT_EQ(lines(s), QStringList({ "Bat ()", "Cap ()" }));
        EXPECT_EQ(undoActions(s), QList<int> { 1 }); // the New's entry stays, nothing more
        EXPECT_EQ(s.view.text(Control::TotalEntries), "2");
        ASSERT_TRUE(s.view.shown);
        EXPECT_FALSE(s.view.shown->cardName.isEmpty()); // a card that is there is shown
        for (Control b : { Control::New, Control::Duplicate, Control::CardNew, Control::CardDuplicate })
            EXPECT_TRUE(s.view.isEnabled(b)) << controlName(b).toStdString();
    }
}

// The focus the program gives the card-name entry marks nothing; the card typed there is
// still saved by a click on another line.
TEST(NewEntry, CardNameTypedWithoutEnteringAFieldIsSavedByAClick)
{
    Session s;
    startWith(s, { card("Bat"), card("Cap") });
    press(s, Control::New);
    type(s, Control::CardName, QStringLiteral("Ace"));
    clickLine(s, 2);

    EXPECT_EQ(livePositionsOf(s, QStringLiteral("Ace")).size(), 1);
    EXPECT_EQ(lines(s), QStringList({ "Ace ()", "Bat ()", "Cap ()" }));
    EXPECT_EQ(s.view.shown->cardName, "Cap");
    EXPECT_EQ(selectedText(s), "Cap ()");
    EXPECT_EQ(undoActions(s), QList<int>({ 1, 3 }));
}

TEST(NewEntry, InsertKeyActsAsNew)
{
    Session s;
    startWith(s, { card("Bat") });
    s.view.send({ Control::CardList, EventKind::InsertKey, 0, {} });
    // The key posts the accept of New, so nothing has happened until the event is delivered.
    s.rt.drainEvents();
    EXPECT_NE(s.w->state.pendingAdd, 0);
    EXPECT_EQ(lines(s), QStringList({ "Bat ()", "" }));
}

// Another New while one is pending (the menu item is on again after Duplicate)
// keeps the first entry when it has a name, as a click on another line would.
TEST(NewEntry, ANewStartedWhileOneIsPendingKeepsTheNamedOne)
{
    Session s;
    startWith(s, { card("Bat") });
    // After Duplicate the two buttons are off but the menu items are on, which is what makes a
    // second New possible here.
    press(s, Control::Duplicate);
    type(s, Control::CardName, QStringLiteral("Copy"));
    press(s, Control::CardNew);
    EXPECT_EQ(livePositionsOf(s, QStringLiteral("Copy")).size(), 1);
    // The first copy is now a card with its own line; the blank line belongs to the entry just
    // started.
    EXPECT_EQ(lines(s), QStringList({ "Bat ()", "Copy ()", "" }));
}

// ---- Duplicate ----

TEST(Duplicate, CopiesEveryFieldWithANewCreationStamp)
{
    Session s;
    CardRecord full = stampedCard("Ace", "Acme", "Rookies");
    full.notes = QStringLiteral("Notes about the card");
    full.statistics = QStringLiteral("42 games");
    full.pictureFile = QStringLiteral("/pictures/ace.jpg");
    full.value = 1250;
    full.team = QStringLiteral("Hawks");
    startWith(s, { full });
    // Set after the start and different from 80000 and 7, so a creation stamp copied along with
    // the fields would be noticed.
    s.rt.setDayNumber(80200);
    s.rt.setTimeValue(33);
    enter(s, Control::Location);
    type(s, Control::Location, QStringLiteral("Shoebox")); // an edit not yet saved goes with the copy
    press(s, Control::Duplicate);

    const qint32 copy = s.w->state.pendingAdd;
    // The header is 1 and the card 2, so the copy is placed at 3.
    ASSERT_EQ(copy, 3);
    // Starts from the full card and changes just what may differ: the unsaved location, the
    // deleted mark of a pending entry and the four stamps. The comparison of the whole record then
    // covers the remaining fields too.
    CardRecord expected = full;
    expected.location = QStringLiteral("Shoebox");
    expected.deleted = 1;
    expected.createdDate = expected.changedDate = 80200;
    expected.createdTime = expected.changedTime = 33;
    EXPECT_EQ(s.file.record, expected); // as read back from the file for display
    // The line stays blank although the copy already holds the name "Ace"; its text appears when
    // the copy is saved.
    EXPECT_EQ(lines(s), QStringList({ "Ace (Acme)", "" }));
    EXPECT_EQ(s.view.line, 2);
    // The menu items can start another copy; the buttons wait for this one.
    EXPECT_TRUE(s.view.isEnabled(Control::CardNew));
    EXPECT_TRUE(s.view.isEnabled(Control::CardDuplicate));
    EXPECT_FALSE(s.view.isEnabled(Control::New));
    EXPECT_FALSE(s.view.isEnabled(Control::Duplicate));

    // Nothing is typed: the copied name is enough for the entry to be kept, unlike a New left
    // without one.
    enter(s, Control::CardName);
    press(s, Control::Save);
    // 2 is the original and 4 the saved copy. The placeholder at 3 stays deleted, so it is not
    // among the live ones.
    EXPECT_EQ(livePositionsOf(s, QStringLiteral("Ace")), QList<qint32>({ 2, 4 }));
    EXPECT_EQ(lines(s), QStringList({ "Ace (Acme)", "Ace (Acme)" }));
}

// ---- Delete ----

TEST(Delete, RemovesTheCardWithoutAskingAndUndoBringsItBack)
{
    struct Case
    {
        const char* name;
        int line;
        int selectedAfter;
        QString shownAfter;
    };
    const std::vector<Case> cases = {
        { "a middle line", 2, 2, "Cap" },
        { "the last line", 3, 2, "Bat" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        startWith(s, { card("Ace"), card("Bat"), card("Cap") });
        clickLine(s, c.line);
        // Position and name are noted before the delete, because the window shows another card
        // afterwards.
        const qint32 position = s.w->state.currentPointer;
        const QString name = s.view.shown->cardName;
        press(s, Control::Delete);

        EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
        // The record stays in its place in the file and is just marked, which is what the undo
        // below relies on.
        EXPECT_EQ(storedAt(stored(s), position)->deleted, 1);
        EXPECT_EQ(lines(s).size(), 2);
        EXPECT_FALSE(lines(s).contains(name + QStringLiteral(" ()")));
        EXPECT_EQ(s.view.line, c.selectedAfter);
        EXPECT_EQ(s.view.shown->cardName, c.shownAfter);
        EXPECT_EQ(s.view.text(Control::TotalEntries), "2");
        EXPECT_EQ(s.view.focus, Control::CardList);
        // 4 is the undo entry of a delete.
        EXPECT_EQ(undoActions(s), QList<int> { 4 });

        press(s, Control::Undo);
        // The same record comes back at the same position; the undo writes no copy of it.
        EXPECT_EQ(livePositionsOf(s, name), QList<qint32> { position });
        EXPECT_EQ(lines(s), QStringList({ "Ace ()", "Bat ()", "Cap ()" }));
        EXPECT_EQ(s.view.shown->cardName, name);
        EXPECT_EQ(selectedText(s), name + QStringLiteral(" ()"));
        EXPECT_EQ(s.w->state.currentPointer, position);
        EXPECT_TRUE(undoActions(s).isEmpty());
        EXPECT_FALSE(s.view.isEnabled(Control::Undo));
        EXPECT_FALSE(s.view.isEnabled(Control::CardUndo));
    }
}

TEST(Delete, StoresTheEditsTypedBeforeIt)
{
    Session s;
    startWith(s, { card("Ace"), card("Bat") });
    enter(s, Control::Team);
    type(s, Control::Team, QStringLiteral("Hawks"));
    press(s, Control::Delete);
    // Closed before it is read, so the records come from what has reached the file.
    s.file.close();
    const auto records = recordsIn(s.path(QStringLiteral("Example.lkp")));
    // The header and the two cards. The edit was written into the record that was deleted and not
    // into a new version, so an undo brings the card back with it.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].record.team, "Hawks");
    EXPECT_EQ(records[1].record.deleted, 1);
}

TEST(Delete, OfAPendingNewEntryDiscardsOnlyIt)
{
    for (bool byKey : { false, true }) {
        SCOPED_TRACE(byKey ? "the Delete key" : "Delete Card");
        Session s;
        startWith(s, { card("Ace"), card("Bat") });
        press(s, Control::New);
        if (byKey) {
            // The key posts its command, so it has to be drained before the checks; press for the
            // menu item needs no such step here.
            s.view.send({ Control::CardList, EventKind::DeleteKey, 0, {} });
            s.rt.drainEvents();
        } else {
            press(s, Control::Delete);
        }
        EXPECT_EQ(s.w->state.pendingAdd, 0);
        // Three records, so the pending entry was removed and neither card was touched.
        EXPECT_EQ(stored(s).size(), 3u);
        EXPECT_EQ(livePositionsOf(s, QStringLiteral("Ace")).size(), 1);
        EXPECT_EQ(livePositionsOf(s, QStringLiteral("Bat")).size(), 1);
        EXPECT_EQ(lines(s), QStringList({ "Ace ()", "Bat ()" }));
        // Just the entry of the New is left. No 4 is added, since no card was deleted.
        EXPECT_EQ(undoActions(s), QList<int> { 1 });
    }
}

// ---- Undo ----

TEST(Undo, OfASaveBringsTheOldVersionBack)
{
    Session s;
    startWith(s, { card("Ace", "Acme"), card("Bat") });
    enter(s, Control::CardName);
    type(s, Control::CardName, QStringLiteral("Zed"));
    press(s, Control::Save);
    // Asserted so that the undo below starts from a list in which the renamed card has really
    // moved.
    ASSERT_EQ(lines(s), QStringList({ "Bat ()", "Zed (Acme)" }));

    press(s, Control::Undo);
    EXPECT_EQ(lines(s), QStringList({ "Ace (Acme)", "Bat ()" }));
    // The original record 2 is live again, with its content as it was, while record 4 of the save
    // takes over the deleted mark.
    EXPECT_EQ(livePositionsOf(s, QStringLiteral("Ace")), QList<qint32> { 2 });
    EXPECT_EQ(storedAt(stored(s), 4)->deleted, 1); // the saved version
    EXPECT_EQ(s.view.shown->cardName, "Ace");
    EXPECT_EQ(s.view.line, 1);
    // The pointer has to follow to the revived record; left at 4, the next save or delete would
    // work on the dead version.
    EXPECT_EQ(s.w->state.currentPointer, 2);
    EXPECT_TRUE(undoActions(s).isEmpty());
    EXPECT_FALSE(s.view.isEnabled(Control::Undo));
}

// The save that made a new entry a card is undone with its New: the card
// goes, no blank card comes live in its place, the card shown before is shown.
TEST(Undo, OfANewThatWasSavedRemovesTheCard)
{
    // New and Duplicate both end in a saved entry with two undo steps, so both have to be taken
    // back in the same way.
    for (Control start : { Control::New, Control::Duplicate }) {
        SCOPED_TRACE(controlName(start).toStdString());
        Session s;
        startWith(s, { card("Bat"), card("Cap") });
        // Shows "Cap" before the entry is started. It is not the first line, so a return to it can
        // be told from a plain reset of the list.
        clickLine(s, 2);
        press(s, start);
        enter(s, Control::CardName);
        type(s, Control::CardName, QStringLiteral("Ace"));
        press(s, Control::Save);
        ASSERT_EQ(lines(s), QStringList({ "Ace ()", "Bat ()", "Cap ()" }));
        ASSERT_EQ(s.view.text(Control::TotalEntries), "3");

        // One press takes back the save and the New behind it. Undoing the save alone would revive
        // the blank placeholder as the old version.
        press(s, Control::Undo);
        EXPECT_EQ(lines(s), QStringList({ "Bat ()", "Cap ()" }));
        EXPECT_EQ(s.view.text(Control::TotalEntries), "2");
        EXPECT_TRUE(livePositionsOf(s, QStringLiteral("Ace")).isEmpty());
        // The two cards lie at 2 and 3, so what comes after 3 was written by this test and has to
        // be dead.
        for (const Stored& r : stored(s)) {
            if (r.position > 3) {
                EXPECT_EQ(r.deleted, 1) << r.position; // the placeholder and the saved version
            }
        }
        EXPECT_EQ(s.view.shown->cardName, "Cap");
        EXPECT_EQ(selectedText(s), "Cap ()");
        EXPECT_TRUE(undoActions(s).isEmpty());
        EXPECT_FALSE(s.view.isEnabled(Control::Undo));

        // The next load leaves the file with the two cards alone.
        s.view.choose(Control::JustCardNameReport);
        EXPECT_EQ(lines(s), QStringList({ "Bat ()", "Cap ()" }));
    }
}

// A later save of that card is undone on its own first.
TEST(Undo, OfASecondSaveOfANewCardKeepsTheCard)
{
    Session s;
    startWith(s, { card("Bat") });
    press(s, Control::New);
    enter(s, Control::CardName);
    type(s, Control::CardName, QStringLiteral("Ace"));
    press(s, Control::Save);
    enter(s, Control::CardName);
    type(s, Control::CardName, QStringLiteral("Ace II"));
    // The list now holds 1, 3 and 3. The first undo takes off just the last 3, as that save
    // replaced a real version; the second takes the remaining 3 together with its 1.
    press(s, Control::Save);

    press(s, Control::Undo);
    EXPECT_EQ(lines(s), QStringList({ "Ace ()", "Bat ()" }));
    EXPECT_EQ(undoActions(s), QList<int>({ 1, 3 }));
    press(s, Control::Undo);
    EXPECT_EQ(lines(s), QStringList { "Bat ()" });
    EXPECT_TRUE(undoActions(s).isEmpty());
}

TEST(Undo, OfANewStillPendingDiscardsIt)
{
    Session s;
    startWith(s, { card("Bat"), card("Cap") });
    clickLine(s, 2);
    press(s, Control::New);
    // No name was given and nothing saved, so the undo has just the placeholder to remove and the
    // file goes back to three records.
    press(s, Control::Undo);
    EXPECT_EQ(s.w->state.pendingAdd, 0);
    EXPECT_EQ(stored(s).size(), 3u);
    EXPECT_EQ(lines(s), QStringList({ "Bat ()", "Cap ()" }));
    // The card shown before New is shown again, and not simply the first line.
    EXPECT_EQ(s.view.shown->cardName, "Cap");
    for (Control b : { Control::New, Control::Duplicate })
        EXPECT_TRUE(s.view.isEnabled(b));
}

// A reload purges dead records, but not the versions the undo list still names.
TEST(Undo, AfterAReportReloadStillFindsTheOldVersion)
{
    Session s;
    // "Old" is dead from the start and named by no undo entry, so the reload has a record it may
    // purge next to the one it must keep.
    startWith(s, { card("Ace", "Acme"), card("Bat"), deadCard("Old") });
    enter(s, Control::CardName);
    type(s, Control::CardName, QStringLiteral("Zed"));
    press(s, Control::Save);
    press(s, Control::JustCardNameReport); // the report releases the catalogue; the window reloads it
    ASSERT_EQ(lines(s), QStringList({ "Bat ()", "Zed (Acme)" }));
    ASSERT_TRUE(s.view.isEnabled(Control::Undo));

    press(s, Control::Undo);
    EXPECT_EQ(lines(s), QStringList({ "Ace (Acme)", "Bat ()" }));
    // Still found at 2, so the position written down in the undo entry was valid after the reload.
    EXPECT_EQ(livePositionsOf(s, QStringLiteral("Ace")), QList<qint32> { 2 });
    EXPECT_TRUE(livePositionsOf(s, QStringLiteral("Zed")).isEmpty());
    EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
}

TEST(Undo, ListIsKeptForTheSameCatalogueOnly)
{
    struct Case
    {
        const char* name;
        // Loads a catalogue in one of four ways. It is called with the delete of "Ace" waiting in
        // the undo list.
        std::function<void(Session&)> reload;
        bool kept;
    };
    const std::vector<Case> cases = {
        { "a reload of the same catalogue", [](Session& s) { openCatalogue(*s.w); }, true },
        { "another catalogue opened",
            [](Session& s) {
                makeCatalogue(s.path(QStringLiteral("Other.lkp")), { card("Ace"), card("Cap") });
                s.rt.answerOpenFile(s.path(QStringLiteral("Other.lkp")));
                press(s, Control::FileOpen);
            },
            false },
        // Positions start again in a new catalogue: the old entries would name its cards.
        { "a new catalogue under the same name",
            [](Session& s) {
                // The answer is the path of the catalogue already open. The path alone can
                // therefore not tell whether the undo list still belongs to what is loaded.
                s.rt.answerSaveFile(s.path(QStringLiteral("Example.lkp")));
                press(s, Control::FileNew);
            },
            false },
        { "saved under another name",
            [](Session& s) {
                s.rt.answerSaveFile(s.path(QStringLiteral("Copy.lkp")));
                press(s, Control::FileSaveAs);
            },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        s.rt.setTimeValue(1000);
        startWith(s, { card("Ace"), card("Bat") });
        press(s, Control::Delete);
        ASSERT_EQ(undoActions(s), QList<int> { 4 });
        // Moves the clock on before the reload, so a catalogue created now does not share its time
        // with the first one.
        s.rt.setTimeValue(2000);
        c.reload(s);
        EXPECT_EQ(undoActions(s).size(), c.kept ? 1 : 0);
        EXPECT_EQ(s.view.isEnabled(Control::Undo), c.kept);
        EXPECT_EQ(s.view.isEnabled(Control::CardUndo), c.kept);
        // Taken after the reload, so that what follows is compared with the catalogue now open and
        // not with the first.
        const auto before = stored(s);
        // Pressed in the cases where Undo is off as well: it must then change nothing.
        press(s, Control::Undo);
        if (c.kept) {
            EXPECT_EQ(livePositionsOf(s, QStringLiteral("Ace")).size(), 1);
        } else {
            const auto after = stored(s);
            // Asserted because the loop indexes both lists by the same number.
            ASSERT_EQ(after.size(), before.size());
            for (size_t i = 0; i < after.size(); ++i)
                EXPECT_EQ(after[i].deleted, before[i].deleted) << "undo acted on another catalogue";
        }
    }
}

// A reload ends a pending new entry: a later discard removes nothing.
TEST(Undo, ReloadEndsAPendingNewEntry)
{
    Session s;
    startWith(s, { card("Ace"), card("Bat") });
    press(s, Control::New);
    // Called directly, without a command, while the placeholder is still pending; the reload
    // itself has to clear that state.
    openCatalogue(*s.w);
    EXPECT_EQ(s.w->state.pendingAdd, 0);
    EXPECT_TRUE(s.view.isEnabled(Control::New));
    press(s, Control::Delete); // deletes the displayed card, Ace; nothing else
    // Had the old pending position been kept, this delete would have been taken for the discard of
    // an entry and not for the delete of a card.
    EXPECT_EQ(livePositionsOf(s, QStringLiteral("Bat")).size(), 1);
}

// ---- The commands that save through another window ----

struct WindowCase
{
    const char* name;
    Control control;
    // Queues what the user does in the window or file dialog; it is called before the command,
    // which asks for the answer at once.
    std::function<void(Session&)> answer;
    bool saved;
    // Gets the record on display after the command, so it holds for a newly saved version as well
    // as for a card left alone.
    std::function<void(const CardRecord&)> check;
};

// Pairs the commands that save with the same windows closed unchanged or cancelled, so that a save
// made without a change would be noticed as well.
std::vector<WindowCase> windowCases()
{
    return {
        { "notes", Control::NotesButton,
            [](Session& s) {
                s.rt.answerWindow<CommentWindow>([](CommentWindow& m) {
                    m.record->notes = QStringLiteral("Signed on the back");
                    return 1;
                });
            },
            true, [](const CardRecord& r) { EXPECT_EQ(r.notes, "Signed on the back"); } },
        { "statistics", Control::StatisticsButton,
            [](Session& s) {
                s.rt.answerWindow<StatisticsWindow>([](StatisticsWindow& m) {
                    m.record->statistics = QStringLiteral(".312 average");
                    return 1;
                });
            },
            true, [](const CardRecord& r) { EXPECT_EQ(r.statistics, ".312 average"); } },
        // A card as displayed is never saved again.
        { "the menu's viewer, nothing changed", Control::GraphicView,
            [](Session& s) { s.rt.answerWindow<ViewGraphicWindow>([](ViewGraphicWindow&) { return 1; }); },
            false, [](const CardRecord&) {} },
        { "the notes closed unchanged", Control::NotesButton,
            [](Session& s) { s.rt.answerWindow<CommentWindow>([](CommentWindow&) { return 1; }); }, false,
            [](const CardRecord& r) { EXPECT_EQ(r.notes, ""); } },

        { "a picture chosen from the menu", Control::GraphicNew,
            [](Session& s) { s.rt.answerOpenFile(QStringLiteral("/pictures/ace.gif")); }, true,
            [](const CardRecord& r) { EXPECT_EQ(r.pictureFile, "/pictures/ace.gif"); } },
        { "a picture chosen by the button", Control::AddButton,
            [](Session& s) { s.rt.answerOpenFile(QStringLiteral("/pictures/ace.gif")); }, true,
            [](const CardRecord& r) { EXPECT_EQ(r.pictureFile, "/pictures/ace.gif"); } },
        { "the picture choice cancelled", Control::GraphicNew, [](Session& s) { s.rt.cancelFileDialog(); },
            false, [](const CardRecord& r) { EXPECT_EQ(r.pictureFile, ""); } },
    };
}

TEST(SaveThroughAWindow, SavesTheCardWhenTheWindowCloses)
{
    for (const WindowCase& c : windowCases()) {
        SCOPED_TRACE(c.name);
        Session s;
        startWith(s, { card("Ace"), card("Bat") });
        c.answer(s);
        press(s, c.control);
        EXPECT_EQ(undoActions(s), c.saved ? QList<int> { 3 } : QList<int> {});
        // The cards are at 2 and 3, so a saved "Ace" is found at 4 and an unsaved one still at 2.
        // In both cases it is live just once.
        EXPECT_EQ(livePositionsOf(s, QStringLiteral("Ace")), QList<qint32> { c.saved ? 4 : 2 });
        EXPECT_EQ(s.view.shown->cardName, "Ace");
        c.check(s.file.record); // the card displayed, read back from its live record
    }
}

TEST(SaveThroughAWindow, WithoutACardShowsPressAddAndNoWindow)
{
    for (Control control :
        { Control::NotesButton, Control::StatisticsButton, Control::GraphicNew, Control::AddButton }) {
        SCOPED_TRACE(controlName(control).toStdString());
        Session s;
        // An empty catalogue: there is no record that a window could be given to edit.
        startWith(s, {});
        press(s, control);
        EXPECT_EQ(s.rt.timesShown<PressAddNotice>(), 1);
        EXPECT_EQ(s.rt.timesShown<CommentWindow>() + s.rt.timesShown<StatisticsWindow>(), 0);
        // The two picture commands ask for a file instead of opening a window, so the dialogs are
        // checked separately.
        EXPECT_TRUE(s.rt.fileDialogs().empty());
        // Just the header is in the file; the refused command has not created a card.
        EXPECT_EQ(stored(s).size(), 1u);
    }
}

} // namespace
