// The two conversions as jobs: what they write, that a failure anywhere leaves
// the target as it was and nothing beside it, and which files they refuse.

#include "csv/conversion.h"
#include "csv/csvtesting.h"
#include "runtime/faultvfs.h"

#include <QFile>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace lark;
using namespace lark::test;

namespace {

// Adds the running of jobs to the folder and file helpers of ConversionFolder. A job is opened
// first and then stepped until it is no longer running; whether it ended well is asked separately
// through done() and failed().
class ConversionTest : public ConversionFolder
{
protected:
    // Runs a prepared job to its end, a few records a step.
    static void finish(Conversion& job)
    {
        // The guard ends the loop after a million steps, so a job that never finishes shows up as
        // a failed check on done() or failed() instead of a hanging test.
        for (int guard = 0; job.running() && guard < 1000000; ++guard)
            job.step(7);
    }

    // Gives count + 1 records, since the header comes first. The 1400 characters of notes make the
    // files large: 3000 cards carry 4.2 million characters of notes alone, which leaves room for a
    // failure part way.
    static std::vector<CardRecord> manyCards(int count)
    {
        std::vector<CardRecord> records { headerRecord(81521, 1) };
        for (int i = 0; i < count; ++i) {
            CardRecord card;
            card.cardName = QStringLiteral("Card %1").arg(i);
            card.notes = QString(1400, QLatin1Char('n'));
            card.value = i;
            buildKeys(card);
            records.push_back(card);
        }
        return records;
    }

