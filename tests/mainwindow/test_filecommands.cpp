// The catalogue file commands: New, Open and Save As with their dialogs, the
// reload that ends each (caption, settings, "ALL", "Sort by Brand:" cleared),
// and what each leaves on disk, also when a step fails.

#include "support/listfixture.h"

#include "catalogue/backup.h"
#include "catalogue/settings.h"
#include "mainwindow/filecommands.h"
#include "mainwindow/window.h"
#include "runtime/faultvfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::test;

namespace {

QString example(const Session& s)
{
    // startWith keeps its catalogue under this name in the session's own folder, so the path tests
    // can compare against is built in one place.
    return s.path(QStringLiteral("Example.lkp"));
}

// A window on Example.lkp holding two categories, the Rookies tab selected and
// "Sort by Brand:" ticked: every file command must come back to "ALL", cleared.
void startBusy(Session& s)
{
    // The two categories give the tabs ALL, Inserts and Rookies, so Rookies is tab 3. On disk the
    // catalogue has three records: the header and the two cards.
    startWith(s, { card("Ace", "Acme", "Rookies"), card("Bat", "Bolt", "Inserts") });
    tickSortByBrand(s, true);
    clickTabNamed(s, QStringLiteral("Rookies"));
    // Messages and dialogs of the setup are dropped here, which lets the tests count those of the
    // command alone.
    s.rt.clearLog();
}

// The state after the reload that ends a command. It holds for failed commands too: the caller
// passes whichever path must then be current, the new one or the old.
void expectLoaded(const Session& s, const QString& path)
{
    EXPECT_EQ(s.w->state.cataloguePath, path);
    EXPECT_EQ(s.view.caption, titleString() + QStringLiteral(" (") + path + QStringLiteral(")"));
    // Read back from the settings file rather than from the window's state, since the next start
    // depends on what was written there.
    EXPECT_EQ(readCurrentFile(s.settings), path);
    // The tab the view shows and the tab number in the state are kept separately and must agree.
    EXPECT_EQ(s.view.tab, 1);
    EXPECT_EQ(s.w->state.currentTab, 1);
    EXPECT_EQ(s.w->state.currentText, "ALL");
    EXPECT_FALSE(s.w->state.listByBrand);
    EXPECT_FALSE(s.view.checked.at(Control::ListByBrand));
}

struct DialogCase
{
    Control command;
    FileDialogMode mode;
    const char* title;
};

TEST(FileCommands, DialogsHaveTheirTitleFilterAndStartAndCancelChangesNothing)
{
    const std::vector<DialogCase> cases = {
        { Control::FileNew, FileDialogMode::Save, "Create a New Larkspur File" },
        { Control::FileOpen, FileDialogMode::Open, "Open a Different Larkspur File" },
        { Control::FileSaveAs, FileDialogMode::Save, "Save Larkspur File As ..." },
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.title);
        Session s;
        startBusy(s);
        // A name other than the open catalogue's, so that the start of Save As, which comes from
        // changeFile, can be told from that of Open, which comes from the current path.
        s.w->state.changeFile = s.path(QStringLiteral("Before.lkp"));
        // The bytes are compared after the cancel, which also catches a rewrite of the settings
        // that leaves the current path the same.
        const QByteArray settings = bytesOf(s.settings.path());
        s.view.log.clear();
        // Answers are queued before the command, because choose runs the dialog to its end before
        // it returns.
        s.rt.cancelFileDialog();
        s.view.choose(c.command);

        const std::vector<RuntimeCall> dialogs = s.rt.fileDialogs();
        // The size has to be asserted before dialogs[0] is read; with no dialog there would be no
        // element to refer to.
        ASSERT_EQ(dialogs.size(), 1u);
        const RuntimeCall& dialog = dialogs[0];
        EXPECT_EQ(dialog.caption, c.title);
        EXPECT_EQ(dialog.fileMode, c.mode);
        // The filter is a list of pairs parted by bars, each a description followed by its
        // pattern.
        EXPECT_EQ(dialog.text, "Larkspur|*.lkp|ALL|*.*");
        // Save As starts at changeFile, New at the first free name, which is Newfile.lkp as the
        // folder holds only Example.lkp, and Open at the current catalogue.
        const QString start = c.command == Control::FileSaveAs ? s.w->state.changeFile
            : c.command == Control::FileNew                    ? s.path(QStringLiteral("Newfile.lkp"))
                                                               : example(s);
        EXPECT_EQ(dialog.start, start);
        // Not one call reached the view, so a cancelled dialog causes no reload or redrawing at
        // all.
        EXPECT_TRUE(s.view.log.isEmpty()) << s.view.log.join(u'\n').toStdString();
        EXPECT_EQ(s.w->state.cataloguePath, example(s));
        EXPECT_TRUE(s.file.isOpen());
        EXPECT_EQ(bytesOf(s.settings.path()), settings);
    }
}

