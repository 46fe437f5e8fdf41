#include "reports/reportrun.h"

#include "catalogue/errorcheck.h"
#include "reports/preview.h"
#include "reports/reportwindows.h"
#include "runtime/errorstate.h"
#include "runtime/runtime.h"
#include "runtime/texts.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace lark::report {

int& globalRequest()
{
    static int request = 0;
    return request;
}

int& globalResponse()
{
    static int response = 0;
    return response;
}

int& catalogueUseCount()
{
    static int count = 0;
    return count;
}

namespace {
    constexpr int kCompleted = 1;
    constexpr int kCancelled = 2;

    // The entries of a report, in its order: a key-ordered view, or the file in
    // record order when the report names no key. Either view reads the records
    // the file held when it opened, in short reads, so that a save in another
    // program is never held up for long. The catalogue's first record, its
    // header record, is never an entry, whatever it holds: a catalogue made
    // from a CSV file keeps the file's line of column names there.
    class EntrySource
    {
    public:
        EntrySource(CatalogueFile& file, const ReportDefinition& report)
            : m_file(file)
            , m_view(file, report.key, report.filter)
        {
        }
        bool open()
        {
            m_header = m_file.firstPosition();
            if (errorCode() != Err::None)
                return false;
            return m_view.open();
        }
        bool next()
        {
            while (m_view.next()) {
                if (m_file.position() != m_header)
                    return true;
            }
            return false;
        }
        // The entries the scan gives, read through before it starts; the scan
        // then reads the same records (the same snapshot, the same sort). A
        // read error ends the count where it happened.
        int count()
        {
            const KeptError kept;
            int count = 0;
            while (next())
                ++count;
            m_view.rewind();
            return count;
        }
        void close() { m_view.close(); }

    private:
        CatalogueFile& m_file;
        qint32 m_header = 0; // the header record's position; 0: the file holds none
        CatalogueFile::View m_view;
    };

    void printEntry(const ReportDefinition& report, Renderer& renderer, const CardRecord& record)
    {
        if (report.printEntry)
            report.printEntry(renderer, record);
        else
            renderer.print(record);
    }

    void showEmptyRange(PageRange range)
    {
        runtime().message(ReportsText::tr("No page of the report lies in the range %1-%2.")
                              .arg(range.first)
                              .arg(range.last),
            ReportsText::tr("Choose Pages to Print"), MessageIcon::Exclamation);
    }

    class ReportRun
    {
    public:
        ReportRun(const ReportDefinition& report, CatalogueFile& file)
            : m_report(report)
            , m_file(file)
        {
        }

        int run()
        {
            // The file, and this run counted as one of its users.
            m_local = kCancelled;
            globalRequest() = 0;
            globalResponse() = 0;
            if (catalogueUseCount() == 0)
                checkOpen(m_file, quint8(1));
            ++catalogueUseCount();
            m_counted = true;

            // The progress window; the scan runs from its event loop.
            m_window.opened = [this] { opened(); };
            m_window.cancel = [this] { cancel(); };
            m_file.send(QStringLiteral("QUICKSCAN=on"));
            runtime().runWindow(m_window);
            stopTimer();
            m_window.redraw = nullptr;
            m_window.close = nullptr;

            // The window has closed: the preview and printing of a completed scan.
            m_file.send(QStringLiteral("QUICKSCAN=off"));
            if (m_local == kCompleted && m_renderer)
                finishReport();
            m_renderer.reset();
            m_book = PageBook {};
            if (m_source)
                m_source->close();
            m_source.reset();
            procedureReturn();
            return globalResponse();
        }

    private:
        // The window has opened: the view, the first entry, the report and the page prompt.
        void opened()
        {
            if (m_openedOnce)
                return;
            m_openedOnce = true;
            m_window.title = ReportsText::tr(kGeneratingReport);
            m_window.percentText = openingPercentText();
            m_window.percent = 0;
            redraw();

            m_source = std::make_unique<EntrySource>(m_file, m_report);
            if (m_source->open())
                m_toProcess = std::max(1, m_source->count());
            else
                standardWarning(Warning::ViewOpenError);

            fetch();
            if (m_local == kCancelled) {
                closeWindow();
                return;
            }

            m_renderer = std::make_unique<Renderer>(m_report.layout());
            // Each finished page is packed into the book at once: a long report
            // holds its pages compactly, never all of them as drawing items.
            m_renderer->setPageSink([this](Page&& page) {
                m_book.add(page);
                return true;
            });
            const PageChoice choice = printPages(runtime());
            if (!choice.printOk) {
                m_local = kCancelled;
                closeWindow();
                return;
            }
            m_renderer->setPageRange(choice.from, choice.to);
            if (m_closed) // cancelled while the prompt was up
                return;
            m_timer = runtime().startTimer(0, [this] { tick(); });
        }