    // False means that opening failed or that the job did not complete. The job is gone when this
    // returns, so callers look up the reason in the global error state, not in the job.
    bool exportTo(const QString& catalogue, const QString& csv)
    {
        CsvExport job(catalogue, csv);
        if (!job.openSource() || !job.openTarget())
            return false;
        finish(job);
        return job.done();
    }
};

TEST(DerivedName, ReplacesTheExtensionOfTheFileNameOnly)
{
    struct Row
    {
        const char* path;
        const char* extension;
        const char* derived;
    };
    // What counts is the last dot of the last path part. A dot in a folder name is left alone,
    // "cards.2024.lkp" loses just ".lkp", and in ".cards" the leading dot begins the name, so the
    // extension is added behind it.
    const Row rows[] = {
        { "/c/Cards/Baseball.lkp", "CSV", "/c/Cards/Baseball.CSV" },
        { "/c/Cards/Baseball.CSV", "LKP", "/c/Cards/Baseball.LKP" },
        { "/c/My.Cards/Set.lkp", "CSV", "/c/My.Cards/Set.CSV" },
        { "/c/My.Cards/Set", "CSV", "/c/My.Cards/Set.CSV" },
        { "/c/cards.2024.lkp", "CSV", "/c/cards.2024.CSV" },
        { "/c/cards.", "CSV", "/c/cards.CSV" },
        { "/c/.cards", "LKP", "/c/.cards.LKP" },
        { "Set.lkp", "CSV", "Set.CSV" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(derivedName(QString::fromUtf8(row.path), QString::fromUtf8(row.extension)),
            QString::fromUtf8(row.derived))
            << row.path;
}

TEST_F(ConversionTest, ExportThenImportReproducesEveryRecordInOrder)
{
    const std::vector<CardRecord> records = sampleRecords();
    makeCatalogue(path("cards.lkp"), records);
    ASSERT_TRUE(exportTo(path("cards.lkp"), path("cards.CSV"))) << describeError().toStdString();

    CsvImport job(path("cards.CSV"), path("back.lkp"));
    // The three opening calls are made in this order, joined by && so that a failure stops the
    // rest and its error is the one described.
    ASSERT_TRUE(job.openSource() && job.claimTarget() && job.openTarget()) << describeError().toStdString();
    // Two of the five records are taken, so the job is caught in the middle: the count has moved,
    // but the target must not be visible yet.
    EXPECT_EQ(job.step(2), 2);
    EXPECT_EQ(job.count(), 2);
    EXPECT_TRUE(job.running());
    EXPECT_FALSE(QFile::exists(path("back.lkp"))) << "the target appears only when complete";
    finish(job);
    ASSERT_TRUE(job.done()) << describeError(job.error()).toStdString();
    // Five: the header and four cards, the deleted one among them.
    EXPECT_EQ(job.count(), qint32(records.size()));

    EXPECT_EQ(recordsOf(path("back.lkp")), records) << "the header and the deleted card included";
    EXPECT_EQ(entries(), QStringList({ "back.lkp", "cards.CSV", "cards.lkp" }));

    // Every key was built: the file opens for writing and its key order skips the header.
    CatalogueFile back(path("back.lkp"));
    ASSERT_TRUE(back.open()) << describeError().toStdString();
    // Four names come back from five records. The deleted "Rookie Card, Gold Foil" is still in the
    // key order; the header is what drops out.
    CatalogueFile::View view(back, Key::CardName);
    ASSERT_TRUE(view.open());
    QStringList names;
    while (view.next())
        names << back.record.cardName;
    EXPECT_EQ(names,
        QStringList(
            { "\"Lefty\" Joe Marrow", "René Dufresne", "Rookie Card, Gold Foil", "Tobias Wrenfield" }));
}

TEST_F(ConversionTest, AHeaderOnlyCatalogueGivesExactlyOneLine)
{
    makeCatalogue(path("new.lkp"), { headerRecord(81521, 3921544) });
    ASSERT_TRUE(exportTo(path("new.lkp"), path("new.CSV")));
    EXPECT_EQ(bytesOf(path("new.CSV")), csvLine(headerRecord(81521, 3921544)));
}

TEST_F(ConversionTest, TheExportWritesWhatTheStoreReadsFromAFileWrittenElsewhere)
{
    makeCatalogue(path("foreign.lkp"), sampleRecords());
    // Another program's writes: a text over its width with trailing blanks, numbers
    // beyond their fields' ranges.
    sqlite3* db = nullptr;
    // Writing through SQLite directly goes round CatalogueFile, which is how values that do not
    // fit the record layout get into the file.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path("foreign.lkp")).constData(), &db), SQLITE_OK);
    // printf with %.*c repeats the character, so the title becomes 150 x and two blanks. 1 << 40
    // needs more than 32 bits. Position 2 is the first card, as the header holds position 1.
    const char* sql = "UPDATE cards SET title = printf('%.*c', 150, 'x') || '  ',"
                      " songs = 'A \"quoted\" stat   ', deleted = 300, createddate = 1 << 40, value = -5"
                      " WHERE position = 2";
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);

    ASSERT_TRUE(exportTo(path("foreign.lkp"), path("foreign.CSV")));
    QByteArray expected;
    // The expected lines come from the records as CatalogueFile reads them, so the export has to
    // cut and limit values just as the store does.
    for (const CardRecord& record : recordsOf(path("foreign.lkp")))
        expected += csvLine(record);
    EXPECT_EQ(bytesOf(path("foreign.CSV")), expected);
    // Fixes one result outright, since the comparison above would also hold if the store and the
    // export were wrong in the same way. The line break in front shows that the title opens its
    // line.
    EXPECT_TRUE(expected.contains("\r\n\"" + QByteArray(100, 'x') + "\",")) << "the title cut to its width";
}

// Any SQLite tool can put a NUL, a control-Z or another control character into a
// text: export then import gives every text back as it was, in every column.
TEST_F(ConversionTest, ControlCharactersInEveryTextSurviveExportAndImport)
{
    QString rest;
    // Control-Z is left out here because it is put in front of every text further down, together
    // with the NUL.
    for (char16_t c = 1; c < 0x20; ++c)
        if (c != 0x1A)
            rest += QChar(c);
    rest += QStringLiteral("\x7F\",\"\"\u00E9,end");
    std::vector<CardRecord> records = sampleRecords();
    int turn = 0;
    for (CardRecord& card : records) {
        for (const FieldDef* def : storedFields()) {
            if (def->kind != FieldKind::Text)
                continue;
            // A NUL and a control-Z in front, then the others, turned round by column.
            const qsizetype shift = (3 * turn++) % rest.size();
            // `rest` has 40 characters and the start moves on by 3 for each text: 0, 3, 6, and at
            // the fifteenth text 42 % 40 = 2. Narrow columns, which keep just the beginning, thus
            // get different characters from one field to the next.
            const QString text = QString(QChar(0)) + QChar(0x1A) + rest.mid(shift) + rest.left(shift);
            // Cut to the width so that the store has nothing to shorten. `rest` contains no blank,
            // so no text can end in one and lose it to trimming.
            textOf(card, *def) = text.left(def->width);
        }
    }
    makeCatalogue(path("controls.lkp"), records);
    // Checked before the export, so that a difference found later must come from the CSV side and
    // not from the store.
    ASSERT_EQ(recordsOf(path("controls.lkp")), records) << "the catalogue holds them as they are";

    ASSERT_TRUE(exportTo(path("controls.lkp"), path("controls.CSV"))) << describeError().toStdString();
    CsvImport job(path("controls.CSV"), path("back.lkp"));
    ASSERT_TRUE(job.openTarget());
    finish(job);
    ASSERT_TRUE(job.done()) << job.error().text.toStdString();
    const std::vector<CardRecord> back = recordsOf(path("back.lkp"));
    // Must stop the test on a mismatch, because the loop below uses the same index for both lists.
    ASSERT_EQ(back.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        for (const FieldDef* def : storedFields()) {
            if (def->kind == FieldKind::Text) {
                // Compared field by field first so that a failure names the record and the column;
                // the comparison of whole records at the end takes in the numbers as well.
                EXPECT_EQ(textOf(back[i], *def), textOf(records[i], *def))
                    << "record " << i + 1 << ", " << def->name;
            }
        }
    }
    EXPECT_EQ(back, records);
}

// Bytes that are not UTF-8 (another tool's Latin-1, a cut character) would be read
// back as other characters: the export refuses them, naming the record and the
// field, and writes nothing.
TEST_F(ConversionTest, TheExportRefusesATextThatIsNotUtf8)
{
    makeCatalogue(path("foreign.lkp"), sampleRecords());
    // An older CSV stands at the target, so the test can see that a refused export leaves it
    // untouched.
    writeFile(path("foreign.CSV"), "old\r\n");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path("foreign.lkp")).constData(), &db), SQLITE_OK);
    // The cast to TEXT keeps the bytes as they are. 0xE9 is the fourth byte and would have to be
    // followed by a continuation byte, but 0x20 comes next; 0xC3 at the end is a character cut
    // off. The message names the first bad byte. Position 3 is the second card.
    const char* sql = "UPDATE cards SET contents = CAST(X'52656EE920C3' AS TEXT) WHERE position = 3";
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);

    EXPECT_FALSE(exportTo(path("foreign.lkp"), path("foreign.CSV")));
    EXPECT_EQ(lastError().code, Err::InvalidRecordDeclaration);
    EXPECT_EQ(lastError().text,
        QStringLiteral(
            "Record 3 (\"Lefty\" Joe Marrow), column 29 (Notes), holds byte 0xE9 (byte 4 of the "
            "text), which is not UTF-8 text: a CSV file cannot carry it, so no CSV file was written"));
    EXPECT_EQ(bytesOf(path("foreign.CSV")), "old\r\n");
    EXPECT_EQ(entries(), QStringList({ "foreign.CSV", "foreign.lkp" }));
}

