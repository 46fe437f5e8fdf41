// Measures the title short report at 10,000 and 100,000 cards, and at
// 1,000,000 with --large (about 300, 3,000 and 30,000 pages):
//
//  - the card-number and card-date reports' batch runs, whose orders no index
//    holds (aim: within 1.5 times a run that reads the index in its text
//    order, as a build before these orders did);
//  - the batch run to PDF beside a minimal QPdfWriter that reads the same rows
//    from the same view and draws them on pages of the same fonts, and the
//    ratio of their speeds (aim: at least 0.9);
//  - the peak memory of a batch run, of the title report and of a label sheet
//    (aim: under 100 MB at 30,000 pages);
//  - the renderer alone, the painter to PDF, and the value report's renderer;
//  - the reports whose orders the program sorts: the card-number short report
//    and the custom report sorted by condition, a key no index holds: the time
//    their view takes to its first entry (the sort, before the first page;
//    aim: well under a second at 1,000,000 cards), the whole view, the peak
//    memory, and the batch run's pages per second (--sorted runs only these);
//  - the preview holding a report of 30,000 pages (the 100,000 cards' pages
//    ten times over at the default sizes, the 1,000,000 cards' with --large):
//    its peak memory with the first page shown (aim: under 300 MB).
//
// Each batch run, minimal writer and preview runs in a child process of its own
// (this program started again with --child), which reports its wall-clock
// time, its processor time and its peak resident size (VmHWM), so no run's
// memory counts in another's. The speed ratio is given on both clocks: on a
// shared machine the processor time sways less. Prints one "name: value unit"
// line per figure, the aim beside it.

#include "benchsupport.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/labelslots.h"
#include "reports/batch.h"
#include "reports/customreport.h"
#include "reports/fonts.h"
#include "reports/pagebook.h"
#include "reports/painter.h"
#include "reports/qt/previewdialog.h"
#include "reports/renderer.h"
#include "reports/shortreports.h"
#include "runtime/formats.h"
#include "runtime/qt/qtruntime.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace lark;
using namespace lark::report;
using namespace lark::bench;

