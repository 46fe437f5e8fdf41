// The batch form: larkspur --report NAME --pdf OUT.pdf [--pages FROM-TO] CATALOGUE

#include "catalogue/labelslots.h"
#include "reports/batch.h"
#include "reports/painter.h"
#include "reports/shortreports.h"
#include "runtime/faultvfs.h"
#include "support/reportfixture.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <csignal>

using namespace lark;
using namespace lark::report;

namespace {

// Runs the batch form of the reports inside the test process and judges it from outside: by the
// status it returns, the text on its two streams and the PDF it leaves. SetUp makes a temporary
// directory with a catalogue of 50 cards and fixes the PDF path; run() passes those members on, so
// a test points catalogue or pdf elsewhere before calling it. PDFs are read back with the pdfinfo
// and pdftotext programs, which must be on the PATH. Some tests also cause trouble on purpose,
// with a damaged index, failing reads, a held lock or a cap on file size. The last test needs no
// fixture and checks only how the command line is parsed.
class BatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        catalogue = test::makeCatalogue(dir.filePath(QStringLiteral("cards.lkp")), test::numberedCards(50));
        pdf = dir.filePath(QStringLiteral("out.pdf"));
    }

    // An empty file stands for the fixture's catalogue, so this helper cannot express a run
    // without a catalogue; a test of that case has to call runReportBatch itself.
    int run(const QString& report, const QString& pages = {}, const QString& file = {},
        const QString& settings = {})
    {
        // Both texts start empty, so what a test finds in them after a call comes from that run
        // and not from an earlier one in the same loop.
        out.clear();
        err.clear();
        QTextStream o(&out);
        QTextStream e(&err);
        return runReportBatch({ report, pdf, pages, file.isEmpty() ? catalogue : file, settings }, o, e);
    }

    // Asks pdfinfo and picks the number from its "Pages:" line. A missing or unreadable PDF gives
    // no such line and counts as 0, so a failed run shows up as a wrong count rather than a crash.
    int pdfPages() const
    {
        QProcess info;
        info.start(QStandardPaths::findExecutable(QStringLiteral("pdfinfo")), { pdf });
        info.waitForFinished(30000);
        const auto m
            = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info.readAllStandardOutput());
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }

    // Runs SQL on the catalogue through SQLite directly, past the catalogue code, to bring about
    // states that code would not leave. It returns void because ASSERT_EQ needs that; a failed
    // open ends this helper but not the test that called it.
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

TEST_F(BatchTest, ListNamesEveryReportBesideItsMenuText)
{
    const QString ini = dir.filePath(QStringLiteral("list.ini"));
    QFile settings(ini);
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // Only the caption of field 3 changes. The report's name short-by-brand must stay as it is
    // while its menu text says Maker, and Buy Date, which the file does not mention, must keep its
    // default.
    settings.write("[field3]\nf3=Maker\n");
    settings.close();
    ASSERT_EQ(run(QStringLiteral("list"), {}, {}, ini), 0) << err.toStdString();
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), qsizetype(batchReports().size()));
    // Splits a line at its first space into name and menu text; trimming drops the padding between
    // the two columns. An unlisted name gives a text no menu entry has, so the failure message
    // shows what went wrong.
    const auto lineOf = [&lines](const QString& name) {
        for (const QString& line : lines) {
            if (line.section(QLatin1Char(' '), 0, 0) == name)
                return line.section(QLatin1Char(' '), 1).trimmed();
        }
        return QStringLiteral("(not listed)");
    };
    EXPECT_EQ(lines.first().section(QLatin1Char(' '), 0, 0), QStringLiteral("short-by-card-name"));
    EXPECT_EQ(lineOf(QStringLiteral("short-by-card-name")),
        QStringLiteral("Print Sorted by Card Name - Short Report"));
    // The menu texts name the captions as the window shows them now.
    EXPECT_EQ(
        lineOf(QStringLiteral("short-by-brand")), QStringLiteral("Print Sorted by Maker - Short Report"));
    EXPECT_EQ(lineOf(QStringLiteral("short-by-buy-date")),
        QStringLiteral("Print Sorted by Buy Date - Short Report"));
    EXPECT_EQ(lineOf(QStringLiteral("card-name-list")), QStringLiteral("Print Card Name List"));
    EXPECT_EQ(
        lineOf(QStringLiteral("labels-address")), QStringLiteral("Print Address Labels (1\" x 2.63\")"));
    EXPECT_EQ(lineOf(QStringLiteral("custom-report")), QStringLiteral("Custom Report"));
}

