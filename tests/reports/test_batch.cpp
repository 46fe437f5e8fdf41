// The batch form: larkspur --report NAME --pdf OUT.pdf [--pages FROM-TO] CATALOGUE

#include "catalogue/labelslots.h"
#include "reportfixture.h"
#include "reports/batch.h"

#include <QCommandLineParser>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace lark;
using namespace lark::report;

namespace {

class BatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        catalogue = test::makeCatalogue(dir.filePath(QStringLiteral("cards.lkp")), test::numberedCards(50));
        pdf = dir.filePath(QStringLiteral("out.pdf"));
    }

    int run(const QString& report, const QString& pages = {}, const QString& file = {},
        const QString& settings = {})
    {
        out.clear();
        err.clear();
        QTextStream o(&out);
        QTextStream e(&err);
        return runReportBatch({ report, pdf, pages, file.isEmpty() ? catalogue : file, settings }, o, e);
    }

    int pdfPages() const
    {
        QProcess info;
        info.start(QStandardPaths::findExecutable(QStringLiteral("pdfinfo")), { pdf });
        info.waitForFinished(30000);
        const auto m
            = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info.readAllStandardOutput());
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }

    static void rawExec(const QString& file, const char* sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    QTemporaryDir dir;
    QString catalogue;
    QString pdf;
    QString out;
    QString err;
};

TEST_F(BatchTest, ListNamesEveryReport)
{
    EXPECT_EQ(run(QStringLiteral("list")), 0);
    const QStringList names = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(names.size(), 13); // the short reports first, then the later reports
    EXPECT_EQ(names.first(), QStringLiteral("justtitlereport"));
    EXPECT_EQ(names[12], QStringLiteral("justvaluereport"));
    EXPECT_TRUE(names.contains(QStringLiteral("justlenddatereport")));
}

TEST_F(BatchTest, WritesTheReportToPdf)
{
    EXPECT_EQ(run(QStringLiteral("justtitlereport")), 0) << err.toStdString();
    EXPECT_EQ(pdfPages(), 2);
    EXPECT_TRUE(out.contains(QStringLiteral("2 pages")));
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
}

TEST_F(BatchTest, PageRangesFollowTheirRule)
{
    catalogue = test::makeCatalogue(dir.filePath(QStringLiteral("many.lkp")), test::numberedCards(33 * 4));
    struct Row
    {
        const char* pages;
        int status;
        int written; // pages in the PDF; 0: none written
    };
    const Row rows[] = {
        { "", 0, 4 },
        { "2-3", 0, 2 },
        { "3", 0, 1 },
        { "0-0", 0, 4 },
        { "0-2", 0, 2 },
        { " 2 - 3 ", 0, 2 },
        { "3-0", 0, 2 },
        { "3-2", kBatchFailed, 0 },
        { "9-12", kBatchFailed, 0 },
        // Not N nor FROM-TO with bounds of 0 or more: refused, naming the text.
        { "-3", kBatchUsage, 0 },
        { "3-x", kBatchUsage, 0 },
        { "0", kBatchUsage, 0 },
        { "-1--1", kBatchUsage, 0 },
        { "2--1", kBatchUsage, 0 },
        { "two", kBatchUsage, 0 },
        { "1-2-3", kBatchUsage, 0 },
        { "1,3", kBatchUsage, 0 },
    };
    for (const Row& row : rows) {
        QFile::remove(pdf);
        EXPECT_EQ(run(QStringLiteral("JustTitleReport"), QString::fromLatin1(row.pages)), row.status)
            << row.pages << ": " << err.toStdString();
        if (row.status == kBatchUsage) {
            EXPECT_TRUE(err.contains(QStringLiteral("\"%1\"").arg(QString::fromLatin1(row.pages))))
                << row.pages << ": " << err.toStdString();
        }
        EXPECT_EQ(QFile::exists(pdf), row.written > 0) << row.pages;
        if (row.written > 0) {
            EXPECT_EQ(pdfPages(), row.written) << row.pages;
        }
    }
}

TEST_F(BatchTest, BadInputGetsAClearMessageAndAFailingStatus)
{
    const QString missing = dir.filePath(QStringLiteral("missing.lkp"));
    const QString damaged
        = test::makeCatalogue(dir.filePath(QStringLiteral("damaged.lkp")), test::numberedCards(3));
    rawExec(damaged, "DROP INDEX titlekeykey");
    const QString empty = test::makeCatalogue(dir.filePath(QStringLiteral("empty.lkp")), {});
    struct Row
    {
        const char* name;
        QString report;
        QString file;
        int status;
        QStringList said;
    };
    const std::vector<Row> rows = {
        { "unknown report", QStringLiteral("nosuchreport"), {}, kBatchUsage,
            { "Unknown report", "--report list" } },
        { "missing catalogue", QStringLiteral("justtitlereport"), missing, kBatchFailed,
            { "File Access Error", "could not be opened", "File Not Found (2)", "Halt: Disk Error" } },
        { "damaged keys", QStringLiteral("justtitlereport"), damaged, kBatchFailed,
            { "key file is invalid", "Halt: Invalid Key!" } },
        { "no entry", QStringLiteral("justvaluereport"), {}, kBatchFailed, { "no entry" } },
        { "empty catalogue", QStringLiteral("justtitlereport"), empty, kBatchFailed, { "no entry" } },
    };
    for (const Row& row : rows) {
        QFile::remove(pdf);
        EXPECT_EQ(run(row.report, {}, row.file), row.status) << row.name;
        for (const QString& said : row.said)
            EXPECT_TRUE(err.contains(said)) << row.name << ": " << err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf)) << row.name;
    }
    EXPECT_FALSE(QFile::exists(missing)) << "the batch form never creates a catalogue";
}