namespace {

// Cards of seven brands in six sports, with notes; no times stamped.
CardMix reportedCards()
{
    CardMix mix;
    mix.brands = sevenBrands();
    mix.categories = sixSports();
    mix.notesBelow = 300;
    mix.cardNumbers = true;
    mix.cardDates = true;
    mix.conditions = { "Near mint", "Mint", "Excellent", "Good" };
    mix.stamped = false;
    return mix;
}

// The reports sorted in the program: the card-number short report, and the
// custom report sorted by condition (no index holds that key).
std::optional<ReportDefinition> sortedReport(const QString& which)
{
    if (which == u"card_number")
        return shortReportDefinition(*findShortReport(QStringLiteral("JUSTRATINGREPORT")), labelSlots());
    QString error;
    return customBatchDefinition(
        QStringLiteral("TITLE,CONDITION"), QStringLiteral("Condition"), {}, {}, labelSlots(), &error);
}

const ShortReport& titleReport()
{
    return *findShortReport(QStringLiteral("JUSTTITLEREPORT"));
}

// ---- The children ------------------------------------------------------------

// The batch form, as `larkspur --report REPORT --pdf OUT CATALOGUE` runs it.
int childBatch(const QString& catalogue, const QString& pdf, const QString& report)
{
    const double cpuStart = processorSeconds();
    QElapsedTimer timer;
    timer.start();
    QString out;
    QString err;
    QTextStream o(&out);
    QTextStream e(&err);
    const int status = runReportBatch({ report, pdf, {}, catalogue, {} }, o, e);
    if (status != 0) {
        std::fprintf(stderr, "%s", qPrintable(err));
        return 1;
    }
    std::printf(
        "%.4f %.1f %.4f\n", timer.nsecsElapsed() / 1e9, peakMegabytes(), processorSeconds() - cpuStart);
    return 0;
}

// A sorted report's view read through: the time to its first entry, the whole
// read, the peak memory and the entries.
int childSortedView(const QString& catalogue, const QString& which)
{
    const std::optional<ReportDefinition> definition = sortedReport(which);
    if (!definition)
        return 1;
    CatalogueFile file(catalogue);
    if (!file.open(OpenMode::ReadOnly))
        return 1;
    QElapsedTimer timer;
    timer.start();
    CatalogueFile::View view(file, definition->key, definition->filter);
    if (!view.open() || !view.next())
        return 1;
    const double first = timer.nsecsElapsed() / 1e9;
    long entries = 1;
    while (view.next())
        ++entries;
    std::printf("%.4f %.4f %.1f %ld\n", first, timer.nsecsElapsed() / 1e9, peakMegabytes(), entries);
    return 0;
}

// The custom report sorted by condition, as its command line runs it.
int childCustomBatch(const QString& catalogue, const QString& pdf)
{
    QElapsedTimer timer;
    timer.start();
    QString out;
    QString err;
    QTextStream o(&out);
    QTextStream e(&err);
    ReportBatchOptions options { QStringLiteral("custom-report"), pdf, {}, catalogue, {} };
    options.fields = QStringLiteral("TITLE,CONDITION");
    options.sort = QStringLiteral("Condition");
    if (runReportBatch(options, o, e) != 0) {
        std::fprintf(stderr, "%s", qPrintable(err));
        return 1;
    }
    o.flush();
    static const QRegularExpression pagesWritten(QStringLiteral(R"((\d+) pages? written)"));
    const auto match = pagesWritten.match(out);
    std::printf("%.4f %.1f %d\n", timer.nsecsElapsed() / 1e9, peakMegabytes(),
        match.hasMatch() ? match.captured(1).toInt() : 0);
    return 0;
}

// The least a program can do to print the same rows: the same view of the same
// file, one QPdfWriter, the heading, the column captions, a rule, the name in
// bold and the brand per row, 33 rows a page, the page number, all in the same
// fonts and sizes, written through a save file as the batch run writes.
int childMinimal(const QString& catalogue, const QString& pdf)
{
    const double cpuStart = processorSeconds();
    QElapsedTimer timer;
    timer.start();
    const ReportDefinition definition = shortReportDefinition(titleReport(), labelSlots());
    CatalogueFile file(catalogue);
    if (!file.open(OpenMode::ReadOnly))
        return 1;
    CatalogueFile::View view(file, *definition.key, definition.filter);
    if (!view.open())
        return 1;

    QSaveFile out(pdf);
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    {
        QPdfWriter writer(&out);
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
            QMarginsF(0, 0, 0, 0), QPageLayout::Inch, QMarginsF(0, 0, 0, 0)));
        QPainter painter(&writer);
        painter.scale(writer.logicalDpiX() / 1000.0, writer.logicalDpiY() / 1000.0); // thousandths of an inch
        FontSpec headingSpec;
        headingSpec.pointSize = 14;
        headingSpec.bold = true;
        headingSpec.italic = true;
        FontSpec boldSpec;
        boldSpec.pointSize = 9;
        boldSpec.bold = true;
        FontSpec plainSpec;
        plainSpec.pointSize = 9;
        const QFont heading = reportFont(headingSpec);
        const QFont bold = reportFont(boldSpec);
        const QFont plain = reportFont(plainSpec);
        const QPen rule(Qt::black, 3);
        const auto pageTop = [&](int number) {
            painter.setFont(heading);
            painter.setPen(QColor(128, 0, 0));
            painter.drawText(QPointF(1729, 600), QStringLiteral("Larkspur sorted by - Name"));
            painter.fillRect(QRectF(1000, 1413, 5979, 260), QColor(255, 255, 128));
            painter.setPen(QPen(Qt::black, 10));
            painter.drawRect(QRectF(1005, 1418, 5969, 250));
            painter.setFont(bold);
            painter.drawText(QPointF(1063, 1600), QStringLiteral("Name"));
            painter.drawText(QPointF(4354, 1600), QStringLiteral("Brand"));
            painter.setFont(plain);
            painter.drawText(QPointF(6177, 10130), QStringLiteral("Page #"));
            painter.drawText(QPointF(6700, 10130), QString::number(number));
        };
        int row = 0;
        int page = 1;
        pageTop(page);
        while (view.next()) {
            if (row == 33) {
                writer.newPage();
                pageTop(++page);
                row = 0;
            }
            const int y = 2000 + row * 240;
            painter.setPen(rule);
            painter.drawLine(QPointF(1010, y + 10), QPointF(6989, y + 10));
            painter.setPen(Qt::black);
            painter.setFont(bold);
            painter.drawText(QPointF(1052, y + 200), file.record.cardName.left(45));
            painter.setFont(plain);
            painter.drawText(QPointF(4344, y + 200), file.record.brand.left(35));
            ++row;
        }
    }
    if (!out.flush() || !out.commit())
        return 1;
    std::printf(
        "%.4f %.1f %.4f\n", timer.nsecsElapsed() / 1e9, peakMegabytes(), processorSeconds() - cpuStart);
    return 0;
}