TEST_F(BatchTest, ReportsAreFoundByTheirNamesAndFormerNames)
{
    struct Row
    {
        const char* given;
        const char* found; // the report's name; nullptr: none
    };
    // Names match whatever their case and with spaces around them, and a former name leads to the
    // report's present one. A mere beginning such as short-by finds nothing, though several names
    // start with it.
    const Row rows[] = {
        { "short-by-card-name", "short-by-card-name" },
        { "Short-By-Brand", "short-by-brand" },
        { " justtitlereport ", "short-by-card-name" },
        { "JUSTLENDDATEREPORT", "short-by-buy-date" },
        { "justlenttoreport", "short-by-position" },
        { "printtitlelist", "card-name-list" },
        { "titlereviewreport", "notes-by-card-name" },
        { "avery5160", "labels-address" },
        { "filefolder5066", "labels-file-folder" },
        { "customreport", "custom-report" },
        { "custom-report", "custom-report" },
        { "short-by", nullptr },
        { "", nullptr },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.given);
        const BatchReport* report = findBatchReport(QString::fromLatin1(row.given));
        // Rows that expect no report end here, since the checks below read the report's name
        // through the pointer.
        if (!row.found) {
            EXPECT_EQ(report, nullptr);
            continue;
        }
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->name, QString::fromLatin1(row.found));
    }
    QStringList names = batchReportNames();
    // Two reports sharing a name would leave the list shorter than the table of reports, and the
    // comparison would fail.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), qsizetype(batchReports().size())) << "every report has a name of its own";
}

TEST_F(BatchTest, WritesTheReportToPdf)
{
    EXPECT_EQ(run(QStringLiteral("justtitlereport")), 0) << err.toStdString();
    // At 33 entries a page, 50 cards fill one page and put 17 on a second.
    EXPECT_EQ(pdfPages(), 2);
    EXPECT_TRUE(out.contains(QStringLiteral("2 pages")));
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
}

TEST_F(BatchTest, PageRangesFollowTheirRule)
{
    // 33 * 4 = 132 cards fill exactly four pages, so the counts below also show that no empty
    // fifth page follows a full last one.
    catalogue = test::makeCatalogue(dir.filePath(QStringLiteral("many.lkp")), test::numberedCards(33 * 4));
    struct Row
    {
        const char* pages;
        int status;
        int written; // pages in the PDF; 0: none written
    };
    // A 0 leaves its end open: 0-2 gives pages 1 and 2, 3-0 gives pages 3 and 4, and 0-0 all four.
    // 3-2 and 9-12 are well formed but select no page of a four-page report, so they fail as a run
    // and not as wrong usage.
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
        // The rows share one PDF path. Without this, a file from the row before would pass for one
        // written by a refused range.
        QFile::remove(pdf);
        EXPECT_EQ(run(QStringLiteral("JustTitleReport"), QString::fromLatin1(row.pages)), row.status)
            << row.pages << ": " << err.toStdString();
        // A usage error must quote the range just as it was typed, so the user can see which
        // argument was misread.
        if (row.status == kBatchUsage) {
            EXPECT_TRUE(err.contains(QStringLiteral("\"%1\"").arg(QString::fromLatin1(row.pages))))
                << row.pages << ": " << err.toStdString();
        }
        EXPECT_EQ(QFile::exists(pdf), row.written > 0) << row.pages;
        if (row.written > 0) {
            EXPECT_EQ(pdfPages(), row.written) << row.pages;
            // The message has a singular of its own. The leading colon and space keep a count such
            // as 2 from matching the end of a larger number.
            const QString written = row.written == 1
                ? QStringLiteral(": 1 page written to ")
                : QStringLiteral(": %1 pages written to ").arg(row.written);
            EXPECT_TRUE(out.contains(written)) << row.pages << ": " << out.toStdString();
        }
    }
}