TEST_F(ConversionTest, AnEmptyCsvGivesAnEmptyKeyedCatalogue)
{
    writeFile(path("empty.CSV"), {});
    CsvImport job(path("empty.CSV"), path("empty.lkp"));
    ASSERT_TRUE(job.openTarget());
    finish(job);
    ASSERT_TRUE(job.done());
    CatalogueFile made(path("empty.lkp"));
    ASSERT_TRUE(made.open()) << describeError().toStdString();
    // No header record is added either: the catalogue opens normally and holds nothing.
    EXPECT_EQ(made.recordCount(), 0);
}

TEST_F(ConversionTest, AnExportFailingPartWayLeavesTheOldCsvAndNothingElse)
{
    makeCatalogue(path("cards.lkp"), manyCards(3000));
    // The numbers pick how far the export gets before a read fails, from the very first read to
    // one well into the data.
    for (const int failing : { 1, 8, 60, 400 }) {
        // Written anew on each pass, so that one pass cannot hide or cause a failure in the next.
        writeFile(path("cards.CSV"), "old contents\r\n");
        faults::failAt(faults::Op::Read, failing);
        CsvExport job(path("cards.lkp"), path("cards.CSV"));
        // An early fault may already stop the opening; the job must then report failure in the
        // same way as one that fails while stepping.
        if (job.openSource() && job.openTarget())
            finish(job);
        faults::reset();
        EXPECT_TRUE(job.failed()) << "read " << failing;
        EXPECT_EQ(job.error().code, Err::FileSystemError) << "read " << failing;
        EXPECT_EQ(bytesOf(path("cards.CSV")), "old contents\r\n") << "read " << failing;
        EXPECT_EQ(entries(), QStringList({ "cards.CSV", "cards.lkp" })) << "read " << failing;
    }
}

