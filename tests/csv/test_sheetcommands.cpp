// The spreadsheet commands through the scripted runtime (the mapping window
// answered like a message box), and their batch forms.

#include "catalogue/backup.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/labelslots.h"
#include "csv/csvtesting.h"
#include "csv/sheetbatch.h"
#include "csv/sheetcommands.h"
#include "csv/sheetheadings.h"
#include "runtime/errorstate.h"
#include "support/catalogues.h"
#include "support/scriptedruntime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

using namespace lark;
using namespace lark::test;

namespace {

// Fixture that keeps one small catalogue open in file, as the main window would, with a sheet to
// import beside it. Tests of the window commands pass file in and answer dialogs through rt; tests
// of the batch forms close file first, since those open the catalogue by name themselves.
class SheetCommandTest : public ConversionFolder
{
protected:
    void SetUp() override
    {
        ConversionFolder::SetUp();
        slots.setDefaults();
        slots.resetToDefaults();
        // The last sheet chosen is remembered outside the fixture. Cleared here, it cannot steer
        // the first file dialog of the next test.
        lastSheetFile().clear();
        // The header record takes position 1, so Ace is the card at position 2, the number the
        // export tests pass.
        makeCatalogue(path("cards.lkp"), { headerRecord(81000, 1), test::card("Ace", "Halcyon") });
        file.name = path("cards.lkp");
        ASSERT_TRUE(file.open());
        // A sheet in continental style: semicolons between values, a decimal comma and a currency
        // sign after the number. The second row has an empty page and a value that is no number,
        // for the checks on unread values.
        writeFile(path("sheet.csv"),
            "Player;Grade;Binder Page;Value\r\nBat;Mint;p. 4;\"1.234,50 €\"\r\nCap;Good;;abc\r\n");
    }
    void TearDown() override
    {
        file.close();
        // The backup folder is a global setting too; left in place, it would point the next test
        // at this test's folder.
        setBackupFolder({});
        ConversionFolder::TearDown();
    }

    // The header record and 320 cards: a card table of many pages, one of which can be damaged.
    static std::vector<CardRecord> manyCards()
    {
        std::vector<CardRecord> cards { headerRecord(81000, 1) };
        // Card 001 is at position 2 and Card 002 at position 3, because the header comes first.
        // The padding to three digits keeps the names in number order when sorted as text.
        for (int n = 1; n <= 320; ++n)
            cards.push_back(test::card(QStringLiteral("Card %1").arg(n, 3, 10, QLatin1Char('0')), "Halcyon"));
        return cards;
    }

