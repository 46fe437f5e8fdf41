// Undo and Redo as sequences of actions, and Undo Import: each action taken
// back and done again leaves the catalogue's live cards, the card shown and
// the state of Redo as the collector expects; a new action or a changed value
// ends what could be done again; an import is taken back to its backup.

#include "support/editfixture.h"

#include "catalogue/backup.h"
#include "csv/sheetcommands.h"
#include "mainwindow/editing.h"
#include "mainwindow/find.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace lark;
using namespace lark::test;

namespace {

QString example(const Session& s)
{
    return s.path(QStringLiteral("Example.lkp"));
}

// The names of the live cards, sorted.
QStringList liveNames(Session& s)
{
    QStringList names;
    for (const Stored& r : stored(s)) {
        if (r.position > 1 && r.deleted == 0)
            names << r.cardName;
    }
    std::sort(names.begin(), names.end());
    return names;
}

void clickLineNamed(Session& s, const QString& name)
{
    const QStringList shown = lines(s);
    const qsizetype at = shown.indexOf(name + QStringLiteral(" ()"));
    ASSERT_GE(at, 0) << name.toStdString();
    clickLine(s, int(at) + 1);
}

// The collector's actions, by name.
void act(Session& s, const QString& action)
{
    if (action == u"save") { // Ace renamed
        clickLineNamed(s, QStringLiteral("Ace"));
        enter(s, Control::CardName);
        type(s, Control::CardName, QStringLiteral("Ace II"));
        press(s, Control::Save);
    } else if (action == u"add") {
        press(s, Control::New);
        type(s, Control::CardName, QStringLiteral("Dan"));
        press(s, Control::Save);
    } else if (action == u"delete") { // Bat
        clickLineNamed(s, QStringLiteral("Bat"));
        press(s, Control::Delete);
    } else if (action == u"duplicate") { // Cap, saved as it is
        clickLineNamed(s, QStringLiteral("Cap"));
        press(s, Control::Duplicate);
        press(s, Control::CardSave);
    } else if (action == u"start") { // a new card, not saved
        press(s, Control::New);
    } else if (action == u"edit") { // a value changed, not saved
        enter(s, Control::Team);
        type(s, Control::Team, QStringLiteral("Hawks"));
    } else if (action == u"reload") { // a report, then the reload
        press(s, Control::JustCardNameReport);
    } else if (action == u"undo") {
        press(s, Control::Undo);
    } else if (action == u"redo") {
        press(s, Control::CardRedo);
    } else {
        FAIL() << "no action " << action.toStdString();
    }
}

TEST(UndoRedo, SequencesOfActionsTakenBackAndDoneAgain)
{
    struct Case
    {
        const char* actions;
        QStringList live; // afterwards
        QString shown; // the card shown afterwards
        bool canUndo;
        bool canRedo;
    };
    const QStringList start { "Ace", "Bat", "Cap" };
    const std::vector<Case> cases = {
        { "save undo", start, "Ace", false, true },
        { "save undo redo", { "Ace II", "Bat", "Cap" }, "Ace II", true, false },
        { "save undo redo undo", start, "Ace", false, true },
        { "add undo", start, "Ace", false, true },
        { "add undo redo", { "Ace", "Bat", "Cap", "Dan" }, "Dan", true, false },
        { "delete undo", start, "Bat", false, true },
        { "delete undo redo", { "Ace", "Cap" }, "Cap", true, false },
        { "duplicate undo", start, "Cap", false, true },
        { "duplicate undo redo", { "Ace", "Bat", "Cap", "Cap" }, "Cap", true, false },
        { "save delete undo undo", start, "Ace", false, true },
        { "save delete undo undo redo", { "Ace II", "Bat", "Cap" }, "Ace II", true, true },
        // Done again, a delete leaves the card shown where it is.
        { "save delete undo undo redo redo", { "Ace II", "Cap" }, "Ace II", true, false },
        { "add duplicate delete undo undo undo redo redo", { "Ace", "Bat", "Cap", "Cap", "Dan" }, "Cap", true,
            true },
        // A new action ends what could be done again; Redo then does nothing.
        { "save undo delete", { "Ace", "Cap" }, "Cap", true, false },
        { "save undo delete redo", { "Ace", "Cap" }, "Cap", true, false },
        { "save undo add", { "Ace", "Bat", "Cap", "Dan" }, "Dan", true, false },
        // A value changed is the start of a new action.
        { "save undo edit", start, "Ace", false, false },
        // A new card started and taken back while still blank starts again.
        { "start undo redo", start, "", true, false },
        // What Redo needs survives the reload's purge.
        { "save undo reload redo", { "Ace II", "Bat", "Cap" }, "Ace II", true, false },
        { "delete undo reload redo", { "Ace", "Cap" }, "Ace", true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.actions);
        Session s;
        startWith(s, { card("Ace"), card("Bat"), card("Cap") });
        for (const QString& action : QString::fromLatin1(c.actions).split(u' '))
            act(s, action);
        EXPECT_EQ(liveNames(s), c.live);
        ASSERT_TRUE(s.view.shown);
        EXPECT_EQ(s.view.shown->cardName, c.shown);
        EXPECT_EQ(s.view.isEnabled(Control::Undo), c.canUndo);
        EXPECT_EQ(s.view.isEnabled(Control::CardUndo), c.canUndo);
        EXPECT_EQ(s.view.isEnabled(Control::CardRedo), c.canRedo);
        // Total Cards counts the saved cards only, a blank new one never.
        EXPECT_EQ(s.view.text(Control::TotalEntries), QString::number(c.live.size()));
        EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
    }
}

// Redo of a new card started in a category's tab starts it there again.
TEST(UndoRedo, ANewEntryStartedAgainIsPendingWithItsCategory)
{
    Session s;
    startWith(s, { card("Ace", {}, "Rookies"), card("Bat") });
    clickTabNamed(s, QStringLiteral("Rookies"));
    press(s, Control::New);
    press(s, Control::Undo);
    EXPECT_EQ(s.w->state.pendingAdd, 0);
    EXPECT_EQ(lines(s), QStringList { "Ace ()" });
    press(s, Control::CardRedo);
    EXPECT_NE(s.w->state.pendingAdd, 0);
    EXPECT_EQ(s.file.record.category, "Rookies");
    EXPECT_EQ(lines(s), QStringList({ "Ace ()", "" }));
    EXPECT_EQ(s.view.focus, Control::CardName);
    type(s, Control::CardName, QStringLiteral("Cub"));
    press(s, Control::Save);
    EXPECT_EQ(lines(s), QStringList({ "Ace ()", "Cub ()" }));
}

// Total Cards counts saved cards only, on every tab: a new card or a copy
// joins the count when it is saved.
TEST(TotalCards, CountsSavedCardsOnlyOnEveryTab)
{
    struct Case
    {
        const char* name;
        Control start;
        std::function<void(Session&)> tab;
    };
    const std::vector<Case> cases = {
        { "New under ALL", Control::New, [](Session&) {} },
        { "Duplicate under ALL", Control::Duplicate, [](Session&) {} },
        { "New under a category", Control::New,
            [](Session& s) { clickTabNamed(s, QStringLiteral("Rookies")); } },
        { "Duplicate under a category", Control::Duplicate,
            [](Session& s) { clickTabNamed(s, QStringLiteral("Rookies")); } },
        { "New under the find tab", Control::New,
            [](Session& s) {
                s.rt.answerWindow<FindPrompt>([](FindPrompt& m) {
                    m.findString = QStringLiteral("Ace");
                    return WindowResult::Completed;
                });
                press(s, Control::Find);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        startWith(s, { card("Ace", {}, "Rookies"), card("Bat"), card("Cap"), card("Dan"), card("Eve") });
        c.tab(s);
        ASSERT_EQ(s.view.text(Control::TotalEntries), "5");
        press(s, c.start);
        EXPECT_EQ(s.view.text(Control::TotalEntries), "5");
        type(s, Control::CardName, QStringLiteral("Ace"));
        press(s, Control::Save);
        EXPECT_EQ(s.view.text(Control::TotalEntries), "6");
        press(s, c.start);
        press(s, Control::Delete); // a new card dropped
        EXPECT_EQ(s.view.text(Control::TotalEntries), "6");
    }
}

// ---- Undo Import ----

class UndoImport : public ::testing::Test
{
public:
    void SetUp() override { setBackupFolder(backups.path()); }
    void TearDown() override { setBackupFolder({}); }

    // A sheet of `names`, imported into the open catalogue through the File menu.
    void import(Session& s, const QStringList& names)
    {
        const QString sheet = s.path(QStringLiteral("sheet%1.csv").arg(++sheets));
        QFile f(sheet);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Player,Team\n");
        for (const QString& name : names)
            f.write((name + QStringLiteral(",Hawks\n")).toUtf8());
        f.close();
        s.rt.answerOpenFile(sheet);
        s.rt.answerWindow<SheetMappingWindow>([](SheetMappingWindow&) { return WindowResult::Completed; });
        press(s, Control::ImportSheet);
    }
    QStringList backupsNow(Session& s) const { return backupsOf(example(s), backups.path()); }

    QTemporaryDir backups;
    int sheets = 0;
};

TEST_F(UndoImport, TakesTheCatalogueBackToTheBackupAfterAQuestion)
{
    Session s;
    startWith(s, { card("Ace"), card("Bat") });
    import(s, { "Cal", "Dee", "Eli" });
    ASSERT_EQ(liveNames(s), QStringList({ "Ace", "Bat", "Cal", "Dee", "Eli" }));
    const QStringList afterImport = backupsNow(s);
    ASSERT_EQ(afterImport.size(), 1);
    const QString backup = afterImport.first();
    // The summary names the backup.
    ASSERT_EQ(s.rt.messages().size(), 1u);
    EXPECT_TRUE(s.rt.messages()[0].text.contains(QDir::toNativeSeparators(backup)));
    EXPECT_TRUE(s.view.isEnabled(Control::UndoImport));
    EXPECT_TRUE(s.view.isEnabled(Control::Undo));

    struct Case
    {
        const char* name;
        Control command;
        Button answer;
        bool undone;
    };
    for (const Case& c : { Case { "No to Undo Import", Control::UndoImport, Button::No, false },
             Case { "Yes to Undo", Control::Undo, Button::Yes, true } }) {
        SCOPED_TRACE(c.name);
        s.rt.clearLog();
        s.rt.answerMessage(c.answer, QStringLiteral("Undo Import"));
        press(s, c.command);
        ASSERT_EQ(s.rt.messages().size(), 1u) << s.rt.transcript().toStdString();
        const QString question = s.rt.messages()[0].text;
        EXPECT_TRUE(question.contains(QDir::toNativeSeparators(backup))) << question.toStdString();
        EXPECT_TRUE(question.contains(QStringLiteral("3 cards"))) << question.toStdString();
        if (!c.undone) {
            EXPECT_EQ(liveNames(s), QStringList({ "Ace", "Bat", "Cal", "Dee", "Eli" }));
            EXPECT_EQ(backupsNow(s), afterImport);
            continue;
        }
        EXPECT_EQ(liveNames(s), QStringList({ "Ace", "Bat" }));
        EXPECT_EQ(lines(s), QStringList({ "Ace ()", "Bat ()" })); // the lists read again
        EXPECT_EQ(s.view.text(Control::TotalEntries), "2");
        EXPECT_EQ(backupsNow(s).size(), 2) << "the catalogue as it was is backed up first";
        EXPECT_FALSE(s.view.isEnabled(Control::UndoImport));
        EXPECT_TRUE(s.view.isEnabled(Control::CardRedo));
    }

    // Redo puts the import back, after its own question.
    s.rt.clearLog();
    s.rt.answerMessage(Button::Yes, QStringLiteral("Redo Import"));
    press(s, Control::CardRedo);
    EXPECT_EQ(liveNames(s), QStringList({ "Ace", "Bat", "Cal", "Dee", "Eli" }));
    EXPECT_EQ(lines(s).size(), 5);
    EXPECT_TRUE(s.view.isEnabled(Control::UndoImport));
    EXPECT_FALSE(s.view.isEnabled(Control::CardRedo));

    // And it can be taken back again, from the copy made before Redo.
    s.rt.answerMessage(Button::Yes, QStringLiteral("Undo Import"));
    press(s, Control::Undo);
    EXPECT_EQ(liveNames(s), QStringList({ "Ace", "Bat" }));
}

// From the File menu, what was done after the import goes with it, and Redo
// brings all of it back, each step again undoable.
TEST_F(UndoImport, FromTheFileMenuTakesBackWhatFollowedTheImport)
{
    Session s;
    startWith(s, { card("Ace"), card("Bat") });
    press(s, Control::Delete); // Ace, before the import: stays undone
    import(s, { "Cal" });
    act(s, QStringLiteral("delete")); // Bat, after it
    clickLineNamed(s, QStringLiteral("Cal"));
    enter(s, Control::Team);
    type(s, Control::Team, QStringLiteral("Cubs")); // typed, not saved: saved first, and goes along
    ASSERT_EQ(liveNames(s), QStringList { "Cal" });

    s.rt.answerMessage(Button::Yes, QStringLiteral("Undo Import"));
    press(s, Control::UndoImport);
    EXPECT_TRUE(s.rt.messages().back().text.contains(QStringLiteral("after the import")));
    EXPECT_EQ(liveNames(s), QStringList { "Bat" });
    EXPECT_EQ(s.w->state.undoQueue.count(), 1); // the delete before the import

    s.rt.answerMessage(Button::Yes, QStringLiteral("Redo Import"));
    press(s, Control::CardRedo);
    EXPECT_EQ(liveNames(s), QStringList { "Cal" });
    EXPECT_EQ(undoActions(s), QList<int>({ 4, 5, 4, 3 })); // the deletes, the import and the save
    press(s, Control::Undo); // the save after the import
    press(s, Control::Undo); // the delete after the import
    EXPECT_EQ(liveNames(s), QStringList({ "Bat", "Cal" }));
    EXPECT_TRUE(s.rt.messages().size() >= 3u);
}

// A backup that is gone leaves the catalogue as it is, and says why.
TEST_F(UndoImport, AMissingBackupIsSaidAndChangesNothing)
{
    Session s;
    startWith(s, { card("Ace") });
    import(s, { "Cal" });
    const QStringList made = backupsNow(s);
    ASSERT_EQ(made.size(), 1);
    ASSERT_TRUE(QFile::remove(made.first()));
    s.rt.clearLog();
    press(s, Control::UndoImport);
    ASSERT_EQ(s.rt.messages().size(), 1u);
    EXPECT_EQ(s.rt.messages()[0].caption, QStringLiteral("Can't Undo Import"));
    EXPECT_TRUE(s.rt.messages()[0].text.contains(QStringLiteral("The catalogue stays as it is.")));
    EXPECT_EQ(liveNames(s), QStringList({ "Ace", "Cal" }));
    EXPECT_TRUE(s.file.isOpen());
    EXPECT_TRUE(s.view.isEnabled(Control::UndoImport)); // the attempt may be repeated
}

} // namespace