// The preview holding `times` runs of the title report over the catalogue, with
// its first page shown.
int childPreview(QtRuntime& runtime, const QString& catalogue, int times)
{
    const ReportDefinition definition = shortReportDefinition(titleReport(), labelSlots());
    CatalogueFile file(catalogue);
    if (!file.open(OpenMode::ReadOnly))
        return 1;
    QElapsedTimer timer;
    timer.start();
    // As a report run keeps them: each page packed into the book as it is made.
    PageBook pages;
    Renderer renderer(definition.layout());
    renderer.setPageSink([&pages](Page&& page) {
        pages.add(page);
        return true;
    });
    for (int t = 0; t < times; ++t) {
        CatalogueFile::View view(file, *definition.key, definition.filter);
        if (!view.open())
            return 1;
        while (view.next())
            renderer.print(file.record);
        renderer.endPage();
    }
    const double rendered = timer.nsecsElapsed() / 1e9;
    timer.restart();
    {
        PreviewDialog preview(runtime, pages);
        preview.resize(1000, 800);
        preview.show();
        QApplication::processEvents();
        preview.grab(); // the first page painted, whatever the platform did with the show
    }
    std::printf("%.4f %.1f %zu %.4f\n", timer.nsecsElapsed() / 1e9, peakMegabytes(), pages.size(), rendered);
    return 0;
}

// ---- The parent ----------------------------------------------------------------

// Runs this program again as a child and reads the numbers it printed.
std::vector<double> runChild(const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(
        QCoreApplication::applicationFilePath(), QStringList { QStringLiteral("--child") } + arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "the child %s failed\n", qPrintable(arguments.join(u' ')));
        return {};
    }
    std::vector<double> numbers;
    for (const QString& word :
        QString::fromLatin1(child.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts))
        numbers.push_back(word.trimmed().toDouble());
    return numbers;
}

std::string sized(const char* name, int cards)
{
    return std::string(name) + "_" + std::to_string(cards);
}

// The reports sorted in the program: their views (best of three runs, one at
// 1,000,000 cards) and the batch runs, each child by itself.
bool measureSorted(const QTemporaryDir& dir, const QString& path, int cards)
{
    const int runs = cards >= 1000000 ? 1 : 3;
    for (const char* which : { "card_number", "custom_by_condition" }) {
        std::vector<double> first, whole;
        double memory = 0, entries = 0;
        for (int i = 0; i < runs; ++i) {
            const std::vector<double> view
                = runChild({ QStringLiteral("sortedview"), path, QString::fromLatin1(which) });
            if (view.size() < 4)
                return false;
            first.push_back(view[0]);
            whole.push_back(view[1]);
            memory = std::max(memory, view[2]);
            entries = view[3];
        }
        const std::string prefix = std::string(which) + "_view";
        print(sized((prefix + "_first_entry").c_str(), cards), *std::min_element(first.begin(), first.end()),
            "s", "well under 1 s at 1,000,000 cards");
        print(sized((prefix + "_all_entries").c_str(), cards), *std::min_element(whole.begin(), whole.end()),
            "s");
        print(sized((prefix + "_entries").c_str(), cards), entries, "entries");
        print(sized((prefix + "_peak_memory").c_str(), cards), memory, "MB");
    }
    const QString pdf = dir.filePath(QStringLiteral("sorted%1.pdf").arg(cards));
    const std::vector<double> custom = runChild({ QStringLiteral("custombatch"), path, pdf });
    if (custom.size() < 3)
        return false;
    print(sized("custom_by_condition_batch_run_to_pdf", cards), custom[0], "s");
    print(sized("custom_by_condition_batch_pages_per_second", cards), custom[2] / custom[0], "pages/s");
    print(sized("custom_by_condition_batch_peak_memory", cards), custom[1], "MB");
    QFile::remove(pdf);
    return true;
}

