// The batch writers on the files a collector's folder holds: symbolic links at
// the target (to another file of theirs, to the catalogue itself, to nothing),
// a catalogue another window holds, a journal an interrupted write left, a link
// where a journal would be, a CSV file that is not text. One table of (files
// before, command) to (status, message, every file after, byte for byte).

#include "reliability.h"
#include "support/casenames.h"
#include "support/catalogues.h"

#include "catalogue/labelslots.h"
#include "csv/batch.h"
#include "csv/sheetbatch.h"
#include "reports/batch.h"
#include "runtime/faultvfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

using namespace lark;
using namespace lark::test;

namespace {

// Everything one case works on: a temporary directory, deleted with its contents when the struct
// goes out of scope, and the text its command wrote. The helpers below take bare file names and
// turn them into paths here, so no case touches a file outside the directory by mistake.
struct Folder
{
    QTemporaryDir dir;
    QString out;
    QString err;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    void link(const char* name, const char* target) const
    {
        // The target is stored exactly as given and is not looked up, so a relative name resolves
        // from the folder the link is in, and a name that does not exist makes a dangling link. A
        // failed ASSERT here leaves only this function; the test itself runs on, already marked as
        // failed.
        ASSERT_EQ(::symlink(target, QFile::encodeName(path(name)).constData()), 0) << name;
    }
};

// Every entry of the folder: a link as "-> its target", a file by its bytes.
QMap<QString, QByteArray> entriesOf(const QString& folder)
{
    QMap<QString, QByteArray> entries;
    for (const QString& name : filesIn(folder)) {
        // The link test has to come first, because readFile would follow the link and return the
        // bytes of its target. A hard link is not a link in this sense: it is listed as a file
        // with the catalogue's bytes.
        const QFileInfo info(folder + QLatin1Char('/') + name);
        entries[name]
            = info.isSymLink() ? "-> " + QFile::encodeName(info.symLinkTarget()) : readFile(info.filePath());
    }
    return entries;
}

void cardsIn(Folder& f, const char* name = "cards.lkp")
{
    makeCatalogue(f.path(name), numberedCards(3));
}

// A catalogue whose write was cut off: the file with pages of the unfinished
// change in it, and the journal that would undo them beside it.
void interruptedWrite(Folder& f)
{
    // The cases using this expect both files to be unchanged afterwards, so a command that rolled
    // the journal back into the catalogue would fail them even if it printed the right message.
    cardsIn(f);
    const QString path = f.path("cards.lkp");
    // The half-written pair can exist only while the transaction is open, so it is copied to a
    // second directory and brought back once SQLite has let go of the original.
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath(QStringLiteral("cards.lkp"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // With a cache of one page, SQLite has to write changed pages to the file before any commit,
    // and it writes the journal first. Each card's contents grow to 6000 hex digits (3000 random
    // bytes), far more than such a cache holds. The result is not tested here; the journal's size
    // on the next line shows whether it worked.
    sqlite3_exec(db, "PRAGMA cache_size=1; BEGIN; UPDATE cards SET contents = hex(randomblob(3000));",
        nullptr, nullptr, nullptr);
    ASSERT_GT(QFileInfo(path + QStringLiteral("-journal")).size(), 0) << "the change spilled no page";
    ASSERT_TRUE(QFile::copy(path, copy));
    ASSERT_TRUE(QFile::copy(path + QStringLiteral("-journal"), copy + QStringLiteral("-journal")));
    // This undoes the change in the original file and ends SQLite's use of it, which is why the
    // copies had to be made earlier.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // QFile::copy refuses to overwrite, so the restored catalogue must be out of the way first;
    // for the same reason the last copy would fail if a journal were still there.
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(copy, path));
    ASSERT_TRUE(QFile::copy(copy + QStringLiteral("-journal"), path + QStringLiteral("-journal")));
}

int exportSheet(Folder& f, const char* catalogue, const char* sheet, bool replace)
{
    QTextStream errors(&f.err);
    return exportSheetFile(f.path(catalogue), f.path(sheet), replace, defaultLabelSlots(), errors);
}

int importSheet(Folder& f, const char* sheet, const char* catalogue)
{
    // Only err is compared with the table. What the command writes to its normal output is kept
    // apart in out, so it cannot upset the expected message.
    QTextStream out(&f.out);
    QTextStream errors(&f.err);
    return importSheetFile(f.path(sheet), f.path(catalogue), defaultLabelSlots(), out, errors);
}

int printReport(Folder& f, const char* pdf, const QString& catalogue)
{
    QTextStream out(&f.out);
    QTextStream err(&f.err);
    // The settings path names a file that no case creates, so a catalogue remembered in the user's
    // own settings cannot slip in. The catalogue is passed as a full path rather than a bare name
    // so that a case can pass an empty one, meaning none was named.
    report::ReportBatchOptions options { QStringLiteral("short-by-card-name"), f.path(pdf), {}, catalogue,
        f.path("no settings.ini") };
    return report::runReportBatch(options, out, err);
}

int convert(Folder& f, CsvDirection direction, const char* source, bool replace)
{
    QTextStream messages(&f.err);
    // No target is given: the command derives it from the source, cards.lkp becoming cards.CSV in
    // capitals. The links that cases put in its way must use exactly that spelling.
    CsvBatchOptions options;
    options.replace = replace;
    return runCsvBatch(direction, f.path(source), options, messages);
}

// One line of the table. Where written is left out it is empty, which demands that the folder be
// exactly the same afterwards, as a refusal should leave it.
struct Case
{
    const char* name;
    std::function<void(Folder&)> files;
    std::function<int(Folder&)> command;
    int status;
    // Byte positions in these messages count from one: "Ace" with its quotes and line end takes
    // seven bytes, so whatever starts the second record is at byte 8.
    const char* message; // standard error, with %1 for the folder
    // The entries the command writes, each a file (never a link) beginning so;
    // every other entry is after as it was before.
    QMap<QString, QByteArray> written = {};
};

// GoogleTest finds this by the argument's type and prints the case's name; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// The literal is split after the byte order mark because a hex escape takes in every hex digit
// that follows: joined up, the C and a of "Card" would be read as part of \xBF.
const QByteArray kSheetStart = "\xEF\xBB\xBF"
                               "Card Name,";
const QByteArray kCsvStart = "\"\",\"\","; // the header record's line first
const QByteArray kPdfStart = "%PDF-";

// The cases copy the three beginnings above while the program starts up, and objects in one source
// file are initialised from top to bottom, so those constants must stay above this table.
const Case kCases[] = {
    // ---- A link at the target to the catalogue itself: refused ----
    { "export-sheet through a link to its catalogue",
        [](Folder& f) {
            cardsIn(f);
            // The command is run with replace on, so the refusal can only come from recognising
            // the catalogue, not from the target already existing.
            f.link("out.csv", "cards.lkp");
        },
        [](Folder& f) { return exportSheet(f, "cards.lkp", "out.csv", true); }, 1,
        "Error: Access Denied (%1/out.csv): it is the catalogue being exported\n" },
    { "export-sheet to another name of its catalogue",
        [](Folder& f) {
            cardsIn(f);
            // A hard link has no target to resolve and its path differs from the catalogue's, so
            // comparing paths would miss it; only the identity of the file on disk shows they are
            // the same.
            ASSERT_EQ(::link(QFile::encodeName(f.path("cards.lkp")).constData(),
                          QFile::encodeName(f.path("same.csv")).constData()),
                0);
        },
        [](Folder& f) { return exportSheet(f, "cards.lkp", "same.csv", true); }, 1,
        "Error: Access Denied (%1/same.csv): it is the catalogue being exported\n" },
    { "report through a link to its catalogue",
        [](Folder& f) {
            cardsIn(f);
            f.link("cards.pdf", "cards.lkp");
        },
        [](Folder& f) { return printReport(f, "cards.pdf", f.path("cards.lkp")); }, 1,
        "Can't write %1/cards.pdf: it is the catalogue the report is made from\n" },
    { "to-csv through a link to its catalogue",
        [](Folder& f) {
            cardsIn(f);
            f.link("cards.CSV", "cards.lkp");
        },
        [](Folder& f) { return convert(f, CsvDirection::ToCsv, "cards.lkp", true); }, 1,
        "Error: Access Denied\nCan't write the CSV file %1/cards.CSV: it is the catalogue being "
        "converted\n" },

    // ---- A link to another file of the collector's: the link is replaced ----
    { "export-sheet replaces a link to another file",
        [](Folder& f) {
            cardsIn(f);
            writeFile(f.path("mine.txt"), "my own notes\n");
            // mine.txt is not among the written entries, so its bytes must survive: this is what
            // fails if the sheet is written through the link.
            f.link("out.csv", "mine.txt");
        },
        [](Folder& f) { return exportSheet(f, "cards.lkp", "out.csv", true); }, 0, "",
        { { "out.csv", kSheetStart } } },
    { "export-sheet replaces a dangling link",
        [](Folder& f) {
            cardsIn(f);
            f.link("out.csv", "nowhere/else.csv");
        },
        [](Folder& f) { return exportSheet(f, "cards.lkp", "out.csv", true); }, 0, "",
        { { "out.csv", kSheetStart } } },
    { "export-sheet without --replace leaves a dangling link",
        [](Folder& f) {
            cardsIn(f);
            // An existence check that follows links would call this name free, since else.csv is
            // not there. The link itself has to count as an existing entry.
            f.link("out.csv", "else.csv");
        },
        [](Folder& f) { return exportSheet(f, "cards.lkp", "out.csv", false); }, 1,
        "Error: %1/out.csv already exists; add --replace to replace it\n" },
    { "report replaces a link to another file",
        [](Folder& f) {
            cardsIn(f);
            // The old report also begins with the PDF mark, so it is the comparison of all its
            // bytes that shows it was left alone.
            writeFile(f.path("mine.pdf"), "%PDF-1.4 the report of last week\n");
            f.link("cards.pdf", "mine.pdf");
        },
        [](Folder& f) { return printReport(f, "cards.pdf", f.path("cards.lkp")); }, 0, "",
        { { "cards.pdf", kPdfStart } } },
    { "report replaces a dangling link",
        [](Folder& f) {
            cardsIn(f);
            f.link("cards.pdf", "gone.pdf");
        },
        [](Folder& f) { return printReport(f, "cards.pdf", f.path("cards.lkp")); }, 0, "",
        { { "cards.pdf", kPdfStart } } },
    { "to-csv replaces a link to another file",
        [](Folder& f) {
            cardsIn(f);
            writeFile(f.path("mine.txt"), "my own notes\n");
            f.link("cards.CSV", "mine.txt");
        },
        [](Folder& f) { return convert(f, CsvDirection::ToCsv, "cards.lkp", true); }, 0, "",
        { { "cards.CSV", kCsvStart } } },
    { "to-csv without --replace leaves a dangling link",
        [](Folder& f) {
            cardsIn(f);
            f.link("cards.CSV", "else.csv");
        },
        [](Folder& f) { return convert(f, CsvDirection::ToCsv, "cards.lkp", false); }, 1,
        "Error: %1/cards.CSV already exists; add --replace to replace it\n" },

    // ---- Refusals that say why ----
    { "import-sheet into a catalogue another window holds",
        [](Folder& f) {
            cardsIn(f);
            writeFile(f.path("sheet.csv"), "Card Name\r\nZed\r\n");
        },
        [](Folder& f) {
            // A flock belongs to the open file, not to the process, so this separate open
            // conflicts with the command's own lock and can play the other window. The lock lasts
            // until the close, hence the status is kept in a variable first.
            const int window = ::open(QFile::encodeName(f.path("cards.lkp")).constData(), O_RDONLY);
            EXPECT_EQ(::flock(window, LOCK_EX), 0);
            const int status = importSheet(f, "sheet.csv", "cards.lkp");
            ::close(window);
            return status;
        },
        1, "Error: Access Denied (%1/cards.lkp): it is open in another Larkspur window\n" },
    { "export-sheet of a catalogue with an interrupted write", [](Folder& f) { interruptedWrite(f); },
        [](Folder& f) { return exportSheet(f, "cards.lkp", "out.csv", false); }, 1,
        "Error: Access Denied (%1/cards.lkp): a write to it was interrupted, and its journal "
        "cards.lkp-journal is beside it; it will be recovered when the catalogue is opened in the "
        "Larkspur window\n" },
    { "import-sheet with a dangling link at the journal's name",
        [](Folder& f) {
            cardsIn(f);
            writeFile(f.path("sheet.csv"), "Card Name\r\nZed\r\n");
            f.link("cards.lkp-journal", "nowhere");
        },
        [](Folder& f) { return importSheet(f, "sheet.csv", "cards.lkp"); }, 1,
        "No card was added.\nError: unable to open database file (14) (%1/cards.lkp): a link stands "
        "where its journal cards.lkp-journal would be\n" },
    { "import-sheet with a link to a file at the journal's name",
        [](Folder& f) {
            cardsIn(f);
            writeFile(f.path("sheet.csv"), "Card Name\r\nZed\r\n");
            writeFile(f.path("mine.txt"), "my own notes\n");
            // Unlike the dangling link above, this one leads to real data: a journal written
            // through it would overwrite the notes, so they must come out unchanged.
            f.link("cards.lkp-journal", "mine.txt");
        },
        [](Folder& f) { return importSheet(f, "sheet.csv", "cards.lkp"); }, 1,
        "Error: unable to open database file (14) (%1/cards.lkp): a link stands where its journal "
        "cards.lkp-journal would be\n" },
    { "from-csv of a file with a control-Z before more records",
        [](Folder& f) { writeFile(f.path("cards.csv"), "\"Ace\"\r\n\x1a\"Bat\"\r\n"); },
        [](Folder& f) { return convert(f, CsvDirection::FromCsv, "cards.csv", false); }, 1,
        "Error: The file holds a control-Z (byte 8) in record 2, outside any quoted value, with more after "
        "it, so it is not a CSV text file\nCan't read the CSV file %1/cards.csv: it is not a CSV text "
        "file\n" },
    { "from-csv of a file that ends inside a quoted value",
        [](Folder& f) { writeFile(f.path("cards.csv"), "\"Ace\"\r\n\"Bat\r\n"); },
        [](Folder& f) { return convert(f, CsvDirection::FromCsv, "cards.csv", false); }, 1,
        "Error: The file ends inside a quoted value of record 2, column 1 (Card Name), whose quote opens at "
        "byte 8: a closing quote is missing\nCan't read the CSV file "
        "%1/cards.csv: it ends inside a quoted value\n" },

    // ---- The report's catalogue ----
    { "report of a catalogue that is not there", [](Folder&) {},
        [](Folder& f) { return printReport(f, "cards.pdf", f.path("missing.lkp")); }, 1,
        "Cannot open catalogue %1/missing.lkp: no such file\n" },
    { "report of a catalogue in a folder that is not there", [](Folder&) {},
        [](Folder& f) { return printReport(f, "cards.pdf", f.path("gone/missing.lkp")); }, 1,
        "Cannot open catalogue %1/gone/missing.lkp: its folder %1/gone does not exist\n" },
    { "report with no catalogue named and none used before", [](Folder&) {},
        [](Folder& f) { return printReport(f, "cards.pdf", {}); }, 2,
        "No catalogue was named, and none was used before: name the catalogue the report is made from "
        "after the options.\nUsage: larkspur --report NAME --pdf OUT.pdf [--pages FROM-TO] CATALOGUE\n" },
};

class BatchTargets : public ::testing::TestWithParam<Case>
{
protected:
    // False selects SQLite's own file layer, the one the program runs on, instead of the tests'
    // fault layer. As a member it is in place before the test body starts and is undone after it
    // ends.
    faults::ScopedLayer programsOwnLayer { false };
};

TEST_P(BatchTargets, GiveTheStatusTheMessageAndEveryFileAfter)
{
    const Case& c = GetParam();
    Folder f;
    ASSERT_TRUE(f.dir.isValid());
    c.files(f);
    // Taken after the case's files are made and before the command runs, so every later difference
    // is the command's doing.
    const QMap<QString, QByteArray> before = entriesOf(f.dir.path());

    EXPECT_EQ(c.command(f), c.status) << f.err.toStdString();
    EXPECT_EQ(f.err.toStdString(),
        QString::fromUtf8(c.message).replace(QStringLiteral("%1"), f.dir.path()).toStdString());

    QMap<QString, QByteArray> after = entriesOf(f.dir.path());
    for (auto w = c.written.begin(); w != c.written.end(); ++w) {
        SCOPED_TRACE(w.key().toStdString());
        EXPECT_FALSE(QFileInfo(f.dir.filePath(w.key())).isSymLink()) << "written through the link";
        // A missing entry gives an empty value, which does not begin with the expected bytes, so a
        // file that was never written fails here too.
        EXPECT_TRUE(after.value(w.key()).startsWith(w.value()))
            << after.value(w.key()).left(40).toStdString();
        // Entries checked here are taken out, leaving only those that must match the folder as it
        // was.
        after.remove(w.key());
    }
    QMap<QString, QByteArray> untouched = before;
    // Removing a name that was not there before does nothing, so new files and replaced ones are
    // handled alike.
    for (const QString& name : c.written.keys())
        untouched.remove(name);
    // Both maps keep their keys sorted, so the lists compare directly. Hidden files are included,
    // so a temporary file or journal left behind fails the case.
    EXPECT_EQ(after.keys(), untouched.keys()) << "files came or went";
    for (auto e = untouched.begin(); e != untouched.end(); ++e)
        EXPECT_EQ(after.value(e.key()), e.value()) << e.key().toStdString() << " changed";
}

// GoogleTest needs test names that are unique and made of letters, digits and underscores, so two
// cases must still differ once caseName has converted their names.
INSTANTIATE_TEST_SUITE_P(Table, BatchTargets, ::testing::ValuesIn(kCases),
    [](const auto& info) { return test::caseName(info.param.name); });

} // namespace
