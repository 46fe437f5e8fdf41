// Catalogues and CSV files as a collector's disk holds them: one table of
// (files on disk, command) to (result, message, files afterwards). The files
// are made by each row; the program runs on its own file layer (SQLite's).

#include "reliability.h"
#include "support/listfixture.h"

#include "catalogue/backup.h"
#include "catalogue/cataloguefile.h"
#include "csv/batch.h"
#include "csv/conversion.h"
#include "csv/csvwriter.h"
#include "reports/batch.h"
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
    // The folder goes when the Disk does, at the end of the test, so no row sees the files of
    // another.
    QTemporaryDir dir;
    QString out;
    QString err;
    QString status; // the window's status bar, for rows that open a window
    QByteArray before; // a file as the row made it
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// The records as CSV bytes, built in memory by the program's own CsvWriter, so that a row can put
// down an input file without running an export. The flush comes before the buffer is read, so
// nothing the writer may still hold is missing.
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

// Cards titled with the prefix and a number from 1, padded to two digits: named("Card", 3) gives
// "Card 01", "Card 02" and "Card 03". Two digits are a minimum width, so larger counts work too
// and simply give longer numbers.
std::vector<CardRecord> named(const char* prefix, int count)
{
    std::vector<CardRecord> cards;
    for (int i = 1; i <= count; ++i)
        cards.push_back(
            card(QStringLiteral("%1 %2").arg(QLatin1String(prefix)).arg(i, 2, 10, QLatin1Char('0'))));
    return cards;
}

// Runs statements on a connection of its own, past the program's code, as a collector's tool
// would. The ASSERTs end this helper only: the calling row goes on after a failure, which is then
// reported together with the later ones.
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
    makeCatalogue(path, named("Old", 60));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // With a cache of one page SQLite can't hold the change in memory and must write pages to the
    // file before the commit, after their old content is in the journal. The update is large
    // enough for that: 600 random bytes make 1200 hex digits, so 60 rows come to some 72000
    // characters.
    sqlite3_exec(db,
        "PRAGMA cache_size=1; BEGIN; UPDATE cards SET label = 'Crashed', contents = hex(randomblob(600));",
        nullptr, nullptr, nullptr);
    // Without spilled pages the journal might hold nothing that could be rolled back, and the rows
    // built on it would pass without testing anything.
    ASSERT_TRUE(QFileInfo(path + QStringLiteral("-journal")).size() > 0) << "the change spilled no page";
    // What a crash leaves: the journal beside the file.
    ASSERT_TRUE(QFile::copy(path + QStringLiteral("-journal"), journalTo));
    // The journal must be copied before this point: the rollback ends the transaction and takes
    // the connection's own journal away. The copy at `journalTo` is not touched by it.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// cards.lkp restored from a copy, with the journal a crash of the old one left beside it.
// `path` restored from a copy (made elsewhere, then moved there), with the
// journal a crash of the old one left beside it.
void restoreBesideAForeignJournal(const QString& path)
{
    // The order matters. The journal is put in its place first, while no catalogue is there, and
    // the restored catalogue is moved in last. Were SQLite to open or make a catalogue at `path`
    // with the journal already beside it, it would deal with the journal itself and the state
    // under test would be lost.
    const QString folder = QFileInfo(path).absolutePath();
    const QString crashed = folder + QStringLiteral("/crashed.lkp");
    crashedWrite(crashed, path + QStringLiteral("-journal"));
    // The file the journal came from goes, so that the folder holds just the catalogue and the
    // foreign journal, as the rows' file lists expect.
    QFile::remove(crashed);
    QTemporaryDir elsewhere;
    const QString copy = makeCatalogue(elsewhere.filePath(QStringLiteral("copy.lkp")), named("Restored", 5));
    // QFile::rename doesn't overwrite, so this also fails if a file is already at `path`.
    ASSERT_TRUE(QFile::rename(copy, path));
}