TEST(FileNew, EmptyCatalogueWithItsHeaderRecordBecomesCurrent)
{
    Session s;
    startBusy(s);
    const QString made = s.path(QStringLiteral("Mine.lkp"));
    s.rt.answerSaveFile(made);
    s.view.choose(Control::FileNew);

    expectLoaded(s, made);
    EXPECT_TRUE(s.file.isOpen());
    EXPECT_TRUE(lines(s).isEmpty());
    EXPECT_EQ(tabs(s), QStringList { "ALL" });
    EXPECT_EQ(s.view.text(Control::TotalEntries), "0");
    EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
    // The category choices are rebuilt with the reload; those of the old catalogue must not be
    // offered in the new one.
    EXPECT_TRUE(s.view.choices[Control::Category].isEmpty());
    // The window lets go of the file before the test reads its records from disk by itself.
    s.file.close();
    const auto records = recordsIn(made);
    ASSERT_EQ(records.size(), 1u);
    // The expected header takes its date and time from the scripted runtime, the same source the
    // command used, so the comparison does not depend on the machine's clock.
    EXPECT_EQ(records[0].record, headerRecord(s.rt.today(), s.rt.timeOfDay()));
    // Three titles: the header record's empty one, Ace and Bat.
    EXPECT_EQ(cardNamesIn(example(s)).size(), 3); // the old catalogue is untouched
}

TEST(FileNew, OntoAnExistingCatalogueEmptiesIt)
{
    // The current catalogue is the harder case, since the file to be emptied is the one the window
    // has open.
    for (bool current : { false, true }) {
        SCOPED_TRACE(current ? "the current catalogue" : "another catalogue");
        Session s;
        startBusy(s);
        const QString target = current ? example(s) : s.path(QStringLiteral("Old.lkp"));
        if (!current)
            makeCatalogue(target, { card("Kept?") });
        s.rt.answerSaveFile(target); // the dialog asked before replacing it
        s.view.choose(Control::FileNew);

        expectLoaded(s, target);
        EXPECT_TRUE(lines(s).isEmpty());
        EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
        s.file.close();
        // Only the header record remains, so the file was made anew and the cards it held are
        // gone.
        EXPECT_EQ(recordsIn(target).size(), 1u);
    }
}

// File New proposes a name no file has, in the open catalogue's folder, so that
// Enter in its dialog never empties the collection.
TEST(FileNew, ProposesTheFirstFreeNewfileName)
{
    struct Case
    {
        QStringList present; // files in the folder besides Example.lkp
        const char* proposed;
    };
    // Numbering begins at 2 and the first gap is taken: with Newfile, Newfile2 and Newfile4
    // present the proposal is Newfile3, not Newfile5.
    const Case cases[] = {
        { {}, "Newfile.lkp" },
        { { "Newfile.lkp" }, "Newfile2.lkp" },
        { { "Newfile.lkp", "Newfile2.lkp", "Newfile4.lkp" }, "Newfile3.lkp" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proposed);
        Session s;
        startWith(s, { card("Ace") });
        for (const QString& name : c.present)
            makeCatalogue(s.path(name), {});
        // Cancelling is enough, as the proposed name is the dialog's start and is fixed before any
        // answer.
        s.rt.cancelFileDialog();
        s.view.choose(Control::FileNew);
        ASSERT_EQ(s.rt.fileDialogs().size(), 1u);
        EXPECT_EQ(s.rt.fileDialogs()[0].start, s.path(QString::fromLatin1(c.proposed)));
        s.file.close();
        // Two titles, the header's empty one and Ace: proposing a name has not touched the open
        // catalogue.
        EXPECT_EQ(cardNamesIn(example(s)).size(), 2);
    }
    // Beside a catalogue in another folder, and in the working folder when none is named.
    Session s;
    // This session is never started; it only lends its folder, and the function is called
    // directly.
    ASSERT_TRUE(QDir().mkpath(s.path(QStringLiteral("Cards"))));
    EXPECT_EQ(proposedNewCatalogue(s.path(QStringLiteral("Cards/Mine.lkp"))),
        s.path(QStringLiteral("Cards/Newfile.lkp")));
    // An empty path falls back to the working folder. The plain name is expected, so the folder
    // the tests run in must hold no Newfile.lkp.
    EXPECT_EQ(
        proposedNewCatalogue(QString()), QDir::current().absoluteFilePath(QStringLiteral("Newfile.lkp")));
}