bool measureSize(const QTemporaryDir& dir, int cards, bool sortedOnly)
{
    const QString path = dir.filePath(QStringLiteral("bench%1.lkp").arg(cards));
    if (!bench::makeCatalogue(path, cards, reportedCards()))
        return false;
    if (!measureSorted(dir, path, cards))
        return false;
    if (sortedOnly) {
        QFile::remove(path);
        return true;
    }
    const QString pdf = dir.filePath(QStringLiteral("title%1.pdf").arg(cards));
    const QString minimalPdf = dir.filePath(QStringLiteral("minimal%1.pdf").arg(cards));

    // Best of five runs each (one at 1,000,000 cards), alternating, so that
    // neither gets a warmer cache.
    std::vector<double> batchTimes;
    std::vector<double> minimalTimes;
    std::vector<double> batchCpu;
    std::vector<double> minimalCpu;
    double batchMemory = 0;
    double minimalMemory = 0;
    const int runs = cards >= 1000000 ? 1 : 5;
    for (int i = 0; i < runs; ++i) {
        const std::vector<double> batch
            = runChild({ QStringLiteral("batch"), path, pdf, QStringLiteral("justtitlereport") });
        const std::vector<double> minimal = runChild({ QStringLiteral("minimal"), path, minimalPdf });
        if (batch.size() < 3 || minimal.size() < 3)
            return false;
        batchTimes.push_back(batch[0]);
        minimalTimes.push_back(minimal[0]);
        batchCpu.push_back(batch[2]);
        minimalCpu.push_back(minimal[2]);
        batchMemory = std::max(batchMemory, batch[1]);
        minimalMemory = std::max(minimalMemory, minimal[1]);
    }
    const double batchTime = *std::min_element(batchTimes.begin(), batchTimes.end());
    const double minimalTime = *std::min_element(minimalTimes.begin(), minimalTimes.end());
    const double batchProcessor = *std::min_element(batchCpu.begin(), batchCpu.end());
    const double minimalProcessor = *std::min_element(minimalCpu.begin(), minimalCpu.end());
    print(sized("batch_run_to_pdf", cards), batchTime, "s");
    print(sized("minimal_qpdfwriter_to_pdf", cards), minimalTime, "s");
    print(sized("batch_speed_of_minimal", cards), minimalTime / batchTime, "x", "at least 0.9");
    print(sized("batch_run_processor_time", cards), batchProcessor, "s");
    print(sized("minimal_qpdfwriter_processor_time", cards), minimalProcessor, "s");
    print(sized("batch_speed_of_minimal_by_processor_time", cards), minimalProcessor / batchProcessor, "x",
        "at least 0.9");
    print(sized("batch_peak_memory", cards), batchMemory, "MB", "under 100 MB at 30,000 pages");
    print(sized("minimal_peak_memory", cards), minimalMemory, "MB");
    print(sized("batch_pdf_size", cards), QFileInfo(pdf).size() / 1e6, "MB");
    print(sized("minimal_pdf_size", cards), QFileInfo(minimalPdf).size() / 1e6, "MB");
    QFile::remove(pdf);
    QFile::remove(minimalPdf);

    // The card-number and card-date reports: their orders are the program's
    // (natural numbers, days), which no index holds, so their scans sort. Beside
    // the title report's batch run, which reads its index in order.
    for (const auto& [report, name] :
        { std::pair { "justratingreport", "card_number" }, std::pair { "justdatereport", "card_date" } }) {
        std::vector<double> times;
        double memory = 0;
        for (int i = 0; i < runs; ++i) {
            const std::vector<double> sorted
                = runChild({ QStringLiteral("batch"), path, pdf, QString::fromLatin1(report) });
            if (sorted.size() < 3)
                return false;
            times.push_back(sorted[0]);
            memory = std::max(memory, sorted[1]);
        }
        const double best = *std::min_element(times.begin(), times.end());
        const std::string prefix = std::string(name) + "_batch";
        print(sized((prefix + "_run_to_pdf").c_str(), cards), best, "s",
            "within 1.5 times the same report read in its index's text order");
        print(
            sized((prefix + "_peak_memory").c_str(), cards), memory, "MB", "under 100 MB at 1,000,000 cards");
        QFile::remove(pdf);
    }

    // The label sheet of the same cards (30 a page), written the same way.
    const std::vector<double> labels
        = runChild({ QStringLiteral("batch"), path, pdf, QStringLiteral("avery5160") });
    if (labels.size() < 3)
        return false;
    print(sized("labels_batch_run_to_pdf", cards), labels[0], "s");
    print(sized("labels_batch_peak_memory", cards), labels[1], "MB", "under 100 MB at 30,000 pages");
    QFile::remove(pdf);

    // In this process: the renderer alone, then the painter.
    const ShortReport& title = titleReport();
    const ReportDefinition definition = shortReportDefinition(title, labelSlots());
    std::vector<CardRecord> entries;
    {
        CatalogueFile file(path);
        file.open(OpenMode::ReadOnly);
        CatalogueFile::View view(file, *definition.key, definition.filter);
        view.open();
        while (view.next())
            entries.push_back(file.record);
    }
    if (cards <= 100000) {
        QElapsedTimer timer;
        timer.start();
        Renderer renderer(shortReportLayout(title, labelSlots()));
        for (const CardRecord& entry : entries)
            renderer.print(entry);
        const Pages pages = renderer.takePages();
        double seconds = timer.nsecsElapsed() / 1e9;
        print(sized("title_report_pages", cards), double(pages.size()), "pages");
        print(sized("render_to_items", cards), pages.size() / seconds, "pages/s");

        const ShortReport& valueReport = *findShortReport(QStringLiteral("JUSTVALUEREPORT"));
        const ReportDefinition values = shortReportDefinition(valueReport, labelSlots());
        timer.restart();
        Renderer amounts(shortReportLayout(valueReport, labelSlots()));
        for (const CardRecord& entry : entries) {
            if (values.filter(entry))
                amounts.print(entry);
        }
        const Pages valuePages = amounts.takePages();
        seconds = timer.nsecsElapsed() / 1e9;
        print(sized("value_render_to_items", cards), valuePages.size() / seconds, "pages/s");

        timer.restart();
        QBuffer buffer;
        if (!writePdf(buffer, pages))
            return false;
        seconds = timer.nsecsElapsed() / 1e9;
        print(sized("paint_to_pdf", cards), pages.size() / seconds, "pages/s");
    }
    entries.clear();

    // The preview of 30,000 pages.
    if (cards == 100000 || cards >= 1000000) {
        const int times = cards >= 1000000 ? 1 : 10;
        const std::vector<double> preview
            = runChild({ QStringLiteral("preview"), path, QString::number(times) });
        if (preview.size() < 4)
            return false;
        const std::string name = cards >= 1000000 ? sized("preview", cards) : "preview_100000_ten_times";
        print(name + "_pages", preview[2], "pages");
        print(name + "_render", preview[3], "s");
        print(name + "_first_page", preview[0], "s");
        print(name + "_peak_memory", preview[1], "MB", "under 300 MB at 30,000 pages");
    }
    QFile::remove(path);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    drawOffscreenUnlessChosen();
    QApplication app(argc, argv);
    QtRuntime runtime;
    ScopedRuntime installed(runtime);
    labelSlots().setDefaults();
    labelSlots().resetToDefaults();

    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() >= 4 && arguments[1] == u"--child") {
        const QString& what = arguments[2];
        if (what == u"batch" && arguments.size() == 6)
            return childBatch(arguments[3], arguments[4], arguments[5]);
        if (what == u"minimal" && arguments.size() == 5)
            return childMinimal(arguments[3], arguments[4]);
        if (what == u"make" && arguments.size() == 5) // a catalogue to profile the children on
            return bench::makeCatalogue(arguments[3], arguments[4].toInt(), reportedCards()) ? 0 : 1;
        if (what == u"preview" && arguments.size() == 5)
            return childPreview(runtime, arguments[3], arguments[4].toInt());
        if (what == u"sortedview" && arguments.size() == 5)
            return childSortedView(arguments[3], arguments[4]);
        if (what == u"custombatch" && arguments.size() == 5)
            return childCustomBatch(arguments[3], arguments[4]);
        return 2;
    }

    QTemporaryDir dir;
    const bool sortedOnly = arguments.contains(QStringLiteral("--sorted"));
    for (int cards : sizesToRun(argc, argv)) {
        if (!measureSize(dir, cards, sortedOnly)) {
            std::fprintf(stderr, "bench_reports failed at %d cards\n", cards);
            return 1;
        }
    }
    return 0;
}