TEST_F(BatchTest, BadInputGetsAClearMessageAndAFailingStatus)
{
    const QString missing = dir.filePath(QStringLiteral("missing.lkp"));
    const QString damaged
        = test::makeCatalogue(dir.filePath(QStringLiteral("damaged.lkp")), test::numberedCards(3));
    // The file stays a valid SQLite database and still holds its cards, but lacks an index the
    // catalogue needs; the run has to notice this instead of printing an incomplete report.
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
    // Rows without a file use the fixture's 50 cards. So the value report finds no entry in a
    // catalogue that does have cards, and must answer as for an empty catalogue: a failing status
    // and no PDF.
    const std::vector<Row> rows = {
        { "unknown report", QStringLiteral("nosuchreport"), {}, kBatchUsage,
            { "Unknown report", "--report list" } },
        { "missing catalogue", QStringLiteral("justtitlereport"), missing, kBatchFailed,
            { QStringLiteral("Cannot open catalogue %1: no such file\n").arg(missing) } },
        { "damaged keys", QStringLiteral("justtitlereport"), damaged, kBatchFailed,
            { "key file is invalid", "Halt: Invalid Key!" } },
        { "no entry", QStringLiteral("justvaluereport"), {}, kBatchFailed, { "no entry" } },
        { "empty catalogue", QStringLiteral("justtitlereport"), empty, kBatchFailed, { "no entry" } },
    };
    for (const Row& row : rows) {
        // Clears the shared path, so the check for an absent PDF speaks of this row alone.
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
    // flock runs its command only after it has the exclusive lock, so the word "locked" on its
    // output proves that the lock is held. The sleep then keeps it held for longer than the report
    // run should take.
    holder.start(QStringLiteral("flock"),
        { QStringLiteral("-x"), catalogue, QStringLiteral("-c"),
            QStringLiteral("echo locked; exec sleep 30") });
    // Starting the report before this output arrives would let it run ahead of the lock and pass
    // without testing anything.
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    EXPECT_EQ(run(QStringLiteral("justtitlereport")), 0) << err.toStdString();
    EXPECT_TRUE(QFile::exists(pdf));
    holder.kill();
    holder.waitForFinished();
}

TEST_F(BatchTest, APdfNamedLikeTheCatalogueItIsMadeFromIsRefusedAndTheCatalogueKept)
{
    // The link has another name and ends in .pdf, so comparing the two paths as text would not
    // reveal that both lead to the same file.
    const QString link = dir.filePath(QStringLiteral("same cards.pdf"));
    ASSERT_TRUE(QFile::link(catalogue, link));
    for (const QString& named : { catalogue, link }) {
        // run() passes this member as the output path while the catalogue member stays the input,
        // which makes both the same file.
        pdf = named;
        EXPECT_EQ(run(QStringLiteral("justtitlereport")), kBatchFailed) << named.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("it is the catalogue the report is made from")))
            << err.toStdString();
        // Opening the catalogue again and counting its records shows that the refusal came before
        // anything was written over it. The count of 51 is the 50 cards and one record more.
        CatalogueFile kept(catalogue);
        ASSERT_TRUE(kept.open(OpenMode::ReadOnly)) << named.toStdString();
        EXPECT_EQ(kept.recordCount(), 51);
    }
}

TEST_F(BatchTest, AReadErrorIsNotTakenForAReportWithoutEntries)
{
    int unread = 0; // runs whose first entry could not be read
    // Each turn makes a different read fail, since the test does not know which read fetches an
    // entry. Turns whose failure brought no retrieval error are skipped.
    for (int n = 1; n <= 60; ++n) {
        QFile::remove(pdf);
        faults::reset();
        faults::failAt(faults::Op::Read, n);
        const int status = run(QStringLiteral("justtitlereport"));
        // Faults are switched off before the results are looked at, so that nothing armed is left
        // for the next turn or a later test.
        faults::reset();
        if (!err.contains(QStringLiteral("Record Retrieval Error")))
            continue;
        // The status is a failure even when a PDF was written: an error on a later entry still
        // leaves the report incomplete.
        EXPECT_EQ(status, kBatchFailed) << "read " << n;
        EXPECT_FALSE(err.contains(QStringLiteral("has no entry")))
            << "read " << n << ": " << err.toStdString();
        // No PDF means that the error struck before any entry could be printed. This is the case
        // that could be mistaken for an empty report, so it needs a message of its own.
        if (!QFile::exists(pdf)) {
            ++unread;
            EXPECT_TRUE(err.contains(QStringLiteral("No entry could be read"))) << err.toStdString();
        }
    }
    // Guards against an empty success: if no turn hit the first entry, the checks above would
    // never have run.
    EXPECT_GT(unread, 0) << "no failed read fell on the first entry";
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
    // The dash sends the extracted text to standard output, where the test reads it without a
    // second file.
    text.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")), { pdf, QStringLiteral("-") });
    ASSERT_TRUE(text.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("Player")));
    // The run loaded Player into label slots that the whole process shares; later tests count on
    // the default captions.
    labelSlots().resetToDefaults();
}