// New and Save As that replace a catalogue first write a backup of it, which
// holds its cards and opens as a catalogue.
class ReplacedCatalogue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with a
        // backup folder that could not be made.
        ASSERT_TRUE(backups.isValid());
        setBackupFolder(backups.path());
    }
    // The backup folder is a setting outside the fixture that would outlast the test. It is
    // cleared before the temporary folder is deleted with the fixture's members.
    void TearDown() override { setBackupFolder({}); }

    QStringList backupTitles(const QString& catalogue)
    {
        // Expects exactly one backup and returns the titles in it. With any other number the list
        // holds a text such as "0 backups", so a failed comparison prints the count instead of
        // indexing an empty list.
        const QStringList made = backupsOf(catalogue, backups.path());
        if (made.size() != 1)
            return { QStringLiteral("%1 backups").arg(made.size()) };
        return cardNamesIn(made.first());
    }

    QTemporaryDir backups;
};

TEST_F(ReplacedCatalogue, FileNewOntoTheOpenCatalogueOrAnotherBacksItUpFirst)
{
    for (bool current : { true, false }) {
        SCOPED_TRACE(current ? "the open catalogue" : "another catalogue");
        Session s;
        startBusy(s);
        // Both passes write into the same backup folder, but for catalogues of different names,
        // Example and Old, so each still finds one backup of its own.
        const QString target = current ? example(s) : s.path(QStringLiteral("Old.lkp"));
        if (!current)
            makeCatalogue(target, { card("Kept") });
        s.rt.answerSaveFile(target); // Enter, then "Yes" to the replace question
        s.view.choose(Control::FileNew);

        expectLoaded(s, target);
        EXPECT_TRUE(lines(s).isEmpty());
        // A backup that failed would be told in the status bar, so an empty one means that it was
        // written.
        EXPECT_TRUE(s.view.status.isEmpty()) << s.view.status.toStdString();
        s.file.close();
        EXPECT_EQ(recordsIn(target).size(), 1u);
        EXPECT_EQ(
            backupTitles(target), current ? QStringList({ "", "Ace", "Bat" }) : QStringList({ "", "Kept" }));
    }
}

TEST_F(ReplacedCatalogue, SaveAsOntoAnotherCatalogueBacksItUpFirst)
{
    Session s;
    startBusy(s);
    const QString other = s.path(QStringLiteral("Other.lkp"));
    makeCatalogue(other, { card("Old 1"), card("Old 2") });
    s.rt.answerSaveFile(other);
    s.view.choose(Control::FileSaveAs);
    expectLoaded(s, other);
    s.file.close();
    // The replaced file now has the cards of the open catalogue, and the backup below has those it
    // held before. The empty first title in each is the header's.
    EXPECT_EQ(cardNamesIn(other), QStringList({ "", "Ace", "Bat" }));
    EXPECT_EQ(backupTitles(other), QStringList({ "", "Old 1", "Old 2" }));
}

TEST_F(ReplacedCatalogue, NoFileThereMakesNoBackup)
{
    Session s;
    startBusy(s);
    const QString made = s.path(QStringLiteral("Fresh.lkp"));
    s.rt.answerSaveFile(made);
    s.view.choose(Control::FileNew);
    expectLoaded(s, made);
    // The folder is empty altogether: the open catalogue, which this command only leaves, gets no
    // backup either.
    EXPECT_TRUE(QDir(backups.path()).isEmpty());
}