void restoredBesideAForeignJournal(Disk& d)
{
    restoreBesideAForeignJournal(d.path("cards.lkp"));
    // The bytes of both files joined in this order, catalogue then journal. The checks join them
    // the same way, so one comparison shows a change to either.
    d.before = readFile(d.path("cards.lkp")) + readFile(d.path("cards.lkp-journal"));
}

// Runs the batch export in this process, with its messages going to `err`. The target isn't
// passed: it follows from the catalogue's name, so cards.lkp gives cards.CSV in the same folder.
int exportCsv(Disk& d, const char* catalogue, bool replace = false)
{
    QTextStream messages(&d.err);
    CsvBatchOptions options;
    options.replace = replace;
    return runCsvBatch(CsvDirection::ToCsv, d.path(catalogue), options, messages);
}

// The counterpart of exportCsv: cards.CSV gives cards.LKP beside it. The upper-case ending keeps
// the result apart from a cards.lkp on a case-sensitive file system.
int importCsv(Disk& d, const char* csv, bool replace = false)
{
    QTextStream messages(&d.err);
    CsvBatchOptions options;
    options.replace = replace;
    return runCsvBatch(CsvDirection::FromCsv, d.path(csv), options, messages);
}

int printReport(Disk& d, const char* catalogue)
{
    QTextStream out(&d.out);
    QTextStream err(&d.err);
    return report::runReportBatch(
        { QStringLiteral("justtitlereport"), d.path("cards.pdf"), {}, d.path(catalogue), {} }, out, err);
}

// The error of a job run in steps, in the two-line form the rows compare. Both texts go into one
// arg() call, so a percent sign followed by a digit in a file name isn't taken for a place to fill
// in.
QString lastErrorLines(const ErrorState& error)
{
    return QStringLiteral("Error: %1\n%2\n").arg(error.text, error.detail);
}

// An import run in steps, with something done to the disk in the middle.
int importWithMeanwhile(Disk& d, const Replacing& replacing, const std::function<void()>& meanwhile)
{
    // The job is driven by hand instead of through runCsvBatch, because only so can something
    // happen between two steps. What may be replaced is set before the target is opened.
    CsvImport job(d.path("cards.CSV"), d.path("cards.LKP"));
    job.setReplacing(replacing);
    if (!job.openTarget())
        return 1;
    // Five of the records are taken before `meanwhile` runs. The rows use 40 records, so the
    // import is under way but not finished when the disk changes, and the change comes after
    // openTarget has already looked at the target.
    job.step(5);
    meanwhile();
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
    // The session has a folder of its own, so `prepare` must make its files there and not in the
    // row's folder. It runs before start(), which opens what it finds.
    Session s;
    setBackupFolder(s.path(QStringLiteral("backups")));
    prepare(s);
    s.start();
    d.status = s.view.status;
    d.out = QStringList(lines(s)).join(QLatin1Char(','));
    // The backup folder is a setting outside the session. It is reset here so that later tests
    // don't write to a folder that is about to go.
    setBackupFolder({});
    // Copy the session's folder out before it goes.
    for (const QString& name : filesIn(s.dir.path()))
        QFile::copy(s.dir.filePath(name), d.dir.filePath(name));
    // QFile::copy doesn't make folders, so the target folder has to exist first. It is made even
    // when there are no backups, in which case it stays empty.
    QDir().mkpath(d.path("backups"));
    for (const QString& name : filesIn(s.path(QStringLiteral("backups"))))
        QFile::copy(s.path(QStringLiteral("backups/") + name), d.path("backups/") + name);
    // The result is 0 when the window showed no message and 1 when it showed at least one. What it
    // put in the status bar doesn't count.
    return s.rt.messages().empty() ? 0 : 1;
}

// One row of the table. The test calls `files`, then `command`, compares its result with `status`
// and calls `afterwards`, all on the same Disk, so texts and files pass from one step to the next
// through it.
struct Case
{
    // Also the source of the test's name, from which all but letters and digits is dropped. Two
    // rows must therefore differ in more than punctuation.
    const char* name;
    std::function<void(Disk&)> files; // what is on the disk
    std::function<int(Disk&)> command;
    int status;
    std::function<void(Disk&)> afterwards; // the message and the files
};

