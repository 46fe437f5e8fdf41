// Measures the title short report over 100,000 cards (about 3,000 pages): the
// renderer alone, the painter to PDF, the whole batch run and the opening of the
// preview; and the renderer alone on the value report of the same cards (two
// amounts a line, printed whole). Prints one "name: value unit" line per figure.

#include "catalogue/cataloguefile.h"
#include "catalogue/labelslots.h"
#include "reports/batch.h"
#include "reports/painter.h"
#include "reports/qt/previewdialog.h"
#include "reports/renderer.h"
#include "reports/shortreports.h"
#include "runtime/qt/qtruntime.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <random>
#include <vector>

using namespace lark;
using namespace lark::report;

namespace {

constexpr int kCards = 100000;

CardRecord benchCard(std::mt19937& random, int i)
{
    static const char* brands[]
        = { "Acme", "Topline", "Fleetwood", "Upper Shelf", "Dunmore", "Score", "Pinnacle" };
    static const char* categories[] = { "Baseball", "Football", "Basketball", "Hockey", "Soccer", "Golf" };
    CardRecord r;
    r.title = QStringLiteral("Player %1 Rookie %2").arg(random() % 50000).arg(1950 + i % 70);
    r.artist = QString::fromLatin1(brands[random() % 7]);
    r.category = QString::fromLatin1(categories[random() % 6]);
    r.value = static_cast<qint64>(random() % 100000);
    r.contents = QString(static_cast<int>(random() % 300), QLatin1Char('n'));
    buildKeys(r);
    return r;
}

void print(const char* name, double value, const char* unit)
{
    std::printf("%s: %.2f %s\n", name, value, unit);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QtRuntime runtime;
    ScopedRuntime installed(runtime);
    labelSlots().setDefaults();
    labelSlots().resetToDefaults();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.lkp"));
    {
        CatalogueFile file(path);
        if (!file.create() || !file.open())
            return 1;
        std::mt19937 random(42);
        file.record = headerRecord(80000, 1);
        file.add();
        file.stream();
        for (int i = 0; i < kCards; ++i) {
            file.record = benchCard(random, i);
            if (!file.append())
                return 1;
        }
        file.flush();
        if (!file.rebuildKeys())
            return 1;
    }

    const ShortReport& title = *findShortReport(QStringLiteral("JUSTTITLEREPORT"));
    const ReportDefinition definition = shortReportDefinition(title);

    // The entries, read once, so the renderer is timed alone.
    std::vector<CardRecord> entries;
    {
        CatalogueFile file(path);
        file.open();
        CatalogueFile::View view(file, *definition.key, definition.filter);
        view.open();
        while (view.next())
            entries.push_back(file.record);
    }

    QElapsedTimer timer;
    timer.start();
    Renderer renderer(shortReportLayout(title, labelSlots()));
    for (const CardRecord& entry : entries)
        renderer.print(entry);
    Pages pages = renderer.takePages();
    double seconds = timer.nsecsElapsed() / 1e9;
    print("title_report_pages", double(pages.size()), "pages");
    print("render_to_items", pages.size() / seconds, "pages/s");

    // The value report: every line holds two amounts, each measured to be printed whole.
    {
        const ShortReport& valueReport = *findShortReport(QStringLiteral("JUSTVALUEREPORT"));
        const ReportDefinition values = shortReportDefinition(valueReport);
        std::vector<CardRecord> valued;
        for (const CardRecord& entry : entries) {
            if (values.filter(entry))
                valued.push_back(entry);
        }
        timer.restart();
        Renderer amounts(shortReportLayout(valueReport, labelSlots()));
        for (const CardRecord& entry : valued)
            amounts.print(entry);
        const Pages valuePages = amounts.takePages();
        seconds = timer.nsecsElapsed() / 1e9;
        print("value_report_pages", double(valuePages.size()), "pages");
        print("value_render_to_items", valuePages.size() / seconds, "pages/s");
    }

    timer.restart();
    QBuffer buffer;
    if (!writePdf(buffer, pages))
        return 1;
    seconds = timer.nsecsElapsed() / 1e9;
    print("paint_to_pdf", pages.size() / seconds, "pages/s");
    print("pdf_size", buffer.size() / 1e6, "MB");

    timer.restart();
    {
        QString out;
        QString err;
        QTextStream o(&out);
        QTextStream e(&err);
        const int status = runReportBatch(
            { QStringLiteral("justtitlereport"), dir.filePath(QStringLiteral("title.pdf")), {}, path, {} }, o,
            e);
        if (status != 0) {
            std::fprintf(stderr, "%s", qPrintable(err));
            return 1;
        }
    }
    print("batch_run_to_pdf", timer.nsecsElapsed() / 1e9, "s");

    timer.restart();
    {
        PreviewDialog preview(runtime, pages);
        preview.resize(1000, 800);
        preview.show();
        QApplication::processEvents();
        preview.grab(); // the first page painted, whatever the platform did with the show
        print("preview_first_page", timer.nsecsElapsed() / 1e9, "s");
    }
    return 0;
}