TEST_F(BatchTest, WithoutACatalogueNamedTheOneUsedLastIsTaken)
{
    const QString ini = dir.filePath(QStringLiteral("Larkspur.ini"));
    QFile settings(ini);
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // Records the fixture's catalogue as the one used last. The runs below call runReportBatch
    // directly and leave its catalogue empty, because run() would fill it in and hide the lookup.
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
    // The settings file named above is never created, so there is no last catalogue to fall back
    // on. The earlier PDF goes first, so that the check below can tell that this run wrote none.
    QFile::remove(pdf);
    {
        QTextStream o(&out);
        QTextStream e(&err);
        EXPECT_EQ(
            runReportBatch({ QStringLiteral("justtitlereport"), pdf, {}, {}, none }, o, e), kBatchUsage);
    }
    EXPECT_TRUE(err.contains(QStringLiteral("Usage:")));
    EXPECT_FALSE(QFile::exists(pdf));
    labelSlots().resetToDefaults();
}

// The text of a PDF file, page after page (pdftotext, poppler-utils).
QString pdfText(const QString& pdf, const QStringList& options = {})
{
    QProcess text;
    // The options come before the file name, as pdftotext expects; a caller passes -f and -l there
    // to read a single page. With -layout the words keep their places on the page.
    text.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
        QStringList(options) << QStringLiteral("-layout") << pdf << QStringLiteral("-"));
    EXPECT_TRUE(text.waitForFinished(30000));
    return QString::fromUtf8(text.readAllStandardOutput());
}

TEST_F(BatchTest, ALongRunWritesThePagesItMakesOneByOneAsTheyWouldBeHeld)
{
    constexpr int kPages = 40; // 33 entries a page, the last page partly filled
    // 33 * 40 - 7 = 1313 cards: 39 full pages take 1287 of them and the fortieth gets the
    // remaining 26.
    catalogue
        = test::makeCatalogue(dir.filePath(QStringLiteral("long.lkp")), test::numberedCards(33 * kPages - 7));
    const ReportDefinition byCardName
        = shortReportDefinition(*findShortReport(QStringLiteral("JUSTTITLEREPORT")), labelSlots());
    ScriptedRuntime rt;
    ScopedRuntime installed(rt);

    // The pages a run holds, and the pages it hands on one by one.
    CatalogueFile file(catalogue);
    ASSERT_TRUE(file.open(OpenMode::ReadOnly));
    // Without a sink the outcome itself holds the pages. They are the standard that the streamed
    // pages and the batch run's PDF are measured against below.
    const RenderOutcome held = renderReport(byCardName, file);
    ASSERT_EQ(held.pages.size(), size_t(kPages));
    Pages handed;
    // With a sink, each finished page is moved out and the outcome's own list stays empty, while
    // pages and entries are still counted. Returning true asks for the next page.
    const RenderOutcome streamed = renderReport(byCardName, file, {}, [&](Page&& page) {
        handed.push_back(std::move(page));
        return true;
    });
    EXPECT_TRUE(streamed.pages.empty());
    EXPECT_EQ(streamed.pageCount, kPages);
    EXPECT_EQ(streamed.entries, held.entries);
    ASSERT_EQ(handed.size(), held.pages.size());
    for (size_t i = 0; i < handed.size(); ++i)
        EXPECT_EQ(handed[i].items, held.pages[i].items) << "page " << i + 1;

    // A range streams only its pages, the same ones.
    handed.clear();
    // From page 38 to an open end is pages 38, 39 and 40, found at indexes 37 to 39 of the held
    // pages.
    const RenderOutcome ranged = renderReport(byCardName, file, { 38, 0 }, [&](Page&& page) {
        handed.push_back(std::move(page));
        return true;
    });
    ASSERT_EQ(handed.size(), 3u);
    EXPECT_EQ(handed[0].items, held.pages[37].items);
    EXPECT_EQ(handed[2].items, held.pages[39].items);
    // A sink that refuses a page stops the scan there.
    int taken = 0;
    // The sink takes the first page (1 < 2) and refuses the second (2 < 2 is false). Fewer than 99
    // entries read means the scan ended before a third page was full.
    const RenderOutcome refused = renderReport(byCardName, file, {}, [&](Page&&) { return ++taken < 2; });
    EXPECT_TRUE(refused.refused);
    EXPECT_EQ(taken, 2);
    EXPECT_LT(refused.entries, 33 * 3);
    file.close();

    // The batch run's PDF reads as the held pages written whole.
    ASSERT_EQ(run(QStringLiteral("justtitlereport")), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("%1 pages").arg(kPages))) << out.toStdString();
    EXPECT_EQ(pdfPages(), kPages);
    const QString whole = dir.filePath(QStringLiteral("whole.pdf"));
    QString error;
    // The held pages go through the ordinary writer into a second PDF, and the two files are
    // compared by their text rather than their bytes.
    ASSERT_TRUE(writePdf(whole, held.pages, &error)) << error.toStdString();
    const QString text = pdfText(pdf);
    EXPECT_EQ(text, pdfText(whole));
    // The samples include the first card, the first one of page 2 (34) and the last of all, 1313;
    // 1314 must be absent.
    for (const char* entry : { "Card 0001", "Card 0034", "Card 0700", "Card 1313" })
        EXPECT_TRUE(text.contains(QString::fromLatin1(entry))) << entry;
    EXPECT_FALSE(text.contains(QStringLiteral("Card 1314")));
    // Page 20 begins after 19 * 33 = 627 cards, so it runs from card 628 to card 660.
    const QString page20 = pdfText(pdf, { "-f", "20", "-l", "20" });
    EXPECT_TRUE(page20.contains(QStringLiteral("Card 0628")) && page20.contains(QStringLiteral("Card 0660")))
        << page20.toStdString();
    EXPECT_TRUE(page20.contains(QStringLiteral("Page #")));
}