        // One tick: at most 25 entries.
        void tick()
        {
            // A box shown from inside a tick turns an event loop of its own; the
            // timer must not start another tick in it.
            if (m_closed || m_inTick)
                return;
            m_inTick = true;
            for (int i = 0; i < kRecordsPerCycle; ++i) {
                printEntry(m_report, *m_renderer, m_file.record);
                fetch();
                if (m_local == kCancelled) {
                    m_local = kCompleted;
                    break;
                }
                m_local = kCancelled;
            }
            m_inTick = false;
            if (m_local == kCompleted)
                closeWindow();
        }

        // "Cancel" in the progress window.
        void cancel()
        {
            m_local = kCancelled;
            closeWindow();
        }

        // Reads the scan's next entry, or ends the scan where it has none.
        void fetch()
        {
            int status = 0;
            do {
                getNextRecord();
                status = m_local == kCancelled ? 1 : 0;
            } while (status != 0 && status != 1);
        }

        void getNextRecord()
        {
            if (!m_source->next()) {
                if (errorCode() != Err::RecordNotAvailable) {
                    stopTimer(); // the scan ends here; no tick runs under the box
                    standardWarning(Warning::RecordRetrievalError, m_report.fetchErrorLabel);
                }
                m_local = kCancelled;
                return;
            }
            m_local = kCompleted;
            ++m_processed;
            if (m_percent < 100) {
                m_percent = int(std::min<qint64>(100, qint64(m_processed) * 100 / m_toProcess));
                if (m_percent != m_thermometer) {
                    m_thermometer = m_percent;
                    m_window.percent = m_percent;
                    m_window.percentText = percentText(m_percent);
                    redraw();
                }
            }
        }

        void finishReport()
        {
            if (m_report.finish)
                m_report.finish(*m_renderer);
            m_renderer->endPage();
            const PageRange range = m_renderer->pageRange();
            if (m_book.empty()) {
                showEmptyRange(range);
                return;
            }
            globalResponse() = reportPreview(runtime(), m_book);
            if (globalResponse() == kCompleted)
                printReport(runtime(), m_book, m_report.procedure);
        }

        // The run's end: gives back its use of the catalogue file (closing it when
        // nothing else uses it) and leaves the run's outcome for the caller.
        void procedureReturn()
        {
            if (m_counted) {
                m_counted = false;
                if (--catalogueUseCount() <= 0) {
                    catalogueUseCount() = 0;
                    m_file.close();
                }
            }
            globalResponse() = m_local == 0 ? kCancelled : m_local;
        }

        void redraw()
        {
            if (m_window.redraw)
                m_window.redraw();
        }

        void stopTimer()
        {
            if (m_timer)
                runtime().stopTimer(m_timer);
            m_timer = 0;
        }

        void closeWindow()
        {
            stopTimer();
            if (m_closed)
                return;
            m_closed = true;
            if (m_window.close)
                m_window.close();
        }

        const ReportDefinition& m_report;
        CatalogueFile& m_file;
        ProgressWindow m_window;
        std::unique_ptr<EntrySource> m_source;
        std::unique_ptr<Renderer> m_renderer;
        PageBook m_book; // the pages made, packed
        int m_local = kCancelled; // the outcome of the last step: completed or cancelled
        int m_toProcess = 1; // the entries the scan will give, at least 1
        int m_processed = 0; // the entries read so far
        int m_percent = 0; // how far the scan has come, in percent
        int m_thermometer = 0;
        int m_timer = 0;
        bool m_counted = false;
        bool m_openedOnce = false;
        bool m_closed = false;
        bool m_inTick = false;
    };
} // namespace

int runReport(const ReportDefinition& report, CatalogueFile& file)
{
    ReportRun run(report, file);
    return run.run();
}

RenderOutcome renderReport(const ReportDefinition& report, CatalogueFile& file, PageRange range)
{
    return renderReport(report, file, range, {});
}

RenderOutcome renderReport(
    const ReportDefinition& report, CatalogueFile& file, PageRange range, Renderer::PageSink sink)
{
    RenderOutcome outcome;
    EntrySource source(file, report);
    if (!source.open())
        standardWarning(Warning::ViewOpenError);
    Renderer renderer(report.layout());
    renderer.setPageRange(range.first, range.last);
    const bool streamed = bool(sink);
    renderer.setPageSink(std::move(sink));
    bool ended = false; // the data ran out, or the view failed
    while (!renderer.sinkRefused()) {
        if (!source.next()) {
            ended = true;
            break;
        }
        printEntry(report, renderer, file.record);
        ++outcome.entries;
    }
    if (ended && errorCode() != Err::RecordNotAvailable) {
        standardWarning(Warning::RecordRetrievalError, report.fetchErrorLabel);
        outcome.ok = false;
    }
    source.close();
    if (!renderer.sinkRefused()) {
        if (outcome.entries > 0 && report.finish)
            report.finish(renderer);
        renderer.endPage();
    }
    if (!streamed)
        outcome.pages = renderer.takePages();
    outcome.pageCount = renderer.pagesKept();
    outcome.refused = renderer.sinkRefused();
    return outcome;
}

} // namespace lark::report