// A backup that cannot be written is said in the status bar; the command goes on.
TEST_F(ReplacedCatalogue, BackupThatFailsIsSaidAndTheCommandGoesOn)
{
    Session s;
    startBusy(s);
    // A plain file where a folder is needed makes creating the backup folder fail whatever rights
    // the user has, which file permissions would not ensure.
    QFile blocker(backups.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    setBackupFolder(backups.filePath(QStringLiteral("plain/backups"))); // under a file: no folder can be made
    // The target is the open catalogue itself, the case in which a lost backup matters most.
    s.rt.answerSaveFile(example(s));
    s.view.choose(Control::FileNew);
    expectLoaded(s, example(s));
    EXPECT_TRUE(
        s.view.status.startsWith(QStringLiteral("Can't write a backup of Example.lkp before replacing it")))
        << s.view.status.toStdString();
    EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
    s.file.close();
    // One record shows that the catalogue was emptied although no backup could be made.
    EXPECT_EQ(recordsIn(example(s)).size(), 1u);
}

TEST(FileNew, EachFailedStepIsReportedAndTheNewNameLoaded)
{
    Session s;
    startBusy(s);
    const QString made = s.path(QStringLiteral("Mine.lkp"));
    s.rt.answerSaveFile(made);
    faults::reset();
    // Only the first write is made to fail. The later steps fail in turn because creating the file
    // did, which is why one fault gives three messages.
    faults::failAt(faults::Op::Write, 1);
    s.view.choose(Control::FileNew);
    // The faults are switched off before anything is checked, so they cannot reach the closing of
    // this session or a later test.
    faults::reset();

    QStringList captions;
    for (const RuntimeCall& m : s.rt.messages())
        captions << m.caption;
    // The order counts as well: create, open, then add the first record. A failed step does not
    // stop those after it.
    EXPECT_EQ(captions, QStringList({ "Can't Create File", "Can't Open New File", "Can't Add First Record" }))
        << s.rt.transcript().toStdString();
    expectLoaded(s, made);
    EXPECT_TRUE(lines(s).isEmpty());
    EXPECT_FALSE(s.view.status.isEmpty()); // the status bar says it could not be opened
}

TEST(FileOpen, AnotherCatalogueIsLoadedAndRemembered)
{
    Session s;
    startBusy(s);
    ASSERT_TRUE(QDir().mkpath(s.path(QStringLiteral("Cards"))));
    // The catalogue lies in another folder, so a full path has to be remembered and not just a
    // file name.
    const QString other = s.path(QStringLiteral("Cards/Mine.lkp"));
    makeCatalogue(other, { card("Zed", "Zeta", "Trades"), card("Cap") });
    s.rt.answerOpenFile(other);
    s.view.choose(Control::FileOpen);

    expectLoaded(s, other);
    // The list is in order of title, not of entry: Zed was stored first but comes second. A card
    // without a brand shows empty brackets.
    EXPECT_EQ(lines(s), QStringList({ "Cap ()", "Zed (Zeta)" }));
    EXPECT_EQ(tabs(s), QStringList({ "ALL", "Trades" }));
    // The first line of the new list is displayed, so the record buffer no longer holds a card of
    // the old catalogue.
    EXPECT_EQ(s.view.shown->cardName, "Cap");
    EXPECT_EQ(s.file.fullName(), other);
    EXPECT_TRUE(s.view.status.isEmpty());
    // The catalogue left is closed: another object may open it.
    CatalogueFile old(example(s));
    EXPECT_TRUE(old.open());
}

// A file that is no catalogue opens as an empty list, with no box; it stays
// the current one, and the next start opens it the same way.
TEST(FileOpen, FileThatIsNoCatalogueShowsAnEmptyListAndIsRemembered)
{
    Session s;
    startBusy(s);
    const QString junk = s.path(QStringLiteral("Notes.lkp"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("shopping list\n");
    f.close();
    s.rt.answerOpenFile(junk);
    s.view.choose(Control::FileOpen);

    expectLoaded(s, junk);
    EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
    EXPECT_TRUE(lines(s).isEmpty());
    EXPECT_EQ(tabs(s), QStringList { "ALL" });
    EXPECT_EQ(s.view.text(Control::TotalEntries), "0");
    EXPECT_EQ(*s.view.shown, CardRecord()); // no card of the catalogue left
    EXPECT_TRUE(s.view.status.startsWith(QStringLiteral("Could not open ") + junk));
    // Trying to open the file must leave its bytes alone, since it may be a document of some other
    // kind.
    EXPECT_EQ(bytesOf(junk), QByteArray("shopping list\n"));

    Session next;
    // The second session has not started yet, so the folder for its settings is made here.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(next.settings.path()).path()));
    // The copy comes before start for two reasons: start reads the settings, and QFile::copy
    // refuses to write over an existing file.
    ASSERT_TRUE(QFile::copy(s.settings.path(), next.settings.path()));
    next.start();
    EXPECT_EQ(next.w->state.cataloguePath, junk);
    EXPECT_TRUE(next.view.rows.isEmpty());
    EXPECT_TRUE(next.rt.messages().empty());
}

TEST(FileSaveAs, CopyBecomesCurrentAndTheOriginalStaysAsItWas)
{
    Session s;
    startBusy(s);
    const QString copy = s.path(QStringLiteral("Copy.lkp"));
    // Closed while its bytes are read, then opened again, so that they are the settled contents on
    // disk to compare with at the end.
    s.file.close();
    const QByteArray original = bytesOf(example(s));
    ASSERT_TRUE(s.file.open());
    s.rt.answerSaveFile(copy);
    s.view.choose(Control::FileSaveAs);

    expectLoaded(s, copy);
    EXPECT_EQ(s.w->state.changeFile, copy);
    EXPECT_EQ(lines(s), QStringList({ "Ace (Acme)", "Bat (Bolt)" }));
    EXPECT_EQ(tabs(s), QStringList({ "ALL", "Inserts", "Rookies" }));
    EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();

    // A card added now is in the copy only.
    s.file.record = card("Cap");
    // The window's file object must have moved to the copy: the added card shows up there, and the
    // original keeps the same bytes.
    ASSERT_TRUE(s.file.add());
    s.file.close();
    EXPECT_EQ(cardNamesIn(copy), QStringList({ "", "Ace", "Bat", "Cap" }));
    EXPECT_EQ(bytesOf(example(s)), original);
}

TEST(FileSaveAs, OntoTheCatalogueItselfChangesNothing)
{
    for (bool throughLink : { false, true }) {
        SCOPED_TRACE(throughLink ? "through a link" : "by its name");
        Session s;
        startBusy(s);
        QString target = example(s);
        // The link has another path but leads to the same file, so comparing path texts would not
        // show that source and target are one.
        if (throughLink) {
            target = s.path(QStringLiteral("Link.lkp"));
            ASSERT_TRUE(QFile::link(example(s), target));
        }
        s.view.log.clear();
        s.rt.answerSaveFile(target);
        s.view.choose(Control::FileSaveAs);

        EXPECT_TRUE(s.file.isOpen());
        EXPECT_EQ(s.w->state.cataloguePath, example(s));
        EXPECT_EQ(s.view.tab, 3); // the window is as it was: the Rookies tab
        // The brand still comes first, so "Sort by Brand:" is still ticked: no reload took place,
        // unlike after other Save As commands.
        EXPECT_EQ(lines(s), QStringList { "Acme (Ace)" });
        EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
        s.file.close();
        // The catalogue still has its cards, so it was neither emptied nor copied onto itself.
        EXPECT_EQ(cardNamesIn(example(s)), QStringList({ "", "Ace", "Bat" }));
    }
}

TEST(FileSaveAs, CopyThatFailsLeavesTheOriginalCurrent)
{
    Session s;
    startBusy(s);
    // The folder does not exist, so the copy cannot be created and fails before any target file is
    // made.
    const QString nowhere = s.path(QStringLiteral("Missing folder/Copy.lkp"));
    s.rt.answerSaveFile(nowhere);
    s.view.choose(Control::FileSaveAs);

    ASSERT_EQ(s.rt.messages().size(), 1u) << s.rt.transcript().toStdString();
    EXPECT_EQ(s.rt.messages()[0].caption, "Can't Copy Larkspur");
    // The reload runs after the failure too. The original stays current, but the window goes back
    // to ALL with the brand order cleared, where a cancelled dialog leaves it as it was.
    expectLoaded(s, example(s));
    EXPECT_TRUE(s.file.isOpen());
    EXPECT_EQ(lines(s), QStringList({ "Ace (Acme)", "Bat (Bolt)" }));
    EXPECT_FALSE(QFile::exists(nowhere));
}

TEST(FileSaveAs, OntoAnotherCatalogueReplacesIt)
{
    Session s;
    startBusy(s);
    const QString other = s.path(QStringLiteral("Other.lkp"));
    makeCatalogue(other, { card("Old 1"), card("Old 2"), card("Old 3") });
    s.rt.answerSaveFile(other); // after the dialog's replace question
    s.view.choose(Control::FileSaveAs);
    expectLoaded(s, other);
    s.file.close();
    // Replaced, not merged: three old cards were there and none is left beside the two copied
    // ones.
    EXPECT_EQ(cardNamesIn(other), QStringList({ "", "Ace", "Bat" }));
}

TEST(OpenCatalogue, CaptionIsTheFortyCharacterTitleThenThePath)
{
    Session s;
    ASSERT_TRUE(QDir().mkpath(s.path(QStringLiteral("Cards"))));
    const QString mine = s.path(QStringLiteral("Cards/Mine.lkp"));
    // An empty list of cards gives a catalogue with just its header record, which is enough to
    // open.
    makeCatalogue(mine, {});
    // Start takes the catalogue to open from the settings, so the path has to be written before
    // it.
    ASSERT_TRUE(writeCurrentFile(s.settings, mine));
    s.start();
    // The quoted name takes 10 characters, and 30 blanks fill the title up to 40. The path in
    // brackets follows after one more blank.
    EXPECT_EQ(s.view.caption,
        QStringLiteral("'Larkspur'") + QString(30, u' ') + QStringLiteral(" (") + mine + u')');
}

} // namespace