// The writes of this process stop at `bytes` into any file while it lives, as a
// full disk would stop them; SIGXFSZ is ignored meanwhile, so the write fails.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        // Copies both limits and lowers just the soft one. The hard limit stays, which lets the
        // destructor raise the soft limit again without special rights.
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes before the signal handler comes back, the reverse of the constructor's
        // order, so no write meets the cap while SIGXFSZ could still end the process.
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }
    // A copy's destructor would lift the limit while the original was still meant to hold it.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous {};
    void (*m_handler)(int) = nullptr;
};

TEST_F(BatchTest, AWriteThatFailsHalfWayLeavesNoHalfFileAndSaysSo)
{
    catalogue = test::makeCatalogue(dir.filePath(QStringLiteral("long.lkp")), test::numberedCards(33 * 20));
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the report printed last week");
    old.close();
    // Taken once the catalogue and the old PDF exist, and with hidden files, so a leftover
    // temporary file would show even under a name starting with a dot.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

    int status = 0;
    {
        // The inner block confines the cap to the run itself. It applies to the whole process, so
        // the checks and any test log written to a file must come after it is lifted.
        FileSizeLimit full(20000); // a few pages in
        status = run(QStringLiteral("justtitlereport"));
    }
    EXPECT_EQ(status, kBatchFailed);
    EXPECT_TRUE(err.contains(QStringLiteral("Can't write %1: ").arg(pdf))) << err.toStdString();
    EXPECT_TRUE(out.isEmpty()) << out.toStdString();
    // The report from before must survive byte for byte: a failed run may not touch the file at
    // the target path.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the report printed last week"));
    old.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before) << "no temporary file left";

    // With room, the same run writes the whole report.
    EXPECT_EQ(run(QStringLiteral("justtitlereport")), 0) << err.toStdString();
    EXPECT_EQ(pdfPages(), 20);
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
    // The parser must take -3 as the value of --pages, although it looks like an option.
    ASSERT_TRUE(negative.parse({ "larkspur", "--report", "justtitlereport", "--pages", "-3", "c.lkp" }));
    EXPECT_EQ(negative.value(QStringLiteral("pages")), QStringLiteral("-3"));
    // --help states the page-range rule, once.
    const QString help = negative.helpText();
    EXPECT_EQ(help.count(QStringLiteral("0 leaving that end open")), 1) << help.toStdString();
    EXPECT_TRUE(help.contains(QStringLiteral("5-0 from the fifth page to")));
    // A command line with just a catalogue, and no --report, must not be taken for a batch run.
    QCommandLineParser plain;
    addReportBatchOptions(plain);
    ASSERT_TRUE(plain.parse({ "larkspur", "c.lkp" }));
    EXPECT_FALSE(isReportBatch(plain));
}

} // namespace
