// The batch forms: the same conversions with no window, their refusals to
// overwrite, their messages and exit statuses, and the command line.

#include "csv/batch.h"
#include "csv/csvtesting.h"
#include "csv/csvwriter.h"

#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>

#include <functional>

using namespace lark;
using namespace lark::test;

namespace {

// Adds the batch runner to the folder of files each test gets. A test lays out catalogues or CSV
// files, converts one with run(), then checks the status, the text left in messages and what the
// target file holds. One test may convert several times, each run working on the files the earlier
// ones left.
class CsvBatchTest : public ConversionFolder
{
protected:
    // Clears messages before converting, so a test can compare the whole text with what this one
    // run printed. Read messages before calling run() again.
    int run(CsvDirection direction, const QString& file, bool replace, bool progress = false)
    {
        messages.clear();
        QTextStream stream(&messages);
        CsvBatchOptions options;
        options.replace = replace;
        options.progress = progress;
        return runCsvBatch(direction, file, options, stream);
    }

    // The exact bytes an export of these records must have: one csvLine per record in storage
    // order, the header record included, with nothing before, between or after.
    QByteArray csvOf(const std::vector<CardRecord>& records)
    {
        QByteArray csv;
        for (const CardRecord& record : records)
            csv += csvLine(record);
        return csv;
    }