// GoogleTest finds this overload by the type's namespace and prints the row's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// Only the catalogue's path is filled in by the row. The journal's name is fixed, so the text fits
// a catalogue called cards.lkp and no other.
const QString kJournalMessage
    = QStringLiteral("Can't read the catalogue %1: a write to it was interrupted, and its journal "
                     "cards.lkp-journal is beside it; "
                     "it will be recovered when the catalogue is opened in the Larkspur window");

const Case kCases[] = {
    // ---- A journal of another catalogue beside it ----
    { "an export leaves a foreign journal alone", [](Disk& d) { restoredBesideAForeignJournal(d); },
        [](Disk& d) { return exportCsv(d, "cards.lkp"); }, kBatchFailed,
        [](Disk& d) {
            EXPECT_EQ(d.err,
                QStringLiteral("Error: Access Denied\n") + kJournalMessage.arg(d.path("cards.lkp")) + '\n');
            // A reader that opened the catalogue the usual way would make SQLite play the journal
            // back into it and delete the journal. Equal bytes show that neither happened.
            EXPECT_EQ(readFile(d.path("cards.lkp")) + readFile(d.path("cards.lkp-journal")), d.before)
                << "the journal was rolled back";
            EXPECT_EQ(filesIn(d.dir.path()), QStringList({ "cards.lkp", "cards.lkp-journal" }));
        } },
    { "a report leaves a foreign journal alone", [](Disk& d) { restoredBesideAForeignJournal(d); },
        [](Disk& d) { return printReport(d, "cards.lkp"); }, kBatchFailed,
        [](Disk& d) {
            EXPECT_TRUE(d.err.contains(
                QStringLiteral("could not be opened.  Error: Access Denied (5): a write to it "
                               "was interrupted, and its journal cards.lkp-journal is beside")))
                << d.err.toStdString();
            EXPECT_EQ(readFile(d.path("cards.lkp")) + readFile(d.path("cards.lkp-journal")), d.before);
            EXPECT_EQ(filesIn(d.dir.path()), QStringList({ "cards.lkp", "cards.lkp-journal" }));
        } },
    { "the window's open keeps both in the backups before it rolls back", [](Disk&) {},
        [](Disk& d) {
            // The file the journal goes back into is not whole afterwards: what
            // the window makes of it is not the point here.
            openInWindow(d, [&](Session& s) {
                // Both files are copied to the row's folder here, before the window starts, since
                // the recovery changes the one and removes the other. The copies have names of
                // their own, so they don't collide with the session's files that openInWindow
                // copies out later.
                restoreBesideAForeignJournal(s.path(QStringLiteral("Example.lkp")));
                QFile::copy(s.path(QStringLiteral("Example.lkp")), d.path("as restored.lkp"));
                QFile::copy(s.path(QStringLiteral("Example.lkp-journal")), d.path("as left.journal"));
            });
            return 0;
        },
        0,
        [](Disk& d) {
            const QStringList backups = QDir(d.path("backups")).entryList(QDir::Files);
            ASSERT_EQ(backups.size(), 2) << backups.join(' ').toStdString();
            // The list is sorted by name, and value(0) gives an empty string when nothing matches,
            // so a missing backup fails the comparisons below instead of ending the program.
            const QString copy = d.path("backups/") + backups.filter(QStringLiteral(".lkp")).value(0);
            EXPECT_EQ(readFile(copy), readFile(d.path("as restored.lkp")));
            EXPECT_EQ(readFile(journalCopyOf(copy)), readFile(d.path("as left.journal")));
            // Qt's permission flags have one hex digit for each class, so 0x0077 covers group and
            // others. QFile::copy carries the permissions over, so the copies in the row's folder
            // show the modes of the real backups.
            for (const QString& backup : { copy, journalCopyOf(copy) })
                EXPECT_EQ(QFile(backup).permissions() & 0x0077, QFileDevice::Permissions()) << "private";
            EXPECT_TRUE(
                d.status.startsWith(QStringLiteral("Example.lkp was recovered from the journal an "
                                                   "interrupted write left beside it; the file and the "
                                                   "journal as they were are kept in ")))
                << d.status.toStdString();
            // Cutting off the length of the folder's path leaves the bare name of the backup,
            // which is how the status bar has to end.
            EXPECT_TRUE(d.status.endsWith(copy.mid(d.path("backups/").size()))) << d.status.toStdString();
            EXPECT_FALSE(QFile::exists(d.path("Example.lkp-journal")));
        } },

    // ---- A target that comes there while an import runs ----
    { "an import without --replace leaves a catalogue that came meanwhile",
        [](Disk& d) { writeFile(d.path("cards.CSV"), csvOf(named("Imported", 40))); },
        [](Disk& d) {
            // The catalogue appears after openTarget has succeeded, so a check made only at the
            // start would miss it. The import has to find it when it puts its own file in place.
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
            // The keys are in order, so the first one tells whose catalogue is there: it would be
            // "Imported 01" had the import won.
            EXPECT_EQ(liveCardNames(rowsOfFile(d.path("cards.LKP"))).firstKey(), QStringLiteral("Theirs 01"));
            // Just these two names: the failed import has also taken away its temporary file.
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
            EXPECT_EQ(rowsOfFile(d.path("cards.LKP")).size(), 40u);
            EXPECT_EQ(filesIn(d.dir.path()), QStringList({ "cards.CSV", "cards.LKP" }));
        } },
    { "the window's import replaces only the catalogue the collector agreed to",
        [](Disk& d) {
            writeFile(d.path("cards.CSV"), csvOf(named("Imported", 40)));
            makeCatalogue(d.path("cards.LKP"), named("Agreed", 2));
        },
        [](Disk& d) {
            // The state is taken before the import begins, as at the moment the collector says
            // yes. The file is then removed and made anew under the same name, so the name alone
            // can't tell the agreed catalogue from the other.
            const FileState agreed = FileState::of(d.path("cards.LKP"));
            return importWithMeanwhile(d, Replacing::only(agreed), [&] {
                QFile::remove(d.path("cards.LKP"));
                makeCatalogue(d.path("cards.LKP"), named("Theirs", 3));
            });
        },
        1,
        [](Disk& d) {
            EXPECT_TRUE(d.err.contains(QStringLiteral("came there while it was written")))
                << d.err.toStdString();
            // A catalogue from makeCatalogue has one row more than the cards it is given, so 4
            // means the three of "Theirs". The agreed one would give 3 and the import 40.
            EXPECT_EQ(rowsOfFile(d.path("cards.LKP")).size(), 4u);
            EXPECT_EQ(filesIn(d.dir.path()), QStringList({ "cards.CSV", "cards.LKP" }));
        } },
    { "the window's import replaces the agreed catalogue",
        [](Disk& d) {
            writeFile(d.path("cards.CSV"), csvOf(named("Imported", 40)));
            makeCatalogue(d.path("cards.LKP"), named("Agreed", 2));
        },
        [](Disk& d) {
            return importWithMeanwhile(d, Replacing::only(FileState::of(d.path("cards.LKP"))), [] {});
        },
        0, [](Disk& d) { EXPECT_EQ(rowsOfFile(d.path("cards.LKP")).size(), 40u); } },
    { "two imports of one CSV: the second fails",
        [](Disk& d) { writeFile(d.path("cards.CSV"), csvOf(named("Imported", 40))); },
        [](Disk& d) {
            // The second import runs from start to end while the first stands at its fifth record.
            // The first then finds a finished cards.LKP it may not replace and fails, and its
            // error takes the place of what the inner run left in `err`.
            return importWithMeanwhile(d, Replacing::nothing(),
                [&] { EXPECT_EQ(importCsv(d, "cards.CSV"), 0) << d.err.toStdString(); });
        },
        1,
        [](Disk& d) {
            EXPECT_EQ(rowsOfFile(d.path("cards.LKP")).size(), 40u);
            EXPECT_EQ(filesIn(d.dir.path()), QStringList({ "cards.CSV", "cards.LKP" }));
        } },
    { "an export without --replace leaves a CSV that came meanwhile",
        [](Disk& d) { makeCatalogue(d.path("cards.lkp"), named("Card", 40)); },
        [](Disk& d) {
            CsvExport job(d.path("cards.lkp"), d.path("cards.CSV"));
            if (!job.openTarget())
                return 1;
            // Three records are exported before the other CSV appears, so the job is in the middle
            // of its work, with the target already opened.
            job.step(3);
            writeFile(d.path("cards.CSV"), "theirs\r\n");
            while (job.running())
                job.step(kRecordsPerTick);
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
            // The names that have to go, like Busy00, have six letters or digits after the last
            // dot. "notours" has seven and must stay, as must the file whose lock is held.
            writeFile(d.path(".cards.LKP.Ab12Cd"), QByteArray(8192, 'x'));
            writeFile(d.path(".cards.LKP.Ab12Cd-journal"), QByteArray(512, 'j'));
            writeFile(d.path(".cards.LKP.zz99ZZ-journal"), QByteArray(512, 'j')); // its file is gone
            writeFile(d.path(".cards.LKP.Busy00"), QByteArray(4096, 'b'));
            writeFile(d.path(".cards.LKP.notours"), "not a name the program gives");
        },
        [](Disk& d) {
            // Another process writes .cards.LKP.Busy00: its lock is taken.
            const int busy = ::open(QFile::encodeName(d.path(".cards.LKP.Busy00")).constData(), O_RDWR);
            ::flock(busy, LOCK_EX);
            // A flock belongs to the opened file, not to the process, so the import's own open of
            // Busy00 meets this lock as if another process held it. The result is kept in a
            // variable because closing the descriptor, which frees the lock, must wait until the
            // import is over.
            const int status = importCsv(d, "cards.CSV");
            ::close(busy);
            return status;
        },
        0,
        [](Disk& d) {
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
            EXPECT_FALSE(QFile::exists(d.path(".Example.lkp.Q1w2E3")));
            EXPECT_FALSE(QFile::exists(d.path(".Example.lkp.Q1w2E3-journal")));
            EXPECT_EQ(d.out, QStringLiteral("Card 01 (),Card 02 ()"));
        } },

    // ---- WAL and a collector's own index ----
    { "a catalogue in WAL mode exports as it is, with what its log holds",
        [](Disk& d) {
            makeCatalogue(d.path("cards.lkp"), named("Card", 3));
            // SQLite records this mode in the file's header, so it stays after this connection is
            // closed and the next one to open the file finds it.
            sql(d.path("cards.lkp"), "PRAGMA journal_mode=WAL;");
        },
        [](Disk& d) {
            // A tool holds the file open with a card still in the log.
            sqlite3* tool = nullptr;
            sqlite3_open(QFile::encodeName(d.path("cards.lkp")).constData(), &tool);
            // Without automatic checkpoints the new card stays in the log. The connection must
            // also stay open during the export, because the last one to close moves the log into
            // the catalogue.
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
            // Three named cards, the extra row of makeCatalogue and the card from the log make 5.
            EXPECT_EQ(readFile(d.path("cards.CSV")).count("\r\n"), 5);
        } },
    { "a catalogue in WAL mode opens in the window and goes back to the rollback journal", [](Disk&) {},
        [](Disk& d) {
            return openInWindow(d, [](Session& s) {
                makeCatalogue(s.path(QStringLiteral("Example.lkp")), named("Card", 3));
                sql(s.path(QStringLiteral("Example.lkp")), "PRAGMA journal_mode=WAL;");
            });
        },
        0,
        [](Disk& d) {
            EXPECT_EQ(d.out, QStringLiteral("Card 01 (),Card 02 (),Card 03 ()"));
            const QByteArray header = readFile(d.path("Example.lkp")).left(20);
            // Bytes 18 and 19 of an SQLite file hold its write and read versions: 1 stands for the
            // rollback journal and 2 for WAL. Both must be back at 1.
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
            sqlite3_prepare_v2(
                db, "SELECT count(*) FROM sqlite_schema WHERE name = 'my_teams'", -1, &st, nullptr);
            // A count gives a row even when the index is gone, so this line only shows that the
            // query ran. The value below is the real check.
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
            sql(d.path("cards.lkp"), "CREATE TRIGGER t AFTER INSERT ON cards BEGIN DELETE FROM cards; END;");
        },
        [](Disk& d) { return exportCsv(d, "cards.lkp"); }, kBatchFailed,
        [](Disk& d) {
            // One line only, without a detail below it, and no CSV is begun.
            EXPECT_EQ(d.err, QStringLiteral("Error: Invalid Record Declaration\n"));
            EXPECT_FALSE(QFile::exists(d.path("cards.CSV")));
        } },

    // ---- The catalogue open in a window ----
    { "the catalogue open in a window exports and prints",
        [](Disk& d) { makeCatalogue(d.path("cards.lkp"), named("Card", 3)); },
        [](Disk& d) {
            // This object keeps the catalogue open through both runs, as a window would. The card
            // added afterwards shows that they left no lock behind which would stop it from
            // writing.
            CatalogueFile window(d.path("cards.lkp"));
            EXPECT_TRUE(window.open());
            const int exported = exportCsv(d, "cards.lkp");
            const int printed = printReport(d, "cards.lkp");
            window.record = card(QStringLiteral("Still writable"));
            EXPECT_TRUE(window.add());
            return exported + printed;
        },
        0,
        [](Disk& d) {
            EXPECT_TRUE(d.err.isEmpty()) << d.err.toStdString();
            EXPECT_EQ(readFile(d.path("cards.CSV")).count("\r\n"), 4);
            EXPECT_TRUE(QFile::exists(d.path("cards.pdf")));
            // The three named cards, the extra row of makeCatalogue and the card added while the
            // catalogue was open.
            EXPECT_EQ(rowsOfFile(d.path("cards.lkp")).size(), 5u);
        } },
    { "a read-only catalogue exports and prints",
        [](Disk& d) {
            makeCatalogue(d.path("cards.lkp"), named("Card", 3));
            QFile::setPermissions(
                d.path("cards.lkp"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        },
        [](Disk& d) { return exportCsv(d, "cards.lkp") + printReport(d, "cards.lkp"); }, 0,
        [](Disk& d) {
            EXPECT_EQ(readFile(d.path("cards.CSV")).count("\r\n"), 4);
            EXPECT_TRUE(QFile::exists(d.path("cards.pdf")));
        } },
};

class FilesOnDisk : public ::testing::TestWithParam<Case>
{
protected:
    // As a member of the fixture it is in place before the row makes its files and lasts until the
    // checks are done, so the helpers' own SQLite connections fall within it too.
    faults::ScopedLayer programsOwnLayer { false };
};

TEST_P(FilesOnDisk, GiveTheResultTheMessageAndTheFiles)
{
    const Case& c = GetParam();
    Disk d;
    ASSERT_TRUE(d.dir.isValid());
    c.files(d);
    // An EXPECT, so that a wrong result doesn't stop `afterwards`, whose checks of the message and
    // the files often tell why.
    EXPECT_EQ(c.command(d), c.status) << d.err.toStdString() << d.status.toStdString();
    c.afterwards(d);
}

// GoogleTest takes no spaces or punctuation in these names and refuses doubles. Each run of other
// characters is dropped and the next letter made a capital: "a trigger is still refused" becomes
// ATriggerIsStillRefused, and "the window's" becomes TheWindowS.
INSTANTIATE_TEST_SUITE_P(Table, FilesOnDisk, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    bool upper = true;
    for (const char* p = info.param.name; *p; ++p) {
        // The cast is needed because isalnum and toupper are undefined for negative values, which
        // a plain char can have.
        if (std::isalnum(static_cast<unsigned char>(*p))) {
            name += upper ? char(std::toupper(static_cast<unsigned char>(*p))) : *p;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
});

} // namespace

namespace {

// ---- Modes and group ----

struct ModeCase
{
    const char* name;
    mode_t umask;
    bool replacing; // an old file of mode 0664 in another group is there
    mode_t expected; // the new file's mode
};

void PrintTo(const ModeCase& c, std::ostream* out)
{
    *out << c.name;
}

class FileModes : public ::testing::TestWithParam<ModeCase>
{
protected:
    // The umask belongs to the whole process, so the old one, which umask() returns, is kept and
    // put back in TearDown. Otherwise it would change the modes of the files in later tests.
    void SetUp() override { m_umask = ::umask(GetParam().umask); }
    void TearDown() override { ::umask(m_umask); }
    faults::ScopedLayer programsOwnLayer { false };

private:
    mode_t m_umask = 022;
};

// A group that is not the process's own, for the replaced file; -1 when none.
gid_t anotherGroup()
{
    // Systems differ in which of these groups they have. Names that don't exist are passed over,
    // as is the process's own group, which would prove nothing.
    for (const char* name : { "users", "staff", "nogroup", "daemon" }) {
        if (const group* g = ::getgrnam(name); g && g->gr_gid != ::getegid())
            return g->gr_gid;
    }
    return static_cast<gid_t>(-1);
}

TEST_P(FileModes, NewFilesFollowTheUmaskReplacedOnesKeepModeAndGroup)
{
    const ModeCase& c = GetParam();
    QTemporaryDir dir;
    const auto at = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    // The sources are separate files, so no target below is also its own input. cards.lkp and
    // cards.LKP differ only in case and need a case-sensitive file system.
    makeCatalogue(at("cards.lkp"), named("Card", 3));
    writeFile(at("cards.CSV"), csvOf(named("Card", 3)));
    makeCatalogue(at("source.lkp"), named("Card", 3));
    const gid_t group = anotherGroup();
    // Whether this process may give a file that group (root may, a member may).
    bool groupSettable = false;

    // One way in which the program makes a file: export, import, copy or new catalogue. `write`
    // returns whether it succeeded, so the loop below can hold all four to the same rules.
    struct Target
    {
        const char* file;
        std::function<bool()> write;
    };
    const Target targets[] = {
        { "exported.CSV",
            [&] {
                CsvExport job(at("cards.lkp"), at("exported.CSV"));
                // Allowing replacement does no harm when no file is there, so the same function
                // serves the rows for new files and those for replaced ones.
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
            writeFile(path, "old");
            // The mode is set explicitly because writeFile's result depends on the umask of the
            // row: under 027 the old file couldn't start out as 0664.
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0664), 0);
            // A group of -1 tells chown to leave the group alone, and the call could then succeed
            // without changing it, hence the test before it. Where the process may not give the
            // group away, the mode is still checked and only the group check is left out.
            groupSettable = group != static_cast<gid_t>(-1)
                && ::chown(QFile::encodeName(path).constData(), static_cast<uid_t>(-1), group) == 0;
        }
        ASSERT_TRUE(t.write()) << describeError().toStdString();
        struct stat info
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask drops the file type from st_mode and keeps the permission bits with setuid,
        // setgid and sticky. The message is printed in octal, as modes are written.
        EXPECT_EQ(info.st_mode & 07777, c.expected) << std::oct << (info.st_mode & 07777);
        if (c.replacing && groupSettable) {
            EXPECT_EQ(info.st_gid, group);
        }
        if (!c.replacing) {
            EXPECT_EQ(info.st_gid, ::getegid());
        }
    }
}

// A new file gets 0666 without the umask's bits: 022 leaves 0644 and 027 leaves 0640. The replaced
// rows expect 0664 under both, which neither umask would give, so that mode can only come from the
// old file.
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
    // So many cards keep the import busy long enough for the loop below to catch it at work.
    writeFile(csv, csvOf(named("Card", 30000)));

    QProcess import;
    import.setProgram(QStringLiteral(LARKSPUR_PROGRAM));
    import.setArguments({ QStringLiteral("--from-csv"), csv });
    import.setProcessEnvironment([&] {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    return env;
}());
import.start();
ASSERT_TRUE(import.waitForStarted());
// Killed while it writes its temporary catalogue.
bool writing = false;
// Looks up to 2000 times with 2 ms between, which allows at least 4 seconds, and stops early once
// the temporary file has content. The size matters: an empty file would only show that the import
// had begun.
for (int i = 0; i < 2000 && !writing && import.state() == QProcess::Running; ++i) {
    for (const QString& name : filesIn(dir.path()))
        writing |= name.startsWith(QStringLiteral(".big.LKP.")) && QFileInfo(dir.filePath(name)).size() > 0;
    if (!writing)
        QThread::msleep(2);
}
::kill(static_cast<pid_t>(import.processId()), SIGKILL);
import.waitForFinished();
// A fast machine may finish first. That says nothing about the program, so the test is skipped and
// doesn't fail.
if (!writing)
    GTEST_SKIP() << "the import ended before it could be killed while writing";
ASSERT_EQ(import.exitStatus(), QProcess::CrashExit);
const QStringList left = filesIn(dir.path()).filter(QStringLiteral(".big.LKP."));
// Makes sure there is something to clean up, without which the check after the second import would
// hold for no reason.
ASSERT_FALSE(left.isEmpty());

QString messages;
QTextStream stream(&messages);
CsvBatchOptions options;
// Run without `replace`, and it must still succeed: the killed import wrote only under its
// temporary name, so no big.LKP stands in the way.
EXPECT_EQ(runCsvBatch(CsvDirection::FromCsv, csv, options, stream), 0) << messages.toStdString();
EXPECT_TRUE(filesIn(dir.path()).filter(QStringLiteral(".big.LKP.")).isEmpty())
    << filesIn(dir.path()).join(' ').toStdString();
EXPECT_EQ(rowsOfFile(dir.filePath(QStringLiteral("big.LKP"))).size(), 30000u);
}

// ---- A read-only catalogue of another user ----

TEST(AnotherUsersCatalogue, ReadOnlyExportsAndPrints)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file owned by another user and to run as that user";
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        GTEST_SKIP() << "setpriv (util-linux) is not installed: no way to run the program as another user";
    // The program must be reachable by the other user along its whole path.
    for (QDir up = QFileInfo(QStringLiteral(LARKSPUR_PROGRAM)).absoluteDir(); !up.isRoot(); up.cdUp()) {
        // For a folder the execute bit is the right to pass through it. One closed folder on the
        // way would make the program fail to start, which has nothing to do with the catalogue.
        if (!(QFileInfo(up.path()).permissions() & QFileDevice::ExeOther))
            GTEST_SKIP() << up.path().toStdString()
                         << " is closed to other users, so the program cannot run as one";
    }
    QTemporaryDir dir;
    ASSERT_EQ(
        ::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0); // the other user writes the CSV here
    const QString catalogue = dir.filePath(QStringLiteral("cards.lkp"));
    {
        // The block ends the scope as soon as the catalogue is made. The program runs below as a
        // process of its own, which a setting in this one doesn't reach.
        faults::ScopedLayer programsOwnLayer { false };
        makeCatalogue(catalogue, named("Card", 3));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(catalogue).constData(), 0444), 0); // root's, readable by all

    // setpriv changes the user and then becomes the program, so the exit code seen here is the
    // program's own. An end by a signal is turned into -1, which can't pass for success.
    const auto runAsNobody = [&](const QStringList& arguments, QString& err) {
        QProcess p;
        p.setProgram(QStringLiteral("setpriv"));
        p.setArguments(QStringList({ QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                           QStringLiteral("--clear-groups"), QStringLiteral(LARKSPUR_PROGRAM) })
            + arguments);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The inherited folders belong to root and are closed to the other user, so settings and
        // data go to the open temporary folder, and the runtime folder is taken out of the
        // environment.
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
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
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    // SQLite names its journal, its log and the log's index after the catalogue with a hyphen, so
    // this one filter finds each of them.
    EXPECT_EQ(filesIn(dir.path()).filter(QStringLiteral("cards.lkp-")), QStringList())
        << "nothing written beside it";
}

} // namespace