TEST_F(ConversionTest, AnImportFailingPartWayLeavesTheOldCatalogueAndNothingElse)
{
    const std::vector<CardRecord> old = sampleRecords();
    makeCatalogue(path("cards.LKP"), old);
    QByteArray csv;
    // 2001 lines, as manyCards() puts a header in front.
    for (const CardRecord& card : manyCards(2000))
        csv += csvLine(card);
    writeFile(path("cards.CSV"), csv);

    for (const int failing : { 1, 3, 20, 200 }) {
        faults::failAt(faults::Op::Write, failing);
        CsvImport job(path("cards.CSV"), path("cards.LKP"));
        if (job.openSource() && job.claimTarget() && job.openTarget())
            finish(job);
        // Cleared before the checks, because recordsOf() opens the catalogue again and must not
        // meet the injected fault.
        faults::reset();
        EXPECT_TRUE(job.failed()) << "write " << failing;
        EXPECT_EQ(job.error().code, Err::FileSystemError) << "write " << failing;
        EXPECT_EQ(recordsOf(path("cards.LKP")), old) << "write " << failing;
        EXPECT_EQ(entries(), QStringList({ "cards.CSV", "cards.LKP" })) << "write " << failing;
    }
}

TEST_F(ConversionTest, BadInputHalfWayIsReportedAndLosesNothing)
{
    const std::vector<CardRecord> old = sampleRecords();
    makeCatalogue(path("cards.LKP"), old);
    struct Row
    {
        const char* name;
        QByteArray tail;
        const char* message;
    };
    // The second tail gives its length, 7, because it contains a NUL, at which a plain string
    // literal would end. The third has more text after the control-Z, which is what makes it an
    // error here.
    const Row rows[] = {
        { "a quote never closed", "\"Truncated, in the middle of its notes", "a closing quote is missing" },
        { "a NUL byte outside quotes", QByteArray("Card\0\r\n", 7), "outside any quoted value" },
        { "a control-Z with more after it", "Card\x1A\r\n\"More\"\r\n", "control-Z" },
    };
    for (const Row& row : rows) {
        QByteArray csv;
        // 601 good lines come before the bad tail, so the job has already read records when it
        // fails.
        for (const CardRecord& card : manyCards(600))
            csv += csvLine(card);
        writeFile(path("cards.CSV"), csv + row.tail);
        CsvImport job(path("cards.CSV"), path("cards.LKP"));
        // Opening succeeds, as the bad part lies at the end of the file and is met while stepping.
        ASSERT_TRUE(job.openTarget()) << row.name;
        finish(job);
        EXPECT_TRUE(job.failed()) << row.name;
        EXPECT_EQ(job.error().code, Err::InvalidRecordDeclaration) << row.name;
        EXPECT_TRUE(job.error().text.contains(QLatin1String(row.message))) << job.error().text.toStdString();
        EXPECT_EQ(recordsOf(path("cards.LKP")), old) << row.name;
        EXPECT_EQ(entries(), QStringList({ "cards.CSV", "cards.LKP" })) << row.name;
    }
}

TEST_F(ConversionTest, ACatalogueChosenAsCsvIsRefusedAndNothingIsMade)
{
    makeCatalogue(path("cards.lkp"), sampleRecords());
    // Source and target differ in nothing but the case of the extension. On a file system that
    // tells case apart, a leftover "cards.LKP" would show in the list of entries below.
    CsvImport job(path("cards.lkp"), path("cards.LKP"));
    ASSERT_TRUE(job.openTarget());
    finish(job);
    EXPECT_TRUE(job.failed());
    EXPECT_EQ(
        job.error().text, QStringLiteral("The file is a catalogue or another database, not a CSV file"));
    EXPECT_EQ(entries(), QStringList({ "cards.lkp" }));
}