    QString messages;
};

// Goes out and back through Golf.lkp, Golf.CSV and Golf.LKP. The import runs without replace and
// must succeed, so the test needs a file system where names differing only in case are two files.
TEST_F(CsvBatchTest, ConvertsBothWaysWithTheDerivedNames)
{
    makeCatalogue(path("Golf.lkp"), sampleRecords());
    EXPECT_EQ(run(CsvDirection::ToCsv, path("Golf.lkp"), false), 0) << messages.toStdString();
    EXPECT_TRUE(messages.isEmpty()) << "quiet when it works and shows no progress";
    EXPECT_EQ(bytesOf(path("Golf.CSV")), csvOf(sampleRecords()));

    EXPECT_EQ(run(CsvDirection::FromCsv, path("Golf.CSV"), false), 0) << messages.toStdString();
    EXPECT_EQ(recordsOf(path("Golf.LKP")), sampleRecords());
}

// A file saved on Linux or macOS, or an old Mac, or edited on several: every
// record arrives, and the line breaks inside the quoted notes stay as they were.
TEST_F(CsvBatchTest, ImportsEveryRecordWhateverTheLineEnds)
{
    std::vector<CardRecord> records = sampleRecords();
    // A lone LF here, and a CR, a CR LF and a closing LF in the next record, put each kind of
    // break inside quotes, where a reader that normalised line ends would change the text.
    records[1].notes = QStringLiteral("Corner ding.\nSigned.");
    records[2].statistics = QStringLiteral("1989 .291\r1990 .301\r\n1991 .288\n");
    const char* ends[] = { "\r\n", "\n", "\r" };
    struct Row
    {
        const char* name;
        std::function<const char*(size_t)> end; // of the line of record i
    };
    const Row rows[] = {
        { "CR LF", [&](size_t) { return ends[0]; } },
        { "LF", [&](size_t) { return ends[1]; } },
        { "CR", [&](size_t) { return ends[2]; } },
        { "mixed", [&](size_t i) { return ends[i % 3]; } },
    };
    for (const Row& row : rows) {
        QByteArray csv;
        // csvLine ends its line with CR LF; chopping those two bytes leaves room for the row's own
        // line end.
        for (size_t i = 0; i < records.size(); ++i)
            csv += csvLine(records[i]).chopped(2) + row.end(i);
        writeFile(path("ends.CSV"), csv);
        // Replace is on because from the second row onwards ends.LKP is already there from the row
        // before.
        EXPECT_EQ(run(CsvDirection::FromCsv, path("ends.CSV"), true), 0)
            << row.name << ": " << messages.toStdString();
        EXPECT_TRUE(messages.isEmpty()) << row.name << ": " << messages.toStdString();
        EXPECT_EQ(recordsOf(path("ends.LKP")), records) << row.name;
        EXPECT_EQ(run(CsvDirection::ToCsv, path("ends.LKP"), true), 0) << row.name;
        EXPECT_EQ(bytesOf(path("ends.CSV")), csvOf(records)) << row.name << ": written back with CR LF";
    }
}

// Spreadsheet money and an over-long record: the catalogue is made, the values
// are listed on the messages stream, and the status is 3; a clean file says nothing.
TEST_F(CsvBatchTest, ValuesItCouldNotReadAreListedWithStatusThree)
{
    QByteArray csv = "Card Name,Buy Price\r\n";
    // Each line yields two complaints. Unquoted, $0,234.50 splits at its comma into column 3 ($0)
    // and column 4 (234.50); the 27 commas open columns 5 to 31, and the last one puts "Stats" in
    // column 32, past the limit of 31. Eight lines give 16 complaints: five are listed and 11 only
    // counted.
    for (int i = 0; i < 8; ++i)
        csv += "\"Card " + QByteArray::number(i) + "\",\"\",$" + QByteArray::number(i) + ",234.50"
            + QByteArray(27, ',') + ",\"Stats\"\r\n";
    writeFile(path("money.CSV"), csv);
    EXPECT_EQ(run(CsvDirection::FromCsv, path("money.CSV"), false), kBatchValuesNotRead);
    EXPECT_EQ(messages,
        QStringLiteral(
            "16 values of %1 could not be read as their columns ask; %2 was made all the same:\n"
            "  record 2, column 3 (Buy Price): $0\n"
            "  record 2, column 32: \"Stats\"\n"
            "  record 3, column 3 (Buy Price): $1\n"
            "  record 3, column 32: \"Stats\"\n"
            "  record 4, column 3 (Buy Price): $2\n"
            "  and 11 more\n"
            "Numbers are read without a currency sign, thousands separators or quotes, dates as day "
            "numbers, and a card has at most 31 values.\n")
            .arg(path("money.CSV"), path("money.LKP")));
    // The line of column names counts as record 1, which is why the complaints start at record 2
    // and the catalogue has 9 records for 8 cards.
    EXPECT_EQ(recordsOf(path("money.LKP")).size(), 9u) << "every record imported";

    writeFile(path("clean.CSV"), csvOf(sampleRecords()));
    EXPECT_EQ(run(CsvDirection::FromCsv, path("clean.CSV"), false), 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.toStdString();
}

TEST_F(CsvBatchTest, NeverOverwritesWithoutReplace)
{
    makeCatalogue(path("cards.lkp"), sampleRecords());
    writeFile(path("cards.CSV"), "old\r\n");
    // One record only, so that its count tells this old catalogue from the one the import would
    // make from sampleRecords().
    makeCatalogue(path("cards.LKP"), { headerRecord(1, 1) });

    EXPECT_EQ(run(CsvDirection::ToCsv, path("cards.lkp"), false), kBatchFailed);
    EXPECT_EQ(messages,
        QStringLiteral("Error: %1 already exists; add --replace to replace it\n").arg(path("cards.CSV")));
    EXPECT_EQ(bytesOf(path("cards.CSV")), "old\r\n");

    EXPECT_EQ(run(CsvDirection::FromCsv, path("cards.CSV"), false), kBatchFailed);
    EXPECT_TRUE(messages.contains(QLatin1String("already exists"))) << messages.toStdString();
    EXPECT_EQ(recordsOf(path("cards.LKP")).size(), 1u);

    // The export has to come first: it replaces the "old" line with the sample records, which the
    // import below then reads back.
    EXPECT_EQ(run(CsvDirection::ToCsv, path("cards.lkp"), true), 0) << messages.toStdString();
    EXPECT_EQ(bytesOf(path("cards.CSV")), csvOf(sampleRecords()));
    EXPECT_EQ(run(CsvDirection::FromCsv, path("cards.CSV"), true), 0) << messages.toStdString();
    EXPECT_EQ(recordsOf(path("cards.LKP")), sampleRecords());
}

TEST_F(CsvBatchTest, FailuresPrintTheWindowsErrorText)
{
    makeCatalogue(path("held.LKP"), { headerRecord(1, 1) });
    writeFile(path("held.CSV"), csvOf(sampleRecords()));
    // The quote that is never closed is the fifth byte, counting from 1: three bytes for "A", one
    // comma, then the quote. The message expected below names that byte.
    writeFile(path("cut.CSV"), "\"A\",\"never closed");
    // CSV text under a catalogue's name: the target derived from self.LKP is self.LKP itself, so
    // converting it would write over its own input.
    writeFile(path("self.LKP"), csvOf(sampleRecords()));
    // Has to stay open until the loop is done, as the "held" row is refused only while this object
    // has the catalogue open.
    CatalogueFile mainWindow(path("held.LKP"));
    ASSERT_TRUE(mainWindow.open());

    struct Row
    {
        const char* name;
        CsvDirection direction;
        QString file;
        QString message;
    };
    const Row rows[] = {
        { "missing", CsvDirection::ToCsv, path("none.lkp"),
            QStringLiteral("Error: File Not Found\nThe catalogue %1 does not exist\n")
                .arg(path("none.lkp")) },
        { "held, even with --replace", CsvDirection::FromCsv, path("held.CSV"),
            QStringLiteral(
                "Error: Access Denied\nCan't write the catalogue %1: it is open in this Larkspur window\n")
                .arg(path("held.LKP")) },
        { "a CSV file named like its catalogue, even with --replace", CsvDirection::FromCsv, path("self.LKP"),
            QStringLiteral(
                "Error: Access Denied\nCan't write the catalogue %1: it is the CSV file being converted\n")
                .arg(path("self.LKP")) },
        { "bad input", CsvDirection::FromCsv, path("cut.CSV"),
            QStringLiteral(
                "Error: The file ends inside a quoted value of record 1, column 2 (Buy Date), whose "
                "quote opens at byte 5: a closing quote is missing\nCan't read the CSV file %1: it "
                "ends inside a quoted value\n")
                .arg(path("cut.CSV")) },
    };
    for (const Row& row : rows) {
        // Replace is on for every row, so none of these failures can come from the target merely
        // existing.
        EXPECT_EQ(run(row.direction, row.file, true), kBatchFailed) << row.name;
        EXPECT_EQ(messages, row.message) << row.name;
    }
    // A failed import leaves no catalogue behind, and the refused self.LKP keeps its bytes.
    EXPECT_FALSE(QFile::exists(path("cut.LKP")));
    EXPECT_EQ(bytesOf(path("self.LKP")), csvOf(sampleRecords()));
}

TEST_F(CsvBatchTest, ShowsProgressWhenAsked)
{
    makeCatalogue(path("cards.lkp"), sampleRecords());
    EXPECT_EQ(run(CsvDirection::ToCsv, path("cards.lkp"), false, true), 0);
    // The carriage return puts the count at the start of the line, and the line feed ends it after
    // the last one. For this small catalogue a single count appears, the total.
    EXPECT_EQ(messages, QStringLiteral("\rConverting Record #: 5\n"));
}

TEST_F(CsvBatchTest, ReadsItsFormsFromTheCommandLine)
{
    makeCatalogue(path("cards.lkp"), sampleRecords());
    const QString previous = QDir::currentPath();
    // The rows name their files without a folder, so these resolve only while the test's folder is
    // the current one.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    struct Row
    {
        QStringList arguments;
        // No value means the arguments ask for no conversion, which is also the answer to
        // --replace alone; it is distinct from status 0, a conversion that worked.
        std::optional<int> status;
        // A file that must exist after the row, or null where there is none to check.
        const char* made;
    };
    // The order matters: the third row makes the cards.CSV that the fourth imports, and the
    // cards.LKP made there is what the fifth is refused for and the sixth replaces.
    const Row rows[] = {
        { { "larkspur" }, std::nullopt, nullptr },
        { { "larkspur", "--replace" }, std::nullopt, nullptr },
        { { "larkspur", "--to-csv", "cards.lkp" }, 0, "cards.CSV" }, // a relative name, made absolute
        { { "larkspur", "--from-csv", "cards.CSV" }, 0, "cards.LKP" },
        { { "larkspur", "--from-csv", "cards.CSV" }, kBatchFailed, nullptr }, // exists now
        { { "larkspur", "--from-csv", "cards.CSV", "--replace" }, 0, "cards.LKP" },
        { { "larkspur", "--to-csv", "cards.lkp", "--from-csv", "cards.CSV" }, kBatchUsage, nullptr },
    };
    for (const Row& row : rows) {
        QCommandLineParser parser;
        parser.addOptions(csvBatchOptions());
        // parse() reports unknown options by returning false, where process() would end the whole
        // test program.
        ASSERT_TRUE(parser.parse(row.arguments)) << row.arguments.join(' ').toStdString();
        EXPECT_EQ(runCsvBatchFromCommandLine(parser), row.status) << row.arguments.join(' ').toStdString();
        if (row.made) {
            EXPECT_TRUE(QFile::exists(path(QString::fromLatin1(row.made)))) << row.made;
        }
    }
    // The current folder belongs to the whole process, so it is put back for the tests that follow
    // and before this test's folder goes away.
    QDir::setCurrent(previous);
}

} // namespace