TEST_F(BatchTest, ACatalogueAnotherProgramHoldsForWritingPrints)
{
    // As the window holds its catalogue: others may read it, not write it.
    QProcess holder;
    holder.start(QStringLiteral("flock"),
        { QStringLiteral("-x"), catalogue, QStringLiteral("-c"),
            QStringLiteral("echo locked; exec sleep 30") });
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    EXPECT_EQ(run(QStringLiteral("justtitlereport")), 0) << err.toStdString();
    EXPECT_TRUE(QFile::exists(pdf));
    holder.kill();
    holder.waitForFinished();
}

TEST_F(BatchTest, CaptionsComeFromTheSettingsFile)
{
    const QString ini = dir.filePath(QStringLiteral("Larkspur.ini"));
    QFile settings(ini);
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[field1]\nf1=Player\n");
    settings.close();
    ASSERT_EQ(run(QStringLiteral("justtitlereport"), {}, {}, ini), 0) << err.toStdString();
    QProcess text;
    text.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")), { pdf, QStringLiteral("-") });
    ASSERT_TRUE(text.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("Player")));
    labelSlots().resetToDefaults();
}

TEST_F(BatchTest, WithoutACatalogueNamedTheOneUsedLastIsTaken)
{
    const QString ini = dir.filePath(QStringLiteral("Larkspur.ini"));
    QFile settings(ini);
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(QStringLiteral("[CurrentFile]\nQuenbyFile=%1\n").arg(catalogue).toUtf8());
    settings.close();
    out.clear();
    err.clear();
    {
        QTextStream o(&out);
        QTextStream e(&err);
        EXPECT_EQ(runReportBatch({ QStringLiteral("justtitlereport"), pdf, {}, {}, ini }, o, e), 0);
    }
    EXPECT_EQ(pdfPages(), 2) << err.toStdString();

    // With no catalogue used yet, the form says how it goes.
    const QString none = dir.filePath(QStringLiteral("None.ini"));
    QFile::remove(pdf);
    {
        QTextStream o(&out);
        QTextStream e(&err);
        EXPECT_EQ(runReportBatch({ QStringLiteral("justtitlereport"), pdf, {}, {}, none }, o, e), kBatchUsage);
    }
    EXPECT_TRUE(err.contains(QStringLiteral("Usage:")));
    EXPECT_FALSE(QFile::exists(pdf));
    labelSlots().resetToDefaults();
}

TEST(BatchCommandLine, TheOptionsParse)
{
    QCommandLineParser parser;
    addReportBatchOptions(parser);
    parser.addPositionalArgument(QStringLiteral("catalogue"), QStringLiteral("The catalogue."));
    ASSERT_TRUE(parser.parse(
        { "larkspur", "--report", "justtitlereport", "--pdf", "o.pdf", "--pages", "1-2", "c.lkp" }));
    EXPECT_TRUE(isReportBatch(parser));
    EXPECT_EQ(parser.value(QStringLiteral("pdf")), QStringLiteral("o.pdf"));
    EXPECT_EQ(parser.value(QStringLiteral("pages")), QStringLiteral("1-2"));
    EXPECT_EQ(parser.positionalArguments(), QStringList({ "c.lkp" }));
    // A range the form cannot read reaches the batch as it was typed, to be refused there.
    QCommandLineParser negative;
    addReportBatchOptions(negative);
    ASSERT_TRUE(negative.parse({ "larkspur", "--report", "justtitlereport", "--pages", "-3", "c.lkp" }));
    EXPECT_EQ(negative.value(QStringLiteral("pages")), QStringLiteral("-3"));
    // --help states the page-range rule, once.
    const QString help = negative.helpText();
    EXPECT_EQ(help.count(QStringLiteral("0 leaving that end open")), 1) << help.toStdString();
    EXPECT_TRUE(help.contains(QStringLiteral("5-0 from the fifth page to")));
    QCommandLineParser plain;
    addReportBatchOptions(plain);
    ASSERT_TRUE(plain.parse({ "larkspur", "c.lkp" }));
    EXPECT_FALSE(isReportBatch(plain));
}

} // namespace