// A picture renamed .csv: its signature holds a control-Z, with the picture after it.
TEST_F(ConversionTest, APictureChosenAsCsvIsRefusedAndNothingIsMade)
{
    // The length of 26 is given because the bytes include NULs. The CR LF after "PNG" ends the
    // first record, which puts the control-Z, byte 7 of the file, in record 2, as the message
    // says.
    writeFile(path("photo.csv"), QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06", 26));
    CsvImport job(path("photo.csv"), path("photo.LKP"));
    ASSERT_TRUE(job.openTarget());
    finish(job);
    EXPECT_TRUE(job.failed());
    EXPECT_EQ(job.error().code, Err::InvalidRecordDeclaration);
    EXPECT_EQ(job.error().text,
        QStringLiteral("The file holds a control-Z (byte 7) in record 2, outside any quoted value, with more "
                       "after it, so it is not a CSV text file"));
    EXPECT_EQ(entries(), QStringList({ "photo.csv" }));
}

TEST_F(ConversionTest, RefusesFilesThatAreMissingOrInUse)
{
    makeCatalogue(path("cards.lkp"), sampleRecords());
    makeCatalogue(path("held.lkp"), sampleRecords());
    writeFile(path("cards.CSV"), csvLine(headerRecord(1, 1)));
    // Stays open to the end of the test and so plays the part of the catalogue in use.
    CatalogueFile mainWindow(path("held.lkp"));
    ASSERT_TRUE(mainWindow.open());

    // A flock belongs to the open file description, not to the process. This separate descriptor
    // can therefore block the jobs as another program would, although all run in one process.
    const int other = ::open(QFile::encodeName(path("cards.lkp")).constData(), O_RDONLY);
    ASSERT_GE(other, 0);

    struct Row
    {
        const char* name;
        std::function<bool()> run;
        int code;
    };
    const Row rows[] = {
        { "export of a missing catalogue",
            [&] { return CsvExport(path("none.lkp"), path("none.CSV")).openSource(); }, Err::FileNotFound },
        { "export from a missing folder",
            [&] { return CsvExport(path("no/cards.lkp"), path("no/cards.CSV")).openSource(); },
            Err::PathNotFound },
        { "export of a folder", [&] { return CsvExport(dir.path(), path("x.CSV")).openSource(); },
            Err::AccessDenied },
        { "export onto the catalogue it reads",
            [&] { return CsvExport(path("cards.lkp"), path("cards.lkp")).openTarget(); }, Err::AccessDenied },
        { "export into a missing folder",
            [&] { return CsvExport(path("cards.lkp"), path("no/cards.CSV")).openTarget(); },
            Err::PathNotFound },
        { "import of a missing CSV",
            [&] { return CsvImport(path("none.CSV"), path("none.LKP")).openSource(); }, Err::FileNotFound },
        { "import of a folder", [&] { return CsvImport(dir.path(), path("x.LKP")).openSource(); },
            Err::AccessDenied },
        { "import onto the catalogue open in the main window",
            [&] { return CsvImport(path("cards.CSV"), path("held.lkp")).claimTarget(); }, Err::AccessDenied },
        { "import onto a catalogue locked by another program",
            [&] {
                ::flock(other, LOCK_EX);
                // The result is kept in a variable so that the lock can be dropped before
                // returning; a lock left in place would disturb the rows that follow.
                const bool claimed = CsvImport(path("cards.CSV"), path("cards.lkp")).claimTarget();
                ::flock(other, LOCK_UN);
                return claimed;
            },
            Err::AccessDenied },
        { "export onto a catalogue locked by another program",
            [&] {
                ::flock(other, LOCK_EX);
                // Source and target are different catalogues here, so this is not the case of an
                // export onto the file it reads.
                const bool opened = CsvExport(path("held.lkp"), path("cards.lkp")).openTarget();
                ::flock(other, LOCK_UN);
                return opened;
            },
            Err::AccessDenied },
        { "import into a missing folder",
            [&] { return CsvImport(path("cards.CSV"), path("no/cards.LKP")).openTarget(); },
            Err::PathNotFound },
    };
    // Taken after the setup and before the first row, to be compared once all the refusals are
    // over.
    const QStringList before = entries();
    const std::vector<CardRecord> held = recordsOf(path("cards.lkp"));
    for (const Row& row : rows) {
        // The error state is shared and outlives a job; without clearing it, a row that set no
        // error could pass on the code of the row before.
        clearError();
        EXPECT_FALSE(row.run()) << row.name;
        EXPECT_EQ(errorCode(), row.code) << row.name;
    }
    ::close(other);
    EXPECT_EQ(entries(), before) << "nothing made, nothing left behind";
    EXPECT_EQ(recordsOf(path("cards.lkp")), held);
}

TEST_F(ConversionTest, AnImportHoldsTheTargetUntilTheNewFileIsInPlace)
{
    makeCatalogue(path("cards.LKP"), { headerRecord(1, 1) });
    // Two lines, against one record in the old catalogue, so the record count at the end tells the
    // new file from the old.
    writeFile(path("cards.CSV"), csvLine(headerRecord(2, 2)) + csvLine(sampleRecords()[1]));
    CsvImport job(path("cards.CSV"), path("cards.LKP"));
    job.setReplacing(Replacing::anything());
    ASSERT_TRUE(job.openTarget());
    CatalogueFile meanwhile(path("cards.LKP"));
    // The import has not taken a step yet, but the target is already held, so opening it is
    // refused.
    EXPECT_FALSE(meanwhile.open());
    EXPECT_EQ(errorCode(), Err::AccessDenied);
    finish(job);
    ASSERT_TRUE(job.done());
    // The job object still exists at this point, so the hold must end when the import completes
    // and not when the job is destroyed.
    EXPECT_TRUE(meanwhile.open()) << describeError().toStdString();
    EXPECT_EQ(meanwhile.recordCount(), 2);
}

} // namespace
