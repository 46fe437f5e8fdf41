// Catalogues and CSV files as a collector's disk holds them: one table of
// (files on disk, command) to (result, message, files afterwards). The files
// are made by each row; the program runs on its own file layer (SQLite's).

#include "reliability.h"
#include "support/casenames.h"
#include "support/listfixture.h"

#include "catalogue/backup.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/labelslots.h"
#include "csv/batch.h"
#include "csv/conversion.h"
#include "csv/csvwriter.h"
#include "csv/sheetbatch.h"
#include "reports/batch.h"
#include "runtime/errorstate.h"
#include "runtime/faultvfs.h"
#include "runtime/filelock.h"
#include "runtime/wholefile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lark;
using namespace lark::test;

namespace {

// The folder of one row, and what the row's command printed.
struct Disk
{
    // Removed with everything in it when the row's `Disk` goes, so a row leaves nothing for the
    // next one.
    QTemporaryDir dir;
    // What the command printed as its result; for a row that opens a window, the lines of the list
    // joined with commas.
    QString out;
    QString err;
    QString status; // the window's status bar, for rows that open a window
    // Either one file or two run together (catalogue, then journal), as the row chooses; its check
    // must read them back in the same way.
    QByteArray before; // a file as the row made it
    QMap<QString, QByteArray> placed; // files as the row made them, by name
    // Only joins the names: the file need not exist, and a name may hold a subfolder, as in
    // "backups/" plus a file name.
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// Built with the program's own writer in memory, so an import row starts from a CSV of the form
// the program itself gives. The flush comes before the buffer is read, so that rows still held by
// the writer are in the result.
QByteArray csvOf(const std::vector<CardRecord>& records)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CsvWriter writer(buffer);
    for (const CardRecord& r : records)
        writer.write(r);
    writer.flush();
    return buffer.data();
}

// Numbers run from 1 and are padded to two digits, not cut to them: `named("Card", 3)` gives Card
// 01, Card 02, Card 03, and a count of 300 ends in Card 300. Names of different lengths therefore
// sort as text, not by number; see `cardLines`.
std::vector<CardRecord> named(const char* prefix, int count)
{
    std::vector<CardRecord> cards;
    for (int i = 1; i <= count; ++i)
        cards.push_back(
            card(QStringLiteral("%1 %2").arg(QLatin1String(prefix)).arg(i, 2, 10, QLatin1Char('0'))));
    return cards;
}

void sql(const QString& path, const char* statements)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A catalogue whose write was cut off by a crash: the file with some pages of
// the unfinished change in it, and the journal that would undo them.
void crashedWrite(const QString& path, const QString& journalTo)
{
    // 60 cards that each get 1200 characters of contents (600 random bytes in hex) make about 72
    // KB of changed pages, far more than the cache set below can hold.
    makeCatalogue(path, named("Old", 60));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // With a cache of one page SQLite must write changed pages into the file before the commit,
    // and before that it must write the old pages to the journal. That is what puts a filled
    // journal on the disk while the transaction is still open.
    sqlite3_exec(db,
        "PRAGMA cache_size=1; BEGIN; UPDATE cards SET label = 'Crashed', contents = hex(randomblob(600));",
        nullptr, nullptr, nullptr);
    ASSERT_TRUE(QFileInfo(path + QStringLiteral("-journal")).size() > 0) << "the change spilled no page";
    // What a crash leaves: the journal beside the file.
    ASSERT_TRUE(QFile::copy(path + QStringLiteral("-journal"), journalTo));
    // The rollback comes after the copy because it removes the live journal. It also puts the
    // catalogue at `path` back as it was, so the copy at `journalTo` is the only thing left of the
    // unfinished change.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// cards.lkp restored from a copy, with the journal a crash of the old one left beside it.
// `path` restored from a copy (made elsewhere, then moved there), with the
// journal a crash of the old one left beside it.
void restoreBesideAForeignJournal(const QString& path)
{
    // The crashed catalogue is made in the same folder and removed once its journal is copied out,
    // so that the rows which list the folder find just the restored file and the journal.
    const QString folder = QFileInfo(path).absolutePath();
    const QString crashed = folder + QStringLiteral("/crashed.lkp");
    crashedWrite(crashed, path + QStringLiteral("-journal"));
    QFile::remove(crashed);
    // SQLite would take the journal already lying at `path` for the new file's own as soon as it
    // opened a catalogue there. Making the file elsewhere and renaming it into place brings the
    // two together without either having been opened beside the other.
    QTemporaryDir elsewhere;
    const QString copy = makeCatalogue(elsewhere.filePath(QStringLiteral("copy.lkp")), named("Restored", 5));
    ASSERT_TRUE(QFile::rename(copy, path));
}

// `before` is the catalogue's bytes followed by the journal's, so one comparison afterwards shows
// a change to either of them.
void restoredBesideAForeignJournal(Disk& d)
{
    restoreBesideAForeignJournal(d.path("cards.lkp"));
    d.before = readFile(d.path("cards.lkp")) + readFile(d.path("cards.lkp-journal"));
}

// Another catalogue's unfinished WAL session beside the catalogue at `path`:
// while a tool holds that catalogue open in WAL mode, with changes committed
// to its log but not yet written into the file, its log and the log's index
// are copied beside `path` under `path`'s names.
void anotherCataloguesLogBeside(const QString& path)
{
    // The other catalogue and its live log go with this folder when the function ends; just the
    // two copies beside `path` stay. The catalogue at `path` must already be made by then, since
    // making it beside a strange log would bring the log into play too early.
    QTemporaryDir elsewhere;
    const QString other = makeCatalogue(elsewhere.filePath(QStringLiteral("other.lkp")), named("Other", 300));
    sqlite3* tool = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(other).constData(), &tool), SQLITE_OK);
    // With automatic checkpoints off, the update of all 300 cards stays in the log and is not
    // carried into the file.
    ASSERT_EQ(sqlite3_exec(tool,
                  "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
                  "UPDATE cards SET label = 'Logged', contents = hex(randomblob(300));",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    // Both copies are taken while `tool` is open: closing the last connection would write the log
    // into its catalogue and delete the log and its index.
    ASSERT_TRUE(QFile::copy(other + QStringLiteral("-wal"), path + QStringLiteral("-wal")));
    ASSERT_TRUE(QFile::copy(other + QStringLiteral("-shm"), path + QStringLiteral("-shm")));
    sqlite3_close(tool);
}

// A catalogue in WAL mode at `path` whose last change is still in its own
// log: the file and its log as a tool left them.
void catalogueWithItsOwnLog(const QString& path)
{
    // Made elsewhere because a connection at `path` itself would clear up its log on closing, and
    // the row needs the log to stay.
    QTemporaryDir elsewhere;
    const QString live = makeCatalogue(elsewhere.filePath(QStringLiteral("live.lkp")), named("Card", 3));
    sqlite3* tool = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(live).constData(), &tool), SQLITE_OK);
    // The change to WAL mode is written into the file's own header, while the new card goes to the
    // log. The copied file therefore says it is in WAL mode but doesn't hold 'Only in the log'.
    ASSERT_EQ(sqlite3_exec(tool,
                  "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
                  "INSERT INTO cards (title) VALUES ('Only in the log');",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    ASSERT_TRUE(QFile::copy(live, path));
    // The log's index is not copied: SQLite builds it again from the log, so the file and the log
    // are enough to recover the card.
    ASSERT_TRUE(QFile::copy(live + QStringLiteral("-wal"), path + QStringLiteral("-wal")));
    sqlite3_close(tool);
}

// What a crash in the middle of a write leaves of a catalogue of `cards` at
// `path`: the file with some pages of the unfinished change in it, and its
// own journal. Returns the file as it was before the change.
QByteArray crashedInTheMiddleOfAWrite(const QString& path, const std::vector<CardRecord>& cards)
{
    // Unlike `crashedWrite`, this keeps the half-written file as well as the journal. Both are
    // copied from a live catalogue elsewhere, so that the rollback below mends the live one and
    // not the copies.
    QTemporaryDir elsewhere;
    const QString live = makeCatalogue(elsewhere.filePath(QStringLiteral("live.lkp")), cards);
    // Read before the change starts; after a recovery the file must be equal to these bytes.
    const QByteArray original = readFile(live);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(live).constData(), &db);
    // The small cache forces pages of the unfinished update into the file itself, so the copy
    // taken below is a mix of old and new pages that only the journal can put right.
    sqlite3_exec(db,
        "PRAGMA cache_size=1; BEGIN; UPDATE cards SET label = 'Crashed', contents = hex(randomblob(600));",
        nullptr, nullptr, nullptr);
    // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns
    // nothing.
    EXPECT_GT(QFileInfo(live + QStringLiteral("-journal")).size(), 0) << "the change spilled no page";
    // File and journal are copied with the transaction still open and nothing written between the
    // two copies, so they belong together as they would after a real crash.
    QFile::copy(live, path);
    QFile::copy(live + QStringLiteral("-journal"), path + QStringLiteral("-journal"));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return original;
}

// Beside a catalogue of 300 cards at `path`, the journal that a crash of
// another catalogue left: a change to a few of its cards. Rolled back into
// this catalogue, it gives a damaged file.
void foreignJournalBeside(const QString& path)
{
    QTemporaryDir elsewhere;
    // 200 cards here against 300 at `path`: the two files are laid out differently, so old pages
    // of this one put into the other land among pages they don't fit.
    const QString crashed = makeCatalogue(
        elsewhere.filePath(QStringLiteral("crashed.lkp")), named("A card of another catalogue", 200));
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(crashed).constData(), &db);
    // Only the first 20 cards change, so the journal holds a few pages and not the whole file. A
    // journal holding every page, as in `restoreBesideAForeignJournal`, would give a whole
    // catalogue of the wrong cards instead of a damaged one.
    sqlite3_exec(db,
        "PRAGMA cache_size=1; BEGIN; UPDATE cards SET contents = hex(randomblob(600)) WHERE position <= 20;",
        nullptr, nullptr, nullptr);
    EXPECT_GT(QFileInfo(crashed + QStringLiteral("-journal")).size(), 0) << "the change spilled no page";
    // The catalogue is made before the journal is put beside it; in the other order SQLite would
    // try the journal while the cards were being written.
    makeCatalogue(path, named("Card", 300));
    QFile::copy(crashed + QStringLiteral("-journal"), path + QStringLiteral("-journal"));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Keeps the files of `names` in `folder` as they are now, under `d.placed`.
void keepAsPlaced(Disk& d, const QString& folder, const QStringList& names)
{
    // Filed under the bare name, not the path: window rows take the files from the session's
    // folder, and they are compared later with the copies in the row's own folder.
    for (const QString& name : names)
        d.placed[name] = readFile(QDir(folder).filePath(name));
}

// Whether the files of `d.placed` in `d`'s folder are byte for byte as placed.
void expectAsPlaced(const Disk& d)
{
    // Goes by what was placed, so it doesn't notice files that were added; the rows check those
    // with `filesIn`. The comparison is inside EXPECT_TRUE, so a failure prints the file's name
    // and not two whole binaries.
    for (auto it = d.placed.cbegin(); it != d.placed.cend(); ++it)
        EXPECT_TRUE(readFile(d.dir.filePath(it.key())) == it.value()) << it.key().toStdString() << " changed";
}

// The files in the backups folder of `d` whose names end in `ending`.
QStringList backupsEndingIn(const Disk& d, const char* ending)
{
    // The match is on the end of the name, so ".lkp" finds the copies of catalogues and leaves out
    // the ".lkp-journal" and ".lkp-wal" files kept with them. A backups folder that doesn't exist
    // gives an empty list.
    QStringList found;
    for (const QString& name : QDir(d.path("backups")).entryList(QDir::Files))
        if (name.endsWith(QLatin1String(ending)))
            found.push_back(d.path("backups/") + name);
    return found;
}

// The list as text for cards without a team, such as "Card 01 (),Card 02 ()". Sorting matters from
// 100 cards on: "Card 10 ()" is followed by "Card 100 ()" and only after "Card 109 ()" by "Card 11
// ()", which is not the order in which `named` makes them.
QString cardLines(const char* prefix, int count)
{
    QStringList shown;
    for (const CardRecord& c : named(prefix, count))
        shown.push_back(c.cardName + QStringLiteral(" ()"));
    shown.sort(); // as the list orders them
    return shown.join(QLatin1Char(','));
}

int exportCsv(Disk& d, const char* catalogue, bool replace = false)
{
    QTextStream messages(&d.err);
    CsvBatchOptions options;
    options.replace = replace;
    return runCsvBatch(CsvDirection::ToCsv, d.path(catalogue), options, messages);
}

// Writes cards.LKP from cards.CSV. On a disk that tells capitals apart this is another file than
// the cards.lkp of the export rows, so the rows have to spell the ending exactly.
int importCsv(Disk& d, const char* csv, bool replace = false)
{
    QTextStream messages(&d.err);
    CsvBatchOptions options;
    options.replace = replace;
    return runCsvBatch(CsvDirection::FromCsv, d.path(csv), options, messages);
}

// Opens `catalogue` for writing, as the window does: 0 when it opened.
int openForWriting(Disk& d, const char* catalogue)
{
    // The error is described right after the open, before anything else can change it. The result
    // is a plain 0 or 1 and not a batch status, so the rows that use this expect 1.
    CatalogueFile file(d.path(catalogue));
    const bool opened = file.open(OpenMode::ReadWrite);
    d.err = describeError();
    return opened ? 0 : 1;
}

// The PDF is `cards.pdf` in the row's folder whatever the catalogue is called; the rows look for
// it under that name.
int printReport(Disk& d, const char* catalogue)
{
    QTextStream out(&d.out);
    QTextStream err(&d.err);
    return report::runReportBatch(
        { QStringLiteral("justtitlereport"), d.path("cards.pdf"), {}, d.path(catalogue), {} }, out, err);
}

// Adds to an existing catalogue in place, unlike `importCsv`, which writes a new one. That is why
// the rows about full disks, stray logs and stray journals use it: it has to open the old file for
// writing.
int importSheet(Disk& d, const char* sheet, const char* catalogue)
{
    LabelSlots slots;
    slots.setDefaults();
    slots.resetToDefaults();
    QTextStream out(&d.out);
    QTextStream err(&d.err);
    return importSheetFile(d.path(sheet), d.path(catalogue), slots, out, err);
}

// Puts a job's error into the two lines the batch commands print, so a row that runs its job in
// steps can expect the same text: "Error: Access Denied" and then the detail on its own line.
QString lastErrorLines(const ErrorState& error)
{
    return QStringLiteral("Error: %1\n%2\n").arg(error.text, error.detail);
}

// An import run in steps, with something done to the disk in the middle.
int importWithMeanwhile(Disk& d, const Replacing& replacing, const std::function<void()>& meanwhile)
{
    // The target is named here in capitals, as the batch command would name it, and not worked out
    // from the CSV's name.
    CsvImport job(d.path("cards.CSV"), d.path("cards.LKP"));
    job.setReplacing(replacing);
    // A target that can't be opened gives 1 with `d.err` still empty, so a row that checks the
    // message tells this apart from a failure at the end.
    if (!job.openTarget())
        return 1;
    // Five records of the 40 the rows put in the CSV: enough to have begun, and far from done.
    // `meanwhile` then changes the disk while the new catalogue is still being written under a
    // temporary name.
    job.step(5);
    meanwhile();
    // The rest of the CSV is read after the disk changed. The job has to notice the change when it
    // comes to put its file under the target's name.
    while (job.running())
        job.step(kRecordsPerTick);
    if (job.failed()) {
        d.err = lastErrorLines(job.error());
        return 1;
    }
    return 0;
}

// The start of the window on "Example.lkp" of its own folder, with the
// backups in "backups" there.
int openInWindow(Disk& d, const std::function<void(Session&)>& prepare)
{
    // The session has a temporary folder of its own, not the row's. `prepare` must place its files
    // there, and for this reason the window rows leave their `files` step empty.
    Session s;
    // The backup folder is a setting of the whole process. It must be set before `start`, which
    // may make backups as it opens the catalogue, and cleared below, because the rows about a
    // missing backups folder count on none being set.
    setBackupFolder(s.path(QStringLiteral("backups")));
    prepare(s);
    s.start();
    // Read while the session still lives, as are the list and the messages.
    d.status = s.view.status;
    d.out = QStringList(lines(s)).join(QLatin1Char(','));
    setBackupFolder({});
    // Copy the session's folder out before it goes.
    for (const QString& name : filesIn(s.dir.path()))
        QFile::copy(s.dir.filePath(name), d.dir.filePath(name));
    // Made even when the window kept no backup, so that the rows can list the folder in either
    // case.
    QDir().mkpath(d.path("backups"));
    for (const QString& name : filesIn(s.path(QStringLiteral("backups"))))
        QFile::copy(s.path(QStringLiteral("backups/") + name), d.path("backups/") + name);
    // 1 when the window put up a message. A row expecting 0 therefore also says that what happened
    // was told in the status bar alone.
    return s.rt.messages().empty() ? 0 : 1;
}

// One row of the table. The three functions run in this order on the same `Disk`: `files` lays out
// the disk, `command` runs the program's code and returns its result, and `afterwards` checks what
// is left. What one step must hand to the next goes through the fields of `Disk`.
struct Case
{
    const char* name;
    std::function<void(Disk&)> files; // what is on the disk
    std::function<int(Disk&)> command;
    // What `command` must return: 0, `kBatchFailed` for the batch commands, or the 1 of the
    // helpers that return their own result.
    int status;
    std::function<void(Disk&)> afterwards; // the message and the files
};

// Found by GoogleTest when it prints a parameter; without it a failure would show the bytes of the
// struct instead of the row's name.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// A spreadsheet of `rows` cards, each with a long note, so that adding them
// takes room on the disk.
QByteArray sheetOf(int rows)
{
    // 2000 rows come to more than 600 KB of notes alone, while three rows are enough where only
    // the adding matters. The letter of the note changes with the row (row 1 has b, row 26 has a),
    // so neighbouring notes differ.
    QByteArray sheet = "Player,Team,Notes\r\n";
    for (int i = 1; i <= rows; ++i)
        sheet += "Sheet " + QByteArray::number(i) + ",Gulls," + QByteArray(300, char('a' + i % 26)) + "\r\n";
    return sheet;
}

// The sheet import onto a disk with `room` bytes left (-1: no limit), whose
// `failingSync`th sync fails too when it is not 0 (a file system that finds
// itself full only as it writes its cache out), and then, when
// `failingReadShare` is not 0, the read that far (in percent) into the reads
// such an import makes, as the change is rolled back: the import fails with
// `error`, and leaves the catalogue byte for byte as it was, with no journal
// beside it.
Case importOntoAFullDisk(const char* name, long long room, int failingSync = 0,
    const char* error = "database or disk is full (13)", int failingReadShare = 0)
{
    // The parameters are copied into the functions, which run long after this one has returned.
    // `error` is copied as a pointer, so it must be a string literal or something else that lives
    // as long as the table.
    return { name,
        [](Disk& d) {
            // 2000 cards are there before the import, so that it has to change pages of an
            // existing file and not just write new ones.
            makeCatalogue(d.path("cards.lkp"), named("Card", 2000));
            writeFile(d.path("sheet.csv"), sheetOf(2000));
            d.before = readFile(d.path("cards.lkp"));
        },
        [room, failingSync, failingReadShare](Disk& d) {
            // Puts the layer that can fail on top for this command only; the fixture has it off.
            // It goes again on return, so the checks read the files through the ordinary layer.
            const faults::ScopedLayer layer(true);
            // Kept as a function because it may be needed twice: the rehearsal uses up the room
            // and the counted syncs, and the real import must start with the same conditions from
            // zero.
            const auto plan = [&] {
                faults::reset();
                faults::limitFreeSpace(room);
                if (failingSync > 0)
                    faults::failAt(faults::Op::Sync, failingSync);
            };
            int failingRead = 0;
            // The read to fail must fall in the rollback, whose place among the reads isn't known
            // beforehand. So the same import is first run on copies, with the same room and the
            // same failing sync, and its reads are counted.
            if (failingReadShare > 0) {
                // How many reads the import makes, on a copy of the catalogue.
                Disk rehearsal;
                QFile::copy(d.path("cards.lkp"), rehearsal.path("cards.lkp"));
                QFile::copy(d.path("sheet.csv"), rehearsal.path("sheet.csv"));
                plan();
                importSheet(rehearsal, "sheet.csv", "cards.lkp");
                // Counted before `plan` resets the counters. With a share of 80, an import of 500
                // reads gets its 400th read failed. The division rounds down, and a result of 0
                // means that no read is made to fail.
                failingRead = faults::count(faults::Op::Read) * failingReadShare / 100;
            }
            plan();
            if (failingRead > 0)
                faults::failAt(faults::Op::Read, failingRead);
            const int status = importSheet(d, "sheet.csv", "cards.lkp");
            // Reset before returning, so that a fault still waiting can't strike in a later row.
            faults::reset();
            return status;
        },
        kBatchFailed,
        [error](Disk& d) {
            // The message must name the first failure, the full disk or the failed sync, also in
            // the rows where a read fails afterwards during the rollback. The 1034 in them is
            // SQLite's extended code for a failed sync: 10, its I/O error, plus 4 times 256.
            EXPECT_EQ(d.err,
                QStringLiteral("No card was added.\nError: %1 (%2)\n")
                    .arg(QLatin1String(error), d.path("cards.lkp")));
            EXPECT_TRUE(d.out.isEmpty()) << d.out.toStdString();
            // The bytes and the list of files are checked before the integrity check opens the
            // catalogue; opened first, a journal left behind could be rolled back and hide the
            // very thing looked for.
            EXPECT_TRUE(readFile(d.path("cards.lkp")) == d.before) << "the catalogue was left changed";
            EXPECT_EQ(filesIn(d.dir.path()), QStringList({ "cards.lkp", "sheet.csv" }));
            EXPECT_EQ(integrityOfFile(d.path("cards.lkp")), QStringLiteral("ok"));
        } };
}

// The second line of the error when a command that only reads finds a journal: it refuses, and
// leaves the recovery to the window, which keeps a backup first. %1 takes the whole path; the
// journal is given by its bare name.
const QString kJournalMessage
    = QStringLiteral("Can't read the catalogue %1: a write to it was interrupted, and its journal "
                     "cards.lkp-journal is beside it; "
                     "it will be recovered when the catalogue is opened in the Larkspur window");

// Rows for batch commands lay their files out in the `Disk` folder. Rows for the window do it
// inside their command, through `openInWindow`, and are named after the Example.lkp that the
// session opens. The table is made at start-up, before any folder exists, so paths are worked out
// inside the functions.
const Case kCases[] = {
    // ---- A journal of another catalogue beside it ----
    { "an export leaves a foreign journal alone", [](Disk& d) { restoredBesideAForeignJournal(d); },
        [](Disk& d) { return exportCsv(d, "cards.lkp"); }, kBatchFailed,
        [](Disk& d) {
            EXPECT_EQ(d.err,
                QStringLiteral("Error: Access Denied\n") + kJournalMessage.arg(d.path("cards.lkp")) + '\n');
            EXPECT_EQ(readFile(d.path("cards.lkp")) + readFile(d.path("cards.lkp-journal")), d.before)
                << "the journal was rolled back";
            // The list is complete, so it also says that no CSV and no temporary file was left by
            // the refused export.
            EXPECT_EQ(filesIn(d.dir.path()), QStringList({ "cards.lkp", "cards.lkp-journal" }));
        } },
    { "a report leaves a foreign journal alone", [](Disk& d) { restoredBesideAForeignJournal(d); },
        [](Disk& d) { return printReport(d, "cards.lkp"); }, kBatchFailed,
        [](Disk& d) {
            // Just the part about the journal is looked for; the report puts its own words and the
            // path before it.
            EXPECT_TRUE(d.err.contains(
                QStringLiteral("could not be opened.  Error: Access Denied (5): a write to it "
                               "was interrupted, and its journal cards.lkp-journal is beside")))
                << d.err.toStdString();
            EXPECT_EQ(readFile(d.path("cards.lkp")) + readFile(d.path("cards.lkp-journal")), d.before);
            EXPECT_EQ(filesIn(d.dir.path()), QStringList({ "cards.lkp", "cards.lkp-journal" }));
        } },
    { "the window's open keeps both in the backups before it rolls back", [](Disk&) {},
        [](Disk& d) {
            // This journal holds every page of the file it came from, so rolled
            // back into a copy it gives a whole catalogue, and it is rolled
            // back: what the window makes of it is not the point here.
            openInWindow(d, [&](Session& s) {
                // The copies are taken before the window starts, since its open changes the
                // catalogue and removes the journal. They have names of their own because
                // `openInWindow` later copies Example.lkp into the same folder, and `QFile::copy`
                // doesn't overwrite.
                restoreBesideAForeignJournal(s.path(QStringLiteral("Example.lkp")));
                QFile::copy(s.path(QStringLiteral("Example.lkp")), d.path("as restored.lkp"));
                QFile::copy(s.path(QStringLiteral("Example.lkp-journal")), d.path("as left.journal"));
            });
            // The result of `openInWindow` is dropped on purpose: the row is about the backups,
            // whatever the window says of the catalogue it got.
            return 0;
        },
        0,
        [](Disk& d) {
            const QStringList backups = QDir(d.path("backups")).entryList(QDir::Files);
            ASSERT_EQ(backups.size(), 2) << backups.join(' ').toStdString();
            const QString copy = d.path("backups/") + backups.filter(QStringLiteral(".lkp")).value(0);
            EXPECT_EQ(readFile(copy), readFile(d.path("as restored.lkp")));
            EXPECT_EQ(readFile(journalCopyOf(copy)), readFile(d.path("as left.journal")));
            // Qt's permission bits are one hexadecimal digit for each class of user, so 0x0077
            // takes the digits of the group and of others. Both must be empty: the backups can be
            // read by their owner only.
            for (const QString& backup : { copy, journalCopyOf(copy) })
                EXPECT_EQ(QFile(backup).permissions() & 0x0077, QFileDevice::Permissions()) << "private";
            EXPECT_TRUE(
                d.status.startsWith(QStringLiteral("Example.lkp was recovered from the journal an "
                                                   "interrupted write left beside it; the file and the "
                                                   "journal as they were are kept in ")))
                << d.status.toStdString();
            // Only the file's name is compared, because the status speaks of the session's folder
            // and the backup at hand is the copy in the row's folder.
            EXPECT_TRUE(d.status.endsWith(copy.mid(d.path("backups/").size()))) << d.status.toStdString();
            EXPECT_FALSE(QFile::exists(d.path("Example.lkp-journal")));
        } },

    // ---- A full disk ----
    importOntoAFullDisk("an import onto a disk with 64 KB left", 64 * 1024),
    importOntoAFullDisk("an import onto a disk with 700 KB left", 700 * 1024),
    importOntoAFullDisk("an import onto a disk with 1200 KB left", 1200 * 1024),
    importOntoAFullDisk("an import whose first sync fails", -1, 1, "disk I/O error (1034)"),
    importOntoAFullDisk("an import whose second sync fails", -1, 2, "disk I/O error (1034)"),
    importOntoAFullDisk("an import whose third sync fails", -1, 3, "disk I/O error (1034)"),
    importOntoAFullDisk("an import whose fourth sync fails", -1, 4, "disk I/O error (1034)"),
    importOntoAFullDisk("an import whose fifth sync fails", -1, 5, "disk I/O error (1034)"),
    importOntoAFullDisk("an import whose fifth sync fails and then a read as it rolls back", -1, 5,
        "disk I/O error (1034)", 80),
    importOntoAFullDisk("an import whose third sync fails and then a read as it rolls back", -1, 3,
        "disk I/O error (1034)", 80),

    // ---- Another catalogue's write-ahead log beside a catalogue not in WAL mode ----
    { "the window's open moves another catalogue's log into the backups", [](Disk&) {},
        [](Disk& d) {
            // The row expects 0, so the stray log must not stop the open or bring up a message.
            return openInWindow(d, [&](Session& s) {
                makeCatalogue(s.path(QStringLiteral("Example.lkp")), named("Card", 300));
                anotherCataloguesLogBeside(s.path(QStringLiteral("Example.lkp")));
                // Taken after the log is placed and before the window starts; taken later, the log
                // would already have been moved.
                keepAsPlaced(d, s.dir.path(), { "Example.lkp", "Example.lkp-wal", "Example.lkp-shm" });
            });
        },
        0,
        [](Disk& d) {
            // The log holds the pages of 300 cards labelled 'Logged' from another catalogue;
            // replayed, it would change both what the list shows and the file's bytes.
            EXPECT_EQ(d.out, cardLines("Card", 300)) << "the log was replayed into the catalogue";
            EXPECT_TRUE(readFile(d.path("Example.lkp")) == d.placed["Example.lkp"]);
            EXPECT_FALSE(QFile::exists(d.path("Example.lkp-wal")));
            EXPECT_FALSE(QFile::exists(d.path("Example.lkp-shm")));
            const QStringList wal = backupsEndingIn(d, "_stray.lkp-wal");
            const QStringList shm = backupsEndingIn(d, "_stray.lkp-shm");
            ASSERT_EQ(wal.size(), 1);
            ASSERT_EQ(shm.size(), 1);
            EXPECT_TRUE(readFile(wal[0]) == d.placed["Example.lkp-wal"]);
            EXPECT_TRUE(readFile(shm[0]) == d.placed["Example.lkp-shm"]);
            EXPECT_EQ(QFile(wal[0]).permissions() & 0x0077, QFileDevice::Permissions()) << "private";
            // The log and its index and nothing more: the catalogue itself isn't changed by this
            // open, so no copy of it is made.
            EXPECT_EQ(QDir(d.path("backups")).entryList(QDir::Files).size(), 2) << "no other backup";
            // The path in the message can't be known beforehand, so it is cut out of the status
            // itself (the part after the last " to ", less the final full stop) and put into the
            // expected text. This checks the wording only; the next check compares the name in
            // that path with the file found in the backups.
            EXPECT_EQ(d.status,
                QStringLiteral("The write-ahead log Example.lkp-wal beside Example.lkp was not its own, as "
                               "Example.lkp is not in WAL mode: Example.lkp was opened as it is, and the "
                               "log was moved, with its index, to %1.")
                    .arg(d.status.section(QStringLiteral(" to "), -1).chopped(1)));
            EXPECT_EQ(QFileInfo(d.status.section(QStringLiteral(" to "), -1).chopped(1)).fileName(),
                QFileInfo(wal[0]).fileName());
        } },
    { "the sheet import moves another catalogue's log aside and adds its cards",
        [](Disk& d) {
            makeCatalogue(d.path("cards.lkp"), named("Card", 300));
            anotherCataloguesLogBeside(d.path("cards.lkp"));
            writeFile(d.path("sheet.csv"), sheetOf(3));
            // The catalogue is not kept for comparison here, as the import is meant to change it;
            // the log and its index must arrive in the backups unchanged.
            keepAsPlaced(d, d.dir.path(), { "cards.lkp-wal", "cards.lkp-shm" });
        },
        [](Disk& d) {
            // Set around the command alone. The checks afterwards use the path and not the
            // setting, and the next row must find none set.
            setBackupFolder(d.path("backups"));
            const int status = importSheet(d, "sheet.csv", "cards.lkp");
            setBackupFolder({});
            return status;
        },
        0,
        [](Disk& d) {
            const QStringList wal = backupsEndingIn(d, "_stray.lkp-wal");
            ASSERT_EQ(wal.size(), 1);
            EXPECT_TRUE(readFile(wal[0]) == d.placed["cards.lkp-wal"]);
            EXPECT_TRUE(readFile(backupsEndingIn(d, "_stray.lkp-shm").value(0)) == d.placed["cards.lkp-shm"]);
            // The note about the log comes on the ordinary output, before the count of cards, and
            // the command still succeeds.
            EXPECT_EQ(d.out,
                QStringLiteral("The write-ahead log cards.lkp-wal beside cards.lkp was not its own, as "
                               "cards.lkp is not in WAL mode: cards.lkp was opened as it is, and the log "
                               "was moved, with its index, to %1.\n3 cards were added to cards.lkp.\n")
                    .arg(wal[0]));
            EXPECT_TRUE(d.err.isEmpty()) << d.err.toStdString();
            const QMap<QString, int> live = liveCardNames(rowsOfFile(d.path("cards.lkp")));
            // The 300 cards that were there and the 3 from the sheet. Had the log been taken for
            // the catalogue's own, the names of the other catalogue would be here in place of Card
            // 300.
            EXPECT_EQ(live.size(), 303);
            EXPECT_EQ(live.value(QStringLiteral("Card 300")), 1);
            EXPECT_EQ(integrityOfFile(d.path("cards.lkp")), QStringLiteral("ok"));
            // `filesIn` names files and not folders, so the backups folder made here isn't in the
            // list.
            EXPECT_EQ(filesIn(d.dir.path()), QStringList({ "cards.lkp", "sheet.csv" }));
        } },
    { "an export refuses a catalogue beside another catalogue's log and leaves every file",
        [](Disk& d) {
            makeCatalogue(d.path("cards.lkp"), named("Card", 300));
            anotherCataloguesLogBeside(d.path("cards.lkp"));
            keepAsPlaced(d, d.dir.path(), { "cards.lkp", "cards.lkp-wal", "cards.lkp-shm" });
        },
        [](Disk& d) { return exportCsv(d, "cards.lkp"); }, kBatchFailed,
        [](Disk& d) {
            // A command that only reads moves nothing: it fails, says what the window would do,
            // and leaves all three files to it.
            EXPECT_EQ(d.err,
                QStringLiteral("Error: Access Denied\nCan't read the catalogue %1: the write-ahead log "
                               "cards.lkp-wal beside it is not its own, as the catalogue is not in WAL "
                               "mode; it will be moved to the backups folder when the catalogue is opened "
                               "in the Larkspur window\n")
                    .arg(d.path("cards.lkp")));
            expectAsPlaced(d);
            EXPECT_EQ(filesIn(d.dir.path()), QStringList({ "cards.lkp", "cards.lkp-shm", "cards.lkp-wal" }));
        } },
    { "a report refuses it too",
        [](Disk& d) {
            makeCatalogue(d.path("cards.lkp"), named("Card", 300));
            anotherCataloguesLogBeside(d.path("cards.lkp"));
            keepAsPlaced(d, d.dir.path(), { "cards.lkp", "cards.lkp-wal", "cards.lkp-shm" });
        },
        [](Disk& d) { return printReport(d, "cards.lkp"); }, kBatchFailed,
        [](Disk& d) {
            EXPECT_TRUE(d.err.contains(QStringLiteral("Access Denied (5): the write-ahead log cards.lkp-wal "
                                                      "beside it is not its own")))
                << d.err.toStdString();
            expectAsPlaced(d);
            EXPECT_EQ(filesIn(d.dir.path()), QStringList({ "cards.lkp", "cards.lkp-shm", "cards.lkp-wal" }));
        } },
    { "with no backups folder an open for writing refuses it and leaves every file",
        [](Disk& d) {
            makeCatalogue(d.path("cards.lkp"), named("Card", 300));
            anotherCataloguesLogBeside(d.path("cards.lkp"));
            keepAsPlaced(d, d.dir.path(), { "cards.lkp", "cards.lkp-wal", "cards.lkp-shm" });
        },
        [](Disk& d) { return openForWriting(d, "cards.lkp"); }, 1,
        [](Disk& d) {
            // Being unable to put the log away is a reason to refuse: the catalogue is not opened
            // beside it, and the log is not deleted to make room for the open.
            EXPECT_EQ(d.err,
                QStringLiteral("Access Denied (5): the write-ahead log cards.lkp-wal beside it is not its "
                               "own, as the catalogue is not in WAL mode, and it could not be moved to the "
                               "backups folder: no backup folder is set"));
            expectAsPlaced(d);
            EXPECT_EQ(filesIn(d.dir.path()), QStringList({ "cards.lkp", "cards.lkp-shm", "cards.lkp-wal" }));
        } },
    { "a backups folder that cannot be made refuses the open and leaves every file",
        [](Disk& d) {
            makeCatalogue(d.path("cards.lkp"), named("Card", 300));
            anotherCataloguesLogBeside(d.path("cards.lkp"));
            // A plain file in the place of the parent folder makes the folder impossible to create
            // for any user, including root, whom permissions would not stop.
            writeFile(d.path("not a folder"), "a file where the backups folder would go");
            keepAsPlaced(d, d.dir.path(), { "cards.lkp", "cards.lkp-wal", "cards.lkp-shm" });
        },
        [](Disk& d) {
            setBackupFolder(d.path("not a folder/backups"));
            const int status = openForWriting(d, "cards.lkp");
            setBackupFolder({});
            return status;
        },
        1,
        [](Disk& d) {
            EXPECT_EQ(d.err,
                QStringLiteral("Access Denied (5): the write-ahead log cards.lkp-wal beside it is not its "
                               "own, as the catalogue is not in WAL mode, and it could not be moved to the "
                               "backups folder: the folder %1 could not be made")
                    .arg(d.path("not a folder/backups")));
            expectAsPlaced(d);
            EXPECT_EQ(filesIn(d.dir.path()),
                QStringList({ "cards.lkp", "cards.lkp-shm", "cards.lkp-wal", "not a folder" }));
        } },
    { "a catalogue in WAL mode is recovered from its own log after a backup of both", [](Disk&) {},
        [](Disk& d) {
            return openInWindow(d, [&](Session& s) {
                catalogueWithItsOwnLog(s.path(QStringLiteral("Example.lkp")));
                // Only two files to keep: `catalogueWithItsOwnLog` places no index.
                keepAsPlaced(d, s.dir.path(), { "Example.lkp", "Example.lkp-wal" });
            });
        },
        0,
        [](Disk& d) {
            // The log is gone by now (see below), so a card found here must have been carried into
            // the file itself.
            EXPECT_EQ(
                liveCardNames(rowsOfFile(d.path("Example.lkp"))).value(QStringLiteral("Only in the log")), 1);
            // Bytes 18 and 19 of an SQLite file hold its write and read versions: 2 stands for WAL
            // mode, 1 for the rollback journal. The window leaves the file at 1.
            EXPECT_EQ(int(readFile(d.path("Example.lkp"))[18]), 1) << "still in WAL mode";
            EXPECT_FALSE(QFile::exists(d.path("Example.lkp-wal")));
            const QStringList copies = backupsEndingIn(d, ".lkp");
            ASSERT_EQ(copies.size(), 1);
            // The backup must be the pair from before the recovery: a file without the card, and
            // the log that holds it.
            EXPECT_TRUE(readFile(copies[0]) == d.placed["Example.lkp"]);
            EXPECT_TRUE(readFile(walCopyOf(copies[0])) == d.placed["Example.lkp-wal"]);
            EXPECT_TRUE(d.status.startsWith(QStringLiteral("Example.lkp was recovered from its write-ahead "
                                                           "log Example.lkp-wal; the file and the log as "
                                                           "they were are kept in ")))
                << d.status.toStdString();
            EXPECT_TRUE(d.status.endsWith(QFileInfo(copies[0]).fileName() + QLatin1Char('.')))
                << d.status.toStdString();
        } },

    // ---- A journal beside a catalogue ----
    { "the window's open moves a journal that is not the catalogue's own into the backups", [](Disk&) {},
        [](Disk& d) {
            return openInWindow(d, [&](Session& s) {
                foreignJournalBeside(s.path(QStringLiteral("Example.lkp")));
                keepAsPlaced(d, s.dir.path(), { "Example.lkp", "Example.lkp-journal" });
            });
        },
        0,
        [](Disk& d) {
            EXPECT_EQ(d.out, cardLines("Card", 300));
            // The trial rollback is made on a copy, so the catalogue must not have changed by a
            // single byte.
            EXPECT_TRUE(readFile(d.path("Example.lkp")) == d.placed["Example.lkp"]) << "rolled back";
            EXPECT_FALSE(QFile::exists(d.path("Example.lkp-journal")));
            const QStringList journal = backupsEndingIn(d, "_stray.lkp-journal");
            ASSERT_EQ(journal.size(), 1);
            EXPECT_TRUE(readFile(journal[0]) == d.placed["Example.lkp-journal"]);
            // Just the journal was moved. The catalogue stays as it was, so there is no copy of
            // it, unlike in the row where its own journal is rolled back.
            EXPECT_EQ(QDir(d.path("backups")).entryList(QDir::Files).size(), 1) << "no other backup";
            EXPECT_TRUE(d.status.startsWith(
                QStringLiteral("The journal Example.lkp-journal beside Example.lkp was not its own: rolled "
                               "back into a copy, it gave a damaged catalogue. Example.lkp was left as it "
                               "was, and the journal was moved to ")))
                << d.status.toStdString();
            EXPECT_TRUE(d.status.endsWith(QFileInfo(journal[0]).fileName() + QLatin1Char('.')));
            // The copy has a name starting with a dot, so the listing needs `QDir::Hidden` to see
            // it. `openInWindow` brings dot files over as well, as `filesIn` lists them, so one
            // left in the session's folder would show here.
            EXPECT_FALSE(QDir(QFileInfo(d.path("Example.lkp")).path())
                             .entryList({ QStringLiteral(".Example.lkp.*") }, QDir::Files | QDir::Hidden)
                             .size())
                << "the copy it was tried on stayed";
        } },
    { "the sheet import moves it aside and adds its cards",
        [](Disk& d) {
            foreignJournalBeside(d.path("cards.lkp"));
            writeFile(d.path("sheet.csv"), sheetOf(3));
            // Only the journal is kept, because the import adds cards to the catalogue.
            keepAsPlaced(d, d.dir.path(), { "cards.lkp-journal" });
        },
        [](Disk& d) {
            setBackupFolder(d.path("backups"));
            const int status = importSheet(d, "sheet.csv", "cards.lkp");
            setBackupFolder({});
            return status;
        },
        0,
        [](Disk& d) {
            const QStringList journal = backupsEndingIn(d, "_stray.lkp-journal");
            ASSERT_EQ(journal.size(), 1);
            EXPECT_TRUE(readFile(journal[0]) == d.placed["cards.lkp-journal"]);
            EXPECT_EQ(d.out,
                QStringLiteral("The journal cards.lkp-journal beside cards.lkp was not its own: rolled "
                               "back into a copy, it gave a damaged catalogue. cards.lkp was left as it "
                               "was, and the journal was moved to %1.\n3 cards were added to cards.lkp.\n")
                    .arg(journal[0]));
            // 300 and 3 again: the journal was put aside before the cards were added, so neither
            // set was lost.
            EXPECT_EQ(liveCardNames(rowsOfFile(d.path("cards.lkp"))).size(), 303);
            EXPECT_EQ(integrityOfFile(d.path("cards.lkp")), QStringLiteral("ok"));
            EXPECT_EQ(filesIn(d.dir.path()), QStringList({ "cards.lkp", "sheet.csv" }));
        } },
    { "with no backups folder an open for writing refuses a journal not its own and leaves every file",
        [](Disk& d) {
            foreignJournalBeside(d.path("cards.lkp"));
            keepAsPlaced(d, d.dir.path(), { "cards.lkp", "cards.lkp-journal" });
        },
        [](Disk& d) { return openForWriting(d, "cards.lkp"); }, 1,
        [](Disk& d) {
            // The message gives the reason for the judgement too: the trial is made even when
            // there is no folder to move the journal to.
            EXPECT_EQ(d.err,
                QStringLiteral("Access Denied (5): the journal cards.lkp-journal beside it is not its own "
                               "(rolled back into a copy, it gave a damaged catalogue), and it could not "
                               "be moved to the backups folder: no backup folder is set"));
            expectAsPlaced(d);
            EXPECT_EQ(filesIn(d.dir.path()), QStringList({ "cards.lkp", "cards.lkp-journal" }));
        } },
    { "the window's open rolls the catalogue's own journal back after a backup of both", [](Disk&) {},
        [](Disk& d) {
            return openInWindow(d, [&](Session& s) {
                // Two states are kept: `before` is the catalogue ahead of the crashed write, which
                // the open must bring back, and `placed` is the half-written pair, which must be
                // found in the backups.
                d.before
                    = crashedInTheMiddleOfAWrite(s.path(QStringLiteral("Example.lkp")), named("Old", 60));
                keepAsPlaced(d, s.dir.path(), { "Example.lkp", "Example.lkp-journal" });
            });
        },
        0,
        [](Disk& d) {
            EXPECT_EQ(d.out, cardLines("Old", 60));
            // Equal to the original bytes and not to the half-written file: each page the crashed
            // write had touched was put back.
            EXPECT_TRUE(readFile(d.path("Example.lkp")) == d.before) << "not as before the crashed write";
            EXPECT_FALSE(QFile::exists(d.path("Example.lkp-journal")));
            const QStringList copies = backupsEndingIn(d, ".lkp");
            ASSERT_EQ(copies.size(), 1);
            EXPECT_TRUE(readFile(copies[0]) == d.placed["Example.lkp"]);
            EXPECT_TRUE(readFile(journalCopyOf(copies[0])) == d.placed["Example.lkp-journal"]);
            EXPECT_TRUE(d.status.startsWith(QStringLiteral("Example.lkp was recovered from the journal")))
                << d.status.toStdString();
        } },

    // ---- A target that comes there while an import runs ----
    { "an import without --replace leaves a catalogue that came meanwhile",
        [](Disk& d) { writeFile(d.path("cards.CSV"), csvOf(named("Imported", 40))); },
        [](Disk& d) {
            // `Replacing::nothing()` is the import without --replace. There is no target when the
            // job starts, so only a check at the end can find the one that came.
            return importWithMeanwhile(
                d, Replacing::nothing(), [&] { makeCatalogue(d.path("cards.LKP"), named("Theirs", 2)); });
        },
        1,
        [](Disk& d) {
            EXPECT_EQ(d.err,
                QStringLiteral("Error: Access Denied\nCan't write the catalogue %1: a file of that name came "
                               "there while "
                               "it was written, and is left as it is\n")
                    .arg(d.path("cards.LKP")));
            // The map is in order of names, so its first key tells whose cards the file holds:
            // Theirs 01, not Imported 01.
            EXPECT_EQ(liveCardNames(rowsOfFile(d.path("cards.LKP"))).firstKey(), QStringLiteral("Theirs 01"));
            // The import's own temporary file must be gone after the refusal.
            EXPECT_EQ(filesIn(d.dir.path()), QStringList({ "cards.CSV", "cards.LKP" }));
        } },
    { "an import with --replace replaces it",
        [](Disk& d) { writeFile(d.path("cards.CSV"), csvOf(named("Imported", 40))); },
        [](Disk& d) {
            return importWithMeanwhile(
                d, Replacing::anything(), [&] { makeCatalogue(d.path("cards.LKP"), named("Theirs", 2)); });
        },
        0,
        [](Disk& d) {
            // The 40 cards of the CSV and nothing of the other catalogue: the file is replaced,
            // not added to.
            EXPECT_EQ(rowsOfFile(d.path("cards.LKP")).size(), 40u);
            EXPECT_EQ(filesIn(d.dir.path()), QStringList({ "cards.CSV", "cards.LKP" }));
        } },
    { "the window's import replaces only the catalogue the collector agreed to",
        [](Disk& d) {
            writeFile(d.path("cards.CSV"), csvOf(named("Imported", 40)));
            makeCatalogue(d.path("cards.LKP"), named("Agreed", 2));
        },
        [](Disk& d) {
            // Taken before the import starts, as it is when the collector is asked; it stands for
            // this very file and not for whatever has its name later.
            const FileState agreed = FileState::of(d.path("cards.LKP"));
            return importWithMeanwhile(d, Replacing::only(agreed), [&] {
                // Removed and made anew, so the name is the same but the file is another one. An
                // import that looked at the name alone would overwrite it.
                QFile::remove(d.path("cards.LKP"));
                makeCatalogue(d.path("cards.LKP"), named("Theirs", 3));
            });
        },
        1,
        [](Disk& d) {
            EXPECT_TRUE(d.err.contains(QStringLiteral("came there while it was written")))
                << d.err.toStdString();
            // A catalogue from `makeCatalogue` has one row more than the cards it was given, so 4
            // rows are the three of Theirs. Agreed would give 3 and the import 40.
            EXPECT_EQ(rowsOfFile(d.path("cards.LKP")).size(), 4u);
            EXPECT_EQ(filesIn(d.dir.path()), QStringList({ "cards.CSV", "cards.LKP" }));
        } },
    { "the window's import replaces the agreed catalogue",
        [](Disk& d) {
            writeFile(d.path("cards.CSV"), csvOf(named("Imported", 40)));
            makeCatalogue(d.path("cards.LKP"), named("Agreed", 2));
        },
        [](Disk& d) {
            // Nothing happens in the middle, so the file at the end is still the one agreed to,
            // and it may be replaced.
            return importWithMeanwhile(d, Replacing::only(FileState::of(d.path("cards.LKP"))), [] {});
        },
        0, [](Disk& d) { EXPECT_EQ(rowsOfFile(d.path("cards.LKP")).size(), 40u); } },
    { "two imports of one CSV: the second fails",
        [](Disk& d) { writeFile(d.path("cards.CSV"), csvOf(named("Imported", 40))); },
        [](Disk& d) {
            // A whole second import runs inside the first and finishes before it. It finds no
            // cards.LKP, writes one and succeeds; the first then meets that file at its end and
            // fails. Its message takes the place in `d.err` of anything the inner one printed.
            return importWithMeanwhile(d, Replacing::nothing(),
                [&] { EXPECT_EQ(importCsv(d, "cards.CSV"), 0) << d.err.toStdString(); });
        },
        1,
        [](Disk& d) {
            EXPECT_EQ(rowsOfFile(d.path("cards.LKP")).size(), 40u);
            // Neither import leaves a temporary file, though one was started and ended while the
            // other had its own open.
            EXPECT_EQ(filesIn(d.dir.path()), QStringList({ "cards.CSV", "cards.LKP" }));
        } },
    { "an export without --replace leaves a CSV that came meanwhile",
        [](Disk& d) { makeCatalogue(d.path("cards.lkp"), named("Card", 40)); },
        [](Disk& d) {
            CsvExport job(d.path("cards.lkp"), d.path("cards.CSV"));
            if (!job.openTarget())
                return 1;
            // Three of the 40 cards, so the export is under way when the other CSV appears.
            job.step(3);
            writeFile(d.path("cards.CSV"), "theirs\r\n");
            while (job.running())
                job.step(kRecordsPerTick);
            // Written down whether the job failed or not; the result alone decides.
            d.err = lastErrorLines(job.error());
            return job.failed() ? 1 : 0;
        },
        1,
        [](Disk& d) {
            EXPECT_EQ(readFile(d.path("cards.CSV")), "theirs\r\n");
            EXPECT_EQ(filesIn(d.dir.path()), QStringList({ "cards.CSV", "cards.lkp" }));
        } },

    // ---- Leftovers of a killed conversion ----
    { "an import removes what killed ones left, not what another is writing",
        [](Disk& d) {
            writeFile(d.path("cards.CSV"), csvOf(named("Imported", 3)));
            // A temporary file is named after its target: a dot, cards.LKP, a dot and six letters
            // or digits. This one and its journal have no process behind them.
            writeFile(d.path(".cards.LKP.Ab12Cd"), QByteArray(8192, 'x'));
            writeFile(d.path(".cards.LKP.Ab12Cd-journal"), QByteArray(512, 'j'));
            writeFile(d.path(".cards.LKP.zz99ZZ-journal"), QByteArray(512, 'j')); // its file is gone
            writeFile(d.path(".cards.LKP.Busy00"), QByteArray(4096, 'b'));
            // Seven characters after the last dot and not six, so it isn't a name the program
            // makes and must be left alone.
            writeFile(d.path(".cards.LKP.notours"), "not a name the program gives");
        },
        [](Disk& d) {
            // Another process writes .cards.LKP.Busy00: its lock is taken.
            const int busy = ::open(QFile::encodeName(d.path(".cards.LKP.Busy00")).constData(), O_RDWR);
            ::flock(busy, LOCK_EX);
            // A lock from `flock` belongs to the opening of the file and not to the process. The
            // import opens the file again itself, so it is refused the lock just as it would be by
            // another process. `busy` is closed only after the import, as closing gives the lock
            // up.
            const int status = importCsv(d, "cards.CSV");
            ::close(busy);
            return status;
        },
        0,
        [](Disk& d) {
            // What stays is the locked file and the name the program doesn't give. The journal
            // without a file is gone too, though it had nothing that could be locked.
            EXPECT_EQ(filesIn(d.dir.path()),
                QStringList({ ".cards.LKP.Busy00", ".cards.LKP.notours", "cards.CSV", "cards.LKP" }));
        } },
    { "the window's open of a catalogue removes what killed imports left", [](Disk&) {},
        [](Disk& d) {
            return openInWindow(d, [](Session& s) {
                makeCatalogue(s.path(QStringLiteral("Example.lkp")), named("Card", 2));
                writeFile(s.path(QStringLiteral(".Example.lkp.Q1w2E3")), QByteArray(8192, 'x'));
                writeFile(s.path(QStringLiteral(".Example.lkp.Q1w2E3-journal")), QByteArray(512, 'j'));
            });
        },
        0,
        [](Disk& d) {
            // Looked for in the row's folder, into which every file still in the session's folder
            // was copied after the open.
            EXPECT_FALSE(QFile::exists(d.path(".Example.lkp.Q1w2E3")));
            EXPECT_FALSE(QFile::exists(d.path(".Example.lkp.Q1w2E3-journal")));
            EXPECT_EQ(d.out, QStringLiteral("Card 01 (),Card 02 ()"));
        } },

    // ---- WAL and a collector's own index ----
    { "a catalogue in WAL mode exports as it is, with what its log holds",
        [](Disk& d) {
            makeCatalogue(d.path("cards.lkp"), named("Card", 3));
            // The helper closes its connection again, so the file is marked as WAL but has no log
            // yet; the log comes from the tool below.
            sql(d.path("cards.lkp"), "PRAGMA journal_mode=WAL;");
        },
        [](Disk& d) {
            // A tool holds the file open with a card still in the log.
            sqlite3* tool = nullptr;
            // The tool stays open across the export. Closed earlier, it would write the card into
            // the file, and the row would no longer show that the export reads the log.
            sqlite3_open(QFile::encodeName(d.path("cards.lkp")).constData(), &tool);
            sqlite3_exec(tool,
                "PRAGMA wal_autocheckpoint=0; INSERT INTO cards (title) VALUES ('Only in the log');", nullptr,
                nullptr, nullptr);
            const int status = exportCsv(d, "cards.lkp");
            sqlite3_close(tool);
            return status;
        },
        0,
        [](Disk& d) {
            EXPECT_TRUE(readFile(d.path("cards.CSV")).contains("\"Only in the log\"")) << d.err.toStdString();
            // One line more than the same catalogue gives without the log, where three cards make
            // 4.
            EXPECT_EQ(readFile(d.path("cards.CSV")).count("\r\n"), 5);
        } },
    { "a catalogue in WAL mode opens in the window and goes back to the rollback journal", [](Disk&) {},
        [](Disk& d) {
            return openInWindow(d, [](Session& s) {
                makeCatalogue(s.path(QStringLiteral("Example.lkp")), named("Card", 3));
                // Changed with a connection that is closed again before the window starts, so the
                // window finds the mark in the header and no log to recover.
                sql(s.path(QStringLiteral("Example.lkp")), "PRAGMA journal_mode=WAL;");
            });
        },
        0,
        [](Disk& d) {
            EXPECT_EQ(d.out, QStringLiteral("Card 01 (),Card 02 (),Card 03 ()"));
            const QByteArray header = readFile(d.path("Example.lkp")).left(20);
            // WAL mode would have 2 in both bytes; the open must set the two back to 1.
            EXPECT_EQ(int(header[18]), 1) << "still in WAL mode";
            EXPECT_EQ(int(header[19]), 1);
        } },
    { "an index a collector added is left alone", [](Disk&) {},
        [](Disk& d) {
            return openInWindow(d, [](Session& s) {
                makeCatalogue(s.path(QStringLiteral("Example.lkp")), named("Card", 3));
                sql(s.path(QStringLiteral("Example.lkp")), "CREATE INDEX my_teams ON cards (label, title);");
            });
        },
        0,
        [](Disk& d) {
            EXPECT_EQ(d.out, QStringLiteral("Card 01 (),Card 02 (),Card 03 ()"));
            sqlite3* db = nullptr;
            sqlite3_open(QFile::encodeName(d.path("Example.lkp")).constData(), &db);
            sqlite3_stmt* st = nullptr;
            // Asks the file's own schema, as the list of cards would look the same without the
            // index. The count is 1 if the index was kept and 0 if the open dropped it.
            sqlite3_prepare_v2(
                db, "SELECT count(*) FROM sqlite_schema WHERE name = 'my_teams'", -1, &st, nullptr);
            ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
            EXPECT_EQ(sqlite3_column_int(st, 0), 1);
            sqlite3_finalize(st);
            sqlite3_close(db);
        } },
    { "an index a collector added exports and imports",
        [](Disk& d) {
            makeCatalogue(d.path("cards.lkp"), named("Card", 3));
            sql(d.path("cards.lkp"), "CREATE INDEX my_teams ON cards (label);");
        },
        [](Disk& d) { return exportCsv(d, "cards.lkp"); }, 0,
        [](Disk& d) { EXPECT_EQ(readFile(d.path("cards.CSV")).count("\r\n"), 4); } },
    { "a trigger is still refused",
        [](Disk& d) {
            makeCatalogue(d.path("cards.lkp"), named("Card", 3));
            // An index changes nothing in the rows, but this trigger would empty the table at the
            // first card added, so a file that carries one isn't accepted.
            sql(d.path("cards.lkp"), "CREATE TRIGGER t AFTER INSERT ON cards BEGIN DELETE FROM cards; END;");
        },
        [](Disk& d) { return exportCsv(d, "cards.lkp"); }, kBatchFailed,
        [](Disk& d) {
            // One line only: this error has no detail to print after it.
            EXPECT_EQ(d.err, QStringLiteral("Error: Invalid Record Declaration\n"));
            EXPECT_FALSE(QFile::exists(d.path("cards.CSV")));
        } },

    // ---- The catalogue open in a window ----
    { "the catalogue open in a window exports and prints",
        [](Disk& d) { makeCatalogue(d.path("cards.lkp"), named("Card", 3)); },
        [](Disk& d) {
            // Stays open through both commands, as a window would. They must be able to read
            // beside it.
            CatalogueFile window(d.path("cards.lkp"));
            EXPECT_TRUE(window.open());
            const int exported = exportCsv(d, "cards.lkp");
            const int printed = printReport(d, "cards.lkp");
            // Adding a card afterwards shows that neither command left a lock on the catalogue or
            // changed it under the window.
            window.record = card(QStringLiteral("Still writable"));
            EXPECT_TRUE(window.add());
            // Added together, so the 0 that the row expects needs both to have succeeded.
            return exported + printed;
        },
        0,
        [](Disk& d) {
            EXPECT_TRUE(d.err.isEmpty()) << d.err.toStdString();
            EXPECT_EQ(readFile(d.path("cards.CSV")).count("\r\n"), 4);
            EXPECT_TRUE(QFile::exists(d.path("cards.pdf")));
            // Three cards, the extra row of `makeCatalogue`, and the one added through the window.
            EXPECT_EQ(rowsOfFile(d.path("cards.lkp")).size(), 5u);
        } },
    { "a read-only catalogue exports and prints",
        [](Disk& d) {
            makeCatalogue(d.path("cards.lkp"), named("Card", 3));
            // These bits don't hold root back, so under root the row shows little;
            // `AnotherUsersCatalogue` covers that case with a program run as another user.
            QFile::setPermissions(
                d.path("cards.lkp"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        },
        [](Disk& d) { return exportCsv(d, "cards.lkp") + printReport(d, "cards.lkp"); }, 0,
        [](Disk& d) {
            EXPECT_EQ(readFile(d.path("cards.CSV")).count("\r\n"), 4);
            EXPECT_TRUE(QFile::exists(d.path("cards.pdf")));
        } },
};

// Takes the fault layer off for the length of a row, so the program meets real files and real
// locks. The rows that need failures put it on again for their command alone.
class FilesOnDisk : public ::testing::TestWithParam<Case>
{
protected:
    faults::ScopedLayer programsOwnLayer { false };
};

TEST_P(FilesOnDisk, GiveTheResultTheMessageAndTheFiles)
{
    const Case& c = GetParam();
    Disk d;
    ASSERT_TRUE(d.dir.isValid());
    // The helpers use ASSERT, which leaves just the helper it is in. If laying out the files
    // fails, the failure is noted but the command still runs, so the first message of a failed row
    // is the one to read.
    c.files(d);
    EXPECT_EQ(c.command(d), c.status) << d.err.toStdString() << d.status.toStdString();
    c.afterwards(d);
}

// GoogleTest takes only letters, digits and underscores in a test's name, so the sentence is
// turned into such a name. Two rows must not come out the same, or the suite won't start.
INSTANTIATE_TEST_SUITE_P(Table, FilesOnDisk, ::testing::ValuesIn(kCases),
    [](const auto& info) { return test::caseName(info.param.name); });

} // namespace

namespace {

// ---- Modes and group ----

struct ModeCase
{
    const char* name;
    // Set for the whole process by the fixture, so it also holds for the files the test itself
    // makes.
    mode_t umask;
    bool replacing; // an old file of mode 0664 in another group is there
    mode_t expected; // the new file's mode
};

void PrintTo(const ModeCase& c, std::ostream* out)
{
    *out << c.name;
}

// The umask belongs to the process and not to the test, so the old one is kept and put back;
// otherwise later tests would make their files under the umask of the last case. `TearDown` runs
// after a failed ASSERT too.
class FileModes : public ::testing::TestWithParam<ModeCase>
{
protected:
    void SetUp() override { m_umask = ::umask(GetParam().umask); }
    void TearDown() override { ::umask(m_umask); }
    faults::ScopedLayer programsOwnLayer { false };

private:
    mode_t m_umask = 022;
};

// A group that is not the process's own, for the replaced file; -1 when none.
gid_t anotherGroup()
{
    // Tries common system groups until one exists and isn't the process's own: a file in the
    // process's own group couldn't show whether the group was kept. The -1 for none must not reach
    // `chown`, which reads it as "leave the group alone" and would succeed.
    for (const char* name : { "users", "staff", "nogroup", "daemon" }) {
        if (const group* g = ::getgrnam(name); g && g->gr_gid != ::getegid())
            return g->gr_gid;
    }
    return static_cast<gid_t>(-1);
}

// Writes a file in four ways (export, import, save as, new catalogue) under one umask and looks at
// its mode and group. A new file gets 0666 less the umask. One that replaces another must take
// over the old file's mode and group, though it is a different file on the disk.
TEST_P(FileModes, NewFilesFollowTheUmaskReplacedOnesKeepModeAndGroup)
{
    const ModeCase& c = GetParam();
    QTemporaryDir dir;
    const auto at = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    makeCatalogue(at("cards.lkp"), named("Card", 3));
    writeFile(at("cards.CSV"), csvOf(named("Card", 3)));
    makeCatalogue(at("source.lkp"), named("Card", 3));
    const gid_t group = anotherGroup();
    // Whether this process may give a file that group (root may, a member may).
    bool groupSettable = false;

    struct Target
    {
        const char* file;
        std::function<bool()> write;
    };
    const Target targets[] = {
        { "exported.CSV",
            [&] {
                // `Replacing::anything()` is set in the cases without an old file too, where it
                // changes nothing.
                CsvExport job(at("cards.lkp"), at("exported.CSV"));
                job.setReplacing(Replacing::anything());
                if (!job.openTarget())
                    return false;
                while (job.running())
                    job.step(kRecordsPerTick);
                return job.done();
            } },
        { "cards.LKP",
            [&] {
                CsvImport job(at("cards.CSV"), at("cards.LKP"));
                job.setReplacing(Replacing::anything());
                if (!job.openTarget())
                    return false;
                while (job.running())
                    job.step(kRecordsPerTick);
                return job.done();
            } },
        { "saved as.lkp", [&] { return CatalogueFile(at("source.lkp")).copyTo(at("saved as.lkp")); } },
        { "new.lkp", [&] { return CatalogueFile(at("new.lkp")).create(); } },
    };
    for (const Target& t : targets) {
        SCOPED_TRACE(t.file);
        const QString path = at(t.file);
        if (c.replacing) {
            // The old file isn't a catalogue at all: only its mode and group matter, and nothing
            // of its contents may be needed to replace it.
            writeFile(path, "old");
            // Set outright, because the umask would cut the mode of a newly written file: under
            // 027 it would come out as 0640.
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0664), 0);
            // Found out anew for each target. Where the process may not give the file away, the
            // mode is still checked and the group is not.
            groupSettable = group != static_cast<gid_t>(-1)
                && ::chown(QFile::encodeName(path).constData(), static_cast<uid_t>(-1), group) == 0;
        }
        ASSERT_TRUE(t.write()) << describeError().toStdString();
        struct stat info
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        // 07777 drops the file's type from `st_mode` and keeps the permission bits together with
        // the set-id and sticky bits, so one of these being set would fail the check as well.
        EXPECT_EQ(info.st_mode & 07777, c.expected) << std::oct << (info.st_mode & 07777);
        if (c.replacing && groupSettable) {
            EXPECT_EQ(info.st_gid, group);
        }
        if (!c.replacing) {
            EXPECT_EQ(info.st_gid, ::getegid());
        }
    }
}

// For the new files 0666 less 022 is 0644, and less 027 is 0640. The replaced ones stay at 0664
// under both, which neither umask would give.
INSTANTIATE_TEST_SUITE_P(Umask, FileModes,
    ::testing::Values(ModeCase { "NewUnderUmask022", 022, false, 0644 },
        ModeCase { "NewUnderUmask027", 027, false, 0640 },
        ModeCase { "ReplacedUnderUmask022", 022, true, 0664 },
        ModeCase { "ReplacedUnderUmask027", 027, true, 0664 }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A killed import, then the next one ----

TEST(KilledImport, TheNextImportRemovesWhatItLeftAndSucceeds)
{
    faults::ScopedLayer programsOwnLayer { false };
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("big.CSV"));
    // 30000 cards, so that the import takes long enough to be caught in the middle of its writing.
    writeFile(csv, csvOf(named("Card", 30000)));

    QProcess import;
    import.setProgram(QStringLiteral(LARKSPUR_PROGRAM));
    import.setArguments({ QStringLiteral("--from-csv"), csv });
    import.setProcessEnvironment([&] {
        // Settings and data go into the temporary folder, so the program started here neither
        // reads nor changes those of the user who runs the tests.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    return env;
}());
import.start();
ASSERT_TRUE(import.waitForStarted());
// Killed while it writes its temporary catalogue.
bool writing = false;
// Looks up to 2000 times with 2 ms between, so it waits at least 4 seconds for a slow start but
// stops as soon as the import has ended by itself.
for (int i = 0; i < 2000 && !writing && import.state() == QProcess::Running; ++i) {
    // The size counts too: a temporary file that is still empty would mean the kill came before
    // any writing.
    for (const QString& name : filesIn(dir.path()))
        writing |= name.startsWith(QStringLiteral(".big.LKP.")) && QFileInfo(dir.filePath(name)).size() > 0;
    if (!writing)
        QThread::msleep(2);
}
::kill(static_cast<pid_t>(import.processId()), SIGKILL);
import.waitForFinished();
if (!writing)
    GTEST_SKIP() << "the import ended before it could be killed while writing";
// `QProcess` reports death by a signal as `CrashExit`; this makes sure the import didn't end on
// its own in the last moment.
ASSERT_EQ(import.exitStatus(), QProcess::CrashExit);
const QStringList left = filesIn(dir.path()).filter(QStringLiteral(".big.LKP."));
// Without something left behind, the check after the second import would pass without having
// tested anything.
ASSERT_FALSE(left.isEmpty());

QString messages;
QTextStream stream(&messages);
CsvBatchOptions options;
// The same CSV, now in the test's own process. The killed one lost its locks when it died, so its
// leftovers count as abandoned and can be removed. There is no --replace, so this also shows that
// the killed import left nothing under the target's name.
EXPECT_EQ(runCsvBatch(CsvDirection::FromCsv, csv, options, stream), 0) << messages.toStdString();
EXPECT_TRUE(filesIn(dir.path()).filter(QStringLiteral(".big.LKP.")).isEmpty())
    << filesIn(dir.path()).join(' ').toStdString();
// Every card of the CSV is there: the import began anew and didn't go on from the half-written
// file.
EXPECT_EQ(rowsOfFile(dir.filePath(QStringLiteral("big.LKP"))).size(), 30000u);
}

// ---- A read-only catalogue of another user ----

TEST(AnotherUsersCatalogue, ReadOnlyExportsAndPrints)
{
    // Skipped rather than failed, here and below, where the machine can't give the conditions the
    // test needs.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file owned by another user and to run as that user";
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        GTEST_SKIP() << "setpriv (util-linux) is not installed: no way to run the program as another user";
    // The program must be reachable by the other user along its whole path.
    for (QDir up = QFileInfo(QStringLiteral(LARKSPUR_PROGRAM)).absoluteDir(); !up.isRoot(); up.cdUp()) {
        // To run a file, a user needs the execute bit on each folder above it. One closed folder
        // would make the start fail for a reason that has nothing to do with the catalogue.
        if (!(QFileInfo(up.path()).permissions() & QFileDevice::ExeOther))
            GTEST_SKIP() << up.path().toStdString()
                         << " is closed to other users, so the program cannot run as one";
    }
    QTemporaryDir dir;
    // `QTemporaryDir` makes a folder that only its owner can enter, which here is root.
    ASSERT_EQ(
        ::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0); // the other user writes the CSV here
    const QString catalogue = dir.filePath(QStringLiteral("cards.lkp"));
    {
        // Needed only while the test itself makes the catalogue. The commands below run in
        // processes of their own, which this setting doesn't reach.
        faults::ScopedLayer programsOwnLayer { false };
        makeCatalogue(catalogue, named("Card", 3));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(catalogue).constData(), 0444), 0); // root's, readable by all

    // Starts the program through setpriv with the user and group id 65534 and without root's
    // further groups, so none of root's rights are left to it. It returns the exit code, or -1
    // when the program died by a signal, so that a crash can't be taken for success.
    const auto runAsNobody = [&](const QStringList& arguments, QString& err) {
        QProcess p;
        p.setProgram(QStringLiteral("setpriv"));
        p.setArguments(QStringList({ QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                           QStringLiteral("--clear-groups"), QStringLiteral(LARKSPUR_PROGRAM) })
            + arguments);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Home, settings and data all lie in the folder opened to everyone above; root's own would
        // be closed to this user.
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        // This folder belongs to the session of whoever started the tests, and another user can't
        // use it.
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start();
        p.waitForFinished(60000);
        err = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    QString err;
    EXPECT_EQ(runAsNobody({ QStringLiteral("--to-csv"), catalogue }, err), 0) << err.toStdString();
    // Three cards give 4 lines, the same as the export of a catalogue one can write to.
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("cards.CSV"))).count("\r\n"), 4);
    EXPECT_EQ(runAsNobody({ QStringLiteral("--report"), QStringLiteral("justtitlereport"),
                              QStringLiteral("--pdf"), dir.filePath(QStringLiteral("cards.pdf")), catalogue },
                  err),
        0)
        << err.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("cards.pdf"))));
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(catalogue).constData(), &info), 0);
    // The catalogue is still as it was set above: the program neither needed nor gave itself the
    // right to write to it.
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    // The folder itself is open for writing, so a journal, log or index could have been made
    // there. The filter finds any name that starts with the catalogue's and goes on with a hyphen,
    // as SQLite's do.
    EXPECT_EQ(filesIn(dir.path()).filter(QStringLiteral("cards.lkp-")), QStringList())
        << "nothing written beside it";
}

} // namespace