    ScriptedRuntime rt;
    ScopedRuntime installed { rt };
    LabelSlots slots;
    CatalogueFile file;
};

// Follows one import from the proposed columns through the user's changes to the stored cards, the
// backup and the summary.
TEST_F(SheetCommandTest, TheMappingWindowShowsTheColumnsAndItsChoiceIsImported)
{
    setBackupFolder(path("backups"));
    rt.answerOpenFile(path("sheet.csv"));
    rt.answerWindow<SheetMappingWindow>([](SheetMappingWindow& m) {
        EXPECT_EQ(m.headings, QStringList({ "Player", "Grade", "Binder Page", "Value" }));
        // Three headings find a field by themselves, "Grade" going to the condition. "Binder Page"
        // matches none and is offered for the notes.
        EXPECT_EQ(m.targets, std::vector<int>({ F::CardName, F::Condition, sheet::kToNotes, F::Value }));
        EXPECT_EQ(m.rows.size(), 2u);
        // The preview shows the value as read, not as typed: 1.234,50 € becomes $1,234.50.
        EXPECT_EQ(m.preview(0, 3), QStringLiteral("$1,234.50"));
        // A column bound for the notes carries its heading in front of the value; once it has a
        // field of its own, the value stands alone.
        EXPECT_EQ(m.preview(0, 2), QStringLiteral("Binder Page: p. 4"));
        EXPECT_EQ(m.choices.front().second, notesChoiceText());
        EXPECT_EQ(m.choiceText(F::Location), QStringLiteral("Location"));
        m.choose(2, F::Location); // the page goes to the location
        EXPECT_EQ(m.preview(0, 2), QStringLiteral("p. 4"));
        m.choose(1, F::Location); // a field goes to one column only: the page goes to the notes again
        EXPECT_EQ(m.targets[2], sheet::kToNotes);
        // Taking the location back from column 1 sends that column to the notes in turn, so the
        // next line has to give it the condition again. Without both steps the records checked at
        // the end would differ.
        m.choose(2, F::Location);
        m.choose(1, F::Condition);
        return WindowResult::Completed;
    });
    SheetImportDone done;
    EXPECT_TRUE(importSheetCommand(rt, file, slots, &done));
    EXPECT_EQ(done.added, 2);
    // Compares the whole list: exactly one backup exists, and it is the one reported to the
    // caller.
    ASSERT_EQ(backupsOf(path("cards.lkp"), path("backups")), QStringList { done.backup });

    // The summary names the backup, and how to take the import back.
    const auto boxes = rt.messages();
    ASSERT_EQ(boxes.size(), 1u) << rt.transcript().toStdString();
    EXPECT_EQ(boxes[0].caption, importSheetTitle());
    EXPECT_EQ(boxes[0].icon, MessageIcon::Exclamation);
    // Rows count from the heading line as row 1, so Bat is row 2 and Cap, with the unreadable
    // value, row 3.
    EXPECT_EQ(boxes[0].text,
        QStringLiteral(
            "2 cards were added to cards.lkp.|1 value could not be read: row 3 Value \"abc\".||The "
            "catalogue as it was before the import is kept in the backup %1. \"Undo Import\" in the "
            "File menu takes it back.")
            .arg(QDir::toNativeSeparators(done.backup)));
    EXPECT_EQ(rt.fileDialogs()[0].caption, importSheetTitle());
    EXPECT_EQ(rt.fileDialogs()[0].text, sheetFilter());
    EXPECT_EQ(backupsOf(path("cards.lkp"), path("backups")).size(), 1u)
        << "a backup before the cards went in";

    file.close();
    const auto records = recordsOf(path("cards.lkp"));
    // The header, Ace and the two imported cards, which are added at the end in sheet order.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[2].cardName, QStringLiteral("Bat"));
    EXPECT_EQ(records[2].location, QStringLiteral("p. 4"));
    EXPECT_EQ(records[2].condition, QStringLiteral("Mint"));
    EXPECT_EQ(records[2].value, 123450);
    // A value its field cannot take is not dropped: it goes to the notes under its heading. The
    // empty page of this row adds nothing there.
    EXPECT_EQ(records[3].notes, QStringLiteral("Value: abc"));
}

TEST_F(SheetCommandTest, CancelChangesNothing)
{
    const QByteArray before = bytesOf(path("cards.lkp"));
    rt.answerOpenFile(path("sheet.csv"));
    rt.answerWindow<SheetMappingWindow>([](SheetMappingWindow&) { return WindowResult::Cancelled; });
    EXPECT_FALSE(importSheetCommand(rt, file, slots));
    EXPECT_TRUE(rt.messages().empty());
    file.close();
    // Compared after the close, so that anything written while closing would show as well.
    EXPECT_EQ(bytesOf(path("cards.lkp")), before);

    rt.cancelFileDialog();
    EXPECT_FALSE(importSheetCommand(rt, file, slots));
    // One mapping window for the two attempts: it comes from the first, and the second stopped at
    // the file dialog.
    EXPECT_EQ(rt.windowsShown(), QStringList({ "SHEETMAPPING" }));
}

// Refused before the mapping window: nothing to choose columns for.
TEST_F(SheetCommandTest, AFileThatIsNoSheetGetsAClearMessage)
{
    struct Row
    {
        const char* name;
        QByteArray bytes;
        const char* message;
    };
    // Each message must say where the trouble is. The picture's control-Z is its seventh byte,
    // counted from 1. Columns are one more than the commas: 99,999 make 100,000 and 1,000 make
    // 1,001, just past the limit.
    const Row rows[] = {
        { "an empty file", "", "no heading line" },
        { "a picture renamed .csv", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x01", 20),
            "control-Z (byte 7)" },
        { "a quote left open in the rows shown", "Player,Year\nA,1990\nB,\"1991\nC,1992\n",
            "record 3, column 2" },
        { "a heading line of 100,000 columns", "Player" + QByteArray(99999, ',') + "\nA\n",
            "bad.csv has 100,000 columns in row 1: a spreadsheet may have at most 1,000 columns" },
        { "too many columns in the rows shown", "Player\nA\n" + QByteArray(1000, ',') + "\n",
            "bad.csv has 1,001 columns in row 3" },
    };
    const QByteArray before = bytesOf(path("cards.lkp"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh runtime for each row starts with an empty log and is installed over the
        // fixture's until the pass ends, so every row can expect exactly one message.
        ScriptedRuntime script;
        ScopedRuntime installed { script };
        writeFile(path("bad.csv"), row.bytes);
        script.answerOpenFile(path("bad.csv"));
        EXPECT_FALSE(importSheetCommand(script, file, slots));
        ASSERT_EQ(script.messages().size(), 1u);
        EXPECT_EQ(script.messages()[0].caption, QStringLiteral("Can't Import Cards"));
        EXPECT_TRUE(script.messages()[0].text.contains(QLatin1String(row.message)))
            << script.messages()[0].text.toStdString();
        EXPECT_TRUE(script.windowsShown().isEmpty());
    }
    file.close();
    EXPECT_EQ(bytesOf(path("cards.lkp")), before);
}

TEST_F(SheetCommandTest, ABackupThatCannotBeWrittenAddsNoCard)
{
    // A plain file where the backup folder should be makes the backup fail, whatever rights the
    // user running the tests has.
    writeFile(path("not-a-folder"), "x");
    setBackupFolder(path("not-a-folder"));
    const QByteArray before = bytesOf(path("cards.lkp"));
    rt.answerOpenFile(path("sheet.csv"));
    // The mapping is accepted, so the import gets as far as the backup. That step must come before
    // the first card is added, or the catalogue would change with no way back.
    rt.answerWindow<SheetMappingWindow>([](SheetMappingWindow&) { return WindowResult::Completed; });
    EXPECT_FALSE(importSheetCommand(rt, file, slots));
    ASSERT_EQ(rt.messages().size(), 1u);
    EXPECT_TRUE(rt.messages()[0].text.startsWith(QStringLiteral("The catalogue could not be backed up")));
    file.close();
    EXPECT_EQ(bytesOf(path("cards.lkp")), before);
}

TEST_F(SheetCommandTest, TheExportWritesTheListedCardsAndNeverOverTheCatalogue)
{
    rt.answerSaveFile(path("out.csv"));
    EXPECT_EQ(
        exportSheetCommand(rt, file, slots, { 2 }), QStringLiteral("1 card went to %1").arg(path("out.csv")));
    EXPECT_TRUE(rt.messages().empty()) << rt.transcript().toStdString();
    EXPECT_EQ(rt.fileDialogs()[0].start, path("cards.csv")) << "beside the catalogue at first";
    // The leading line break shows that Ace's row follows a heading line.
    EXPECT_TRUE(bytesOf(path("out.csv")).contains("\r\nAce,,Halcyon,"));

    const QByteArray before = bytesOf(path("cards.lkp"));
    // The user picks the open catalogue itself as the target; writing there would destroy the
    // cards being exported.
    rt.answerSaveFile(path("cards.lkp"));
    EXPECT_EQ(exportSheetCommand(rt, file, slots, { 2 }), QString()) << "nothing went anywhere";
    ASSERT_EQ(rt.messages().size(), 1u);
    EXPECT_EQ(rt.messages()[0].caption, QStringLiteral("Can't Export Cards"));
    EXPECT_EQ(bytesOf(path("cards.lkp")), before);

    // Nor over a catalogue that another Larkspur window has open.
    makeCatalogue(path("other.lkp"), { headerRecord(81000, 1), test::card("Bat", "Acme") });
    const QByteArray other = bytesOf(path("other.lkp"));
    const int elsewhere = ::open(QFile::encodeName(path("other.lkp")).constData(), O_RDONLY);
    ASSERT_GE(elsewhere, 0);
    // Stands in for another window. A flock lock belongs to the open file description, so this
    // separate descriptor conflicts with others even within the same process.
    ASSERT_EQ(::flock(elsewhere, LOCK_EX), 0);
    rt.answerSaveFile(path("other.lkp"));
    exportSheetCommand(rt, file, slots, { 2 });
    ::close(elsewhere);
    // The log was not cleared, so the refusal above is still the first message and this one is the
    // second.
    ASSERT_EQ(rt.messages().size(), 2u);
    EXPECT_EQ(rt.messages()[1].caption, QStringLiteral("Can't Export Cards"));
    EXPECT_TRUE(rt.messages()[1].text.contains(QStringLiteral("it is open in another Larkspur window")))
        << rt.transcript().toStdString();
    EXPECT_EQ(bytesOf(path("other.lkp")), other);
}

// The window's import into a catalogue with a damaged page midway: the box
// names the catalogue and why, and no card is added; the export of cards that
// cannot be read names the catalogue too, and writes no spreadsheet.
// The file dialog's choice may be a symbolic link: the export replaces the link
// and leaves the file it pointed to alone; a link to the open catalogue is
// refused, as the catalogue's own name is.
TEST_F(SheetCommandTest, TheExportReplacesALinkNeverWritesThroughIt)
{
    writeFile(path("notes.txt"), "my own notes\n");
    // The link's target is relative and resolves against the folder the link is in, so it points
    // to the notes.txt written above.
    ASSERT_EQ(::symlink("notes.txt", QFile::encodeName(path("out.csv")).constData()), 0);
    rt.answerSaveFile(path("out.csv"));
    EXPECT_EQ(
        exportSheetCommand(rt, file, slots, { 2 }), QStringLiteral("1 card went to %1").arg(path("out.csv")));
    EXPECT_TRUE(rt.messages().empty()) << rt.transcript().toStdString();
    EXPECT_FALSE(QFileInfo(path("out.csv")).isSymLink());
    EXPECT_TRUE(bytesOf(path("out.csv")).contains("\r\nAce,,Halcyon,"));
    // Writing through the link would have put the cards into this file.
    EXPECT_EQ(bytesOf(path("notes.txt")), "my own notes\n");

    const QByteArray before = bytesOf(path("cards.lkp"));
    // The chosen name differs from the catalogue's, so the refusal has to find out which file the
    // link leads to.
    ASSERT_EQ(::symlink("cards.lkp", QFile::encodeName(path("link.csv")).constData()), 0);
    rt.answerSaveFile(path("link.csv"));
    EXPECT_EQ(exportSheetCommand(rt, file, slots, { 2 }), QString());
    ASSERT_EQ(rt.messages().size(), 1u);
    EXPECT_EQ(rt.messages()[0].caption, QStringLiteral("Can't Export Cards"));
    // The refusal comes before anything is replaced: the link is still a link.
    EXPECT_TRUE(QFileInfo(path("link.csv")).isSymLink());
    EXPECT_EQ(bytesOf(path("cards.lkp")), before);
}

TEST_F(SheetCommandTest, ADamagedCatalogueIsNamedAndNothingIsAddedOrWritten)
{
    file.close();
    makeCatalogue(path("damaged.lkp"), manyCards());
    // The result is used as the last position that can still be read; the export below asks for
    // the one after it. The check that it exceeds 1 makes sure that card 2 is readable.
    const int read = damageCardsMidway(path("damaged.lkp"));
    ASSERT_GT(read, 1);
    const QByteArray before = bytesOf(path("damaged.lkp"));
    file.name = path("damaged.lkp");
    // Opening succeeds despite the damage, which shows only when the cards themselves are reached.
    ASSERT_TRUE(file.open());
    const QString blanks(10, u' ');

    rt.answerOpenFile(path("sheet.csv"));
    rt.answerWindow<SheetMappingWindow>([](SheetMappingWindow&) { return WindowResult::Completed; });
    // True although no card was added, unlike the refusals in the other tests, because here the
    // import had already begun to work on the catalogue.
    EXPECT_TRUE(importSheetCommand(rt, file, slots)) << "the window reloads its lists";
    ASSERT_EQ(rt.messages().size(), 1u) << rt.transcript().toStdString();
    EXPECT_EQ(rt.messages()[0].caption, QStringLiteral("Can't Import Cards"));
    EXPECT_EQ(rt.messages()[0].text.toStdString(),
        (blanks
            + QStringLiteral("File System Error (no card was added)|Can't write the catalogue %1: database "
                             "disk image is malformed|")
                  .arg(path("damaged.lkp"))
            + blanks + QStringLiteral("database disk image is malformed (11)"))
            .toStdString());
    // The failed import must be undone completely, down to the bytes of the file.
    EXPECT_EQ(bytesOf(path("damaged.lkp")), before);

    rt.clearLog();
    rt.answerSaveFile(path("out.csv"));
    // Card 2 reads well and the next one fails, so the export breaks off with a row already in
    // hand. It must still leave no half-written spreadsheet.
    exportSheetCommand(rt, file, slots, { 2, qint32(read + 1) }); // the second lies past the damage
    ASSERT_EQ(rt.messages().size(), 1u) << rt.transcript().toStdString();
    EXPECT_EQ(rt.messages()[0].caption, QStringLiteral("Can't Export Cards"));
    EXPECT_TRUE(rt.messages()[0].text.contains(
        QStringLiteral("|Can't read the catalogue %1: database disk image is malformed|")
            .arg(path("damaged.lkp"))))
        << rt.messages()[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(path("out.csv")));
    file.close();
    EXPECT_EQ(bytesOf(path("damaged.lkp")), before);
}

// ---- The batch forms -------------------------------------------------------------

TEST_F(SheetCommandTest, TheBatchImportPrintsTheSummaryAndSaysWhenValuesWereNotRead)
{
    // The batch import opens the catalogue by name and would be refused while the fixture holds it
    // open.
    file.close();
    struct Row
    {
        const char* name;
        QByteArray sheet;
        int status;
        QString out;
    };
    // The rows import into the same catalogue one after another, and each summary counts only its
    // own cards. A row left out for lack of a name gives the same status as an unread value, so a
    // script can tell both from a full import.
    const Row rows[] = {
        { "every value read", "Player,Team\r\nBat,Gulls\r\n", 0, "1 card was added to cards.lkp.\n" },
        { "a value not read", "Player,Value\r\nBat,abc\r\n", kSheetValuesUnread,
            "1 card was added to cards.lkp.\n1 value could not be read: row 2 Value \"abc\".\n" },
        { "a row without a name", "Player,Team,Extra\r\n,Gulls,1\r\n", kSheetValuesUnread,
            "0 cards were added to cards.lkp.\n1 row had no card name and was not added: row 2.\n"
            "Kept in the notes: Extra.\n" },
    };
    for (const Row& row : rows) {
        writeFile(path("batch.csv"), row.sheet);
        QString out;
        QString errors;
        QTextStream outStream(&out);
        QTextStream errorStream(&errors);
        EXPECT_EQ(
            importSheetFile(path("batch.csv"), path("cards.lkp"), slots, outStream, errorStream), row.status)
            << row.name;
        EXPECT_EQ(out, row.out) << row.name;
        EXPECT_TRUE(errors.isEmpty()) << row.name << ": " << errors.toStdString();
    }
}

TEST_F(SheetCommandTest, TheBatchFormsFailWithTheErrorAndNameTheFile)
{
    // One pair of strings serves all the calls. The errors are cleared between checks, but out is
    // not, so the last line proves that neither failed import printed a summary.
    QString out;
    QString errors;
    QTextStream outStream(&out);
    QTextStream errorStream(&errors);
    // The catalogue is open here, as in the window: no second writer.
    EXPECT_EQ(importSheetFile(path("sheet.csv"), path("cards.lkp"), slots, outStream, errorStream), 1);
    EXPECT_EQ(errors,
        QStringLiteral("Error: Access Denied (%1): it is open in this Larkspur window\n")
            .arg(path("cards.lkp")));
    file.close();

    errors.clear();
    EXPECT_EQ(importSheetFile(path("missing.csv"), path("cards.lkp"), slots, outStream, errorStream), 1);
    EXPECT_EQ(errors, QStringLiteral("Error: File Not Found (%1)\n").arg(path("missing.csv")));

    errors.clear();
    // The fixture's own sheet is the existing target here. Without the replace flag the export
    // refuses; with it, the same call succeeds and puts the catalogue's cards in its place.
    EXPECT_EQ(exportSheetFile(path("cards.lkp"), path("sheet.csv"), false, slots, errorStream), 1);
    EXPECT_TRUE(errors.contains(QStringLiteral("already exists; add --replace"))) << errors.toStdString();
    EXPECT_EQ(exportSheetFile(path("cards.lkp"), path("sheet.csv"), true, slots, errorStream), 0);
    EXPECT_TRUE(bytesOf(path("sheet.csv")).contains("\r\nAce,,Halcyon,"));
    EXPECT_TRUE(out.isEmpty());
}

// A catalogue with a damaged page midway (a bad disk sector): the batch forms
// fail naming the catalogue and why, leave no spreadsheet (nor change the one
// they were to replace) and add no card; so does the export of a file with a
// card past the reach of 32-bit positions. A CSV file that breaks off is still
// the file named.
TEST_F(SheetCommandTest, TheBatchFormsNameTheFileThatFailed)
{
    file.close();
    const std::vector<CardRecord> cards = manyCards();
    makeCatalogue(path("damaged.lkp"), cards);
    ASSERT_GT(damageCardsMidway(path("damaged.lkp")), 1);
    // A sound SQLite file whose second card sits at a position no 32-bit number holds.
    makeCatalogue(path("far.lkp"), cards);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path("far.lkp")).constData(), &db), SQLITE_OK);
    // Position 3 is Card 002, after the header and Card 001. SQLite stores 3,000,000,000 without
    // complaint, but a signed 32-bit number ends at 2,147,483,647.
    EXPECT_EQ(sqlite3_exec(
                  db, "UPDATE cards SET position = 3000000000 WHERE position = 3", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    // The quote before Gulls is never closed, so record 2 runs on to the end of the file.
    writeFile(path("broken.csv"), "Player,Team\r\nBat,\"Gulls\r\nCap,Hawks\r\n");
    writeFile(path("earlier.csv"), "Player\r\nEarlier\r\n");
    // Past the rows the window shows: found by the import itself.
    QByteArray wide("Player,Team\r\n");
    // The heading is row 1 and the ten cards are rows 2 to 11, so the wide line is row 12; its
    // 2,000 commas make 2,001 columns.
    for (int i = 0; i < 10; ++i)
        wide += "Card " + QByteArray::number(i) + ",Gulls\r\n";
    writeFile(path("wide.csv"), wide + "Last" + QByteArray(2000, ',') + "\r\n");

    struct Row
    {
        const char* name;
        bool exporting;
        QString catalogue;
        QString sheet; // the export's target, the import's source
        QString named; // the file the message names
        QString why; // how the error text begins
    };
    const QString malformed = QStringLiteral("database disk image is malformed (11)");
    const Row rows[] = {
        { "export of a damaged catalogue", true, path("damaged.lkp"), path("out.csv"), path("damaged.lkp"),
            malformed },
        { "export of a damaged catalogue over a spreadsheet", true, path("damaged.lkp"), path("earlier.csv"),
            path("damaged.lkp"), malformed },
        { "export of a catalogue with a position past 32 bits", true, path("far.lkp"), path("out.csv"),
            path("far.lkp"), QStringLiteral("The record positions of the file are out of order (11)") },
        { "import into a damaged catalogue", false, path("damaged.lkp"), path("sheet.csv"),
            path("damaged.lkp"), malformed },
        { "import of a CSV file that breaks off", false, path("cards.lkp"), path("broken.csv"),
            path("broken.csv"), QStringLiteral("The file ends inside a quoted value of record 2") },
        { "import of a sheet with a line too wide", false, path("cards.lkp"), path("wide.csv"),
            path("wide.csv"),
            QStringLiteral(
                "wide.csv has 2,001 columns in row 12: a spreadsheet may have at most 1,000 columns") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray catalogueBefore = bytesOf(row.catalogue);
        const QStringList filesBefore = entries();
        // Empty when the target does not exist yet. The byte comparison at the end is then
        // skipped, and the folder listing shows that no such file appeared.
        const QByteArray sheetBefore = QFile::exists(row.sheet) ? bytesOf(row.sheet) : QByteArray();
        QString out;
        QString errors;
        QTextStream outStream(&out);
        QTextStream errorStream(&errors);
        // Exports run with the replace flag on, so the failure comes from reading the catalogue
        // and not from an existing target.
        const int status = row.exporting
            ? exportSheetFile(row.catalogue, row.sheet, true, slots, errorStream)
            : importSheetFile(row.sheet, row.catalogue, slots, outStream, errorStream);

        EXPECT_EQ(status, kBatchFailed);
        // A failed import first says that no card was added, then gives the error. That makes two
        // lines against the export's one, as the newline count below checks.
        const QString lead = row.exporting ? QString() : QStringLiteral("No card was added.\n");
        EXPECT_TRUE(errors.startsWith(lead + QStringLiteral("Error: ") + row.why)) << errors.toStdString();
        // The name in brackets must be the file at fault: the catalogue when its pages or
        // positions are bad, the sheet when its text is.
        EXPECT_TRUE(errors.endsWith(QStringLiteral(" (%1)\n").arg(row.named))) << errors.toStdString();
        EXPECT_EQ(errors.count(u'\n'), row.exporting ? 1 : 2) << errors.toStdString();
        EXPECT_TRUE(out.isEmpty()) << out.toStdString();
        EXPECT_EQ(bytesOf(row.catalogue), catalogueBefore);
        EXPECT_EQ(entries().join(u' ').toStdString(), filesBefore.join(u' ').toStdString())
            << "no spreadsheet, temporary file or journal is left";
        if (!sheetBefore.isEmpty()) {
            // A spreadsheet that was to be replaced keeps its old content when the export fails,
            // and an import leaves its source as it was.
            EXPECT_EQ(bytesOf(row.sheet), sheetBefore);
        }
    }
}

} // namespace
