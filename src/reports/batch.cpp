/*
 * Renders one named report of a card catalogue to a PDF from the command line, with no window. The
 * parser's options become a ReportBatchOptions, the name is looked up in a list built once from
 * the report tables, and the entry found yields a ReportDefinition that render() turns into pages.
 * Label captions are read from the settings file first, since menu texts and definitions depend on
 * them. A BatchRuntime has to be installed before definitions are made and the catalogue is
 * opened, because it answers message boxes and turns a program end into an exception caught around
 * render(). Results go to the output stream, complaints to the error stream, and the return value
 * is the exit code.
 */
#include "reports/batch.h"

#include "catalogue/errorcheck.h"
#include "catalogue/labelslots.h"
#include "catalogue/settings.h"
#include "reports/customreport.h"
#include "reports/labels.h"
#include "reports/listings.h"
#include "reports/menutexts.h"
#include "reports/painter.h"
#include "reports/shortreports.h"
#include "runtime/errorstate.h"
#include "runtime/formats.h"
#include "runtime/runtime.h"
#include "runtime/texts.h"
#include "runtime/wholefile.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTextStream>

#include <cerrno>
#include <cstdio>

namespace lark::report {

namespace {
    // Ends the batch run where the window would end the program.
    struct BatchHalt
    {
        QString text;
    };

    // The runtime of a batch run: what a box would say goes to standard error,
    // a question is answered No, a halt ends the run. Texts are measured as the
    // window measures them.
    class BatchRuntime final : public Runtime
    {
    public:
        explicit BatchRuntime(QTextStream& err)
            : m_err(err)
        {
        }
        void beep() override { }
        void exclamationSound() override { }
        // False tells the caller that no page was opened.
        bool openUrl(const QString&) override { return false; }
        bool runDetached(const QString&, const QStringList&) override { return false; }
        // The function handed in is dropped and never runs, so nothing in a batch run may wait for
        // a posted event.
        void postEvent(std::function<void()>) override { }
        // The callback never fires. Ids count up from 1, so a caller that keeps 0 for "no timer",
        // as windowFocusGained does, still sees a started timer.
        int startTimer(int, std::function<void()>) override { return ++m_timers; }
        void stopTimer(int) override { }
        qreal textWidth(const QFont& font, const QString& text) override
        {
            return QFontMetricsF(font).horizontalAdvance(text);
        }

    protected:
        // Prints the message as one entry, with its caption in front if it has one, then picks an
        // answer without waiting for anybody.
        Button showMessage(const MessageRequest& request) override
        {
            const QString text = messageLines(request.text);
            if (request.caption.isEmpty())
                m_err << text << Qt::endl;
            else
                m_err << request.caption << ": " << text << Qt::endl;
            // The most cautious button shown wins, in the order No, Cancel, then the request's
            // default. Yes/No/Cancel gives No, OK/Cancel gives Cancel, and a lone OK gives the
            // default.
            const Buttons shown = request.shownButtons();
            if (shown.testFlag(Button::No))
                return Button::No;
            if (shown.testFlag(Button::Cancel))
                return Button::Cancel;
            return request.effectiveDefault();
        }
        // No file is chosen, as if the dialog had been dismissed.
        std::optional<QString> showFileDialog(const FileRequest&) override { return std::nullopt; }
        // Never returns: the exception unwinds through render() to the handler in runReportBatch,
        // which makes it a failed run.
        void endProgram(const QString& haltText) override { throw BatchHalt { haltText }; }
        int runWindowProcedure(const WindowType&, void*) override { return WindowResult::Cancelled; }

    private:
        // Borrowed from the caller, so the stream has to outlive this runtime.
        QTextStream& m_err;
        int m_timers = 0;
    };

    // "N" (1 or more) or "FROM-TO" (each 0 or more, 0 leaving that end open);
    // empty: every page. Anything else, a negative bound or a page 0 alone among
    // them, is nothing.
    std::optional<PageRange> parsePages(const QString& text)
    {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            return PageRange {};
        // Nine digits at most keep toInt() from overflowing: 999999999 still fits a 32-bit int.
        // Blanks around the hyphen are allowed, so "2 - 5" gives first 2 and last 5.
        static const QRegularExpression pair(QStringLiteral(R"(^(\d{1,9})\s*-\s*(\d{1,9})$)"));
        static const QRegularExpression single(QStringLiteral(R"(^\d{1,9}$)"));
        // The order of the bounds is not checked here: "5-2" passes as a range that holds no page,
        // and render() reports it as such.
        if (const auto m = pair.match(trimmed); m.hasMatch())
            return PageRange { m.captured(1).toInt(), m.captured(2).toInt() };
        if (single.match(trimmed).hasMatch()) {
            const int page = trimmed.toInt();
            // A lone 0 is refused, although "0-0" above is accepted as every page.
            if (page < 1)
                return std::nullopt;
            return PageRange { page, page };
        }
        return std::nullopt;
    }

    // Opens the catalogue, streams the chosen pages to the PDF and reports the result. Returns 0
    // or kBatchFailed. The checks after rendering run from the most specific cause to the most
    // general, so their order decides which message the user reads.
    int render(const BatchReport& report, const ReportDefinition& definition,
        const ReportBatchOptions& options, PageRange range, QTextStream& out, QTextStream& err)
    {
        // The PDF never takes the place of the catalogue it is made from.
        if (FileState::of(options.pdf).sameFileAs(FileState::of(options.catalogue))) {
            err << ReportsText::tr("Can't write %1: it is the catalogue the report is made from")
                       .arg(options.pdf)
                << Qt::endl;
            return kBatchFailed;
        }
        CatalogueFile file(QFileInfo(options.catalogue).absoluteFilePath());
        // Read only: the catalogue open in a window prints too, and a journal
        // beside it is left for the window to recover.
        checkOpen(file, std::nullopt, OpenMode::ReadOnly);
        // Sent before the report reads the catalogue and switched off again before the file is
        // closed.
        file.send(QStringLiteral("QUICKSCAN=on"));
        // Each page goes to the PDF as soon as it is made: a report of any
        // length holds one page. The file is put in place only when complete.
        PdfStream pdf(options.pdf);
        // The callback hands each page to the PDF as it is made and passes the result of add()
        // back to renderReport.
        const RenderOutcome outcome
            = renderReport(definition, file, range, [&pdf](Page&& page) { return pdf.add(page); });
        file.send(QStringLiteral("QUICKSCAN=off"));
        // Closed before the outcome is judged, so each return below leaves the catalogue closed.
        file.close();
        if (outcome.entries == 0) {
            pdf.cancel();
            // After a read error the warning above has said why; the report may well have entries.
            err << (outcome.ok ? ReportsText::tr("The report has no entry: nothing was written.")
                               : ReportsText::tr("No entry could be read: nothing was written."))
                << Qt::endl;
            return kBatchFailed;
        }
        // Entries were found but no page fell in the range, for instance pages 9-12 of a
        // three-page report. A stream that has failed skips this test, since its page count says
        // nothing about the range, and goes on to finish() below.
        if (!pdf.failed() && pdf.pages() == 0) {
            pdf.cancel();
            err << ReportsText::tr("No page of the report lies in the range %1-%2: nothing was written.")
                       .arg(range.first)
                       .arg(range.last)
                << Qt::endl;
            return kBatchFailed;
        }
        if (!pdf.finish()) {
            // Both values go in with one arg() call, so a "%2" inside the path is not mistaken for
            // a placeholder.
            err << ReportsText::tr("Can't write %1: %2").arg(options.pdf, pdf.error()) << Qt::endl;
            return kBatchFailed;
        }
        // The path is filled in last, so a percent sign in it cannot be replaced by a later arg().
        out << (pdf.pages() == 1 ? ReportsText::tr("%1: %2 page written to %3")
                                 : ReportsText::tr("%1: %2 pages written to %3"))
                   .arg(report.name)
                   .arg(pdf.pages())
                   .arg(options.pdf)
            << Qt::endl;
        // After a read error the pages made so far are still written and announced, but the exit
        // code tells a script that the report may be incomplete.
        return outcome.ok ? 0 : kBatchFailed;
    }
} // namespace

namespace {
    // What the command line calls each report, by the default caption of the
    // field it is sorted by; the reports' own names stay accepted.
    struct CommandLineName
    {
        const char* report;
        const char* name;
    };
    // Keyed by the procedure name, compared with its exact case. A report added to batchReports()
    // needs a row here, or commandLineName() asserts.
    constexpr CommandLineName kCommandLineNames[] = {
        { "JUSTTITLEREPORT", "short-by-card-name" },
        { "JUSTARTISTREPORT", "short-by-brand" },
        { "JUSTCATEGORYREPORT", "short-by-category" },
        { "JUSTRATINGREPORT", "short-by-card-number" },
        { "JUSTLOCATIONREPORT", "short-by-location" },
        { "JUSTDATEREPORT", "short-by-card-date" },
        { "JUSTMEDIAREPORT", "short-by-series" },
        { "JUSTLABELREPORT", "short-by-team" },
        { "JUSTCUSTOM1REPORT", "short-by-custom1" },
        { "JUSTCUSTOM2REPORT", "short-by-custom2" },
        { "JUSTLENTTOREPORT", "short-by-position" },
        { "JUSTLENDDATEREPORT", "short-by-buy-date" },
        { "JUSTVALUEREPORT", "short-by-value" },
        { "PRINTTITLELIST", "card-name-list" },
        { "TITLEREPORT", "all-fields-by-card-name" },
        { "TITLEREVIEWREPORT", "notes-by-card-name" },
        { "AVERY5160", "labels-address" },
        { "BUSINESSCARDS5371", "business-cards" },
        { "NOTECARD5315", "note-cards" },
        { "RETURNADDRESS5167", "labels-return-address" },
        { "FILEFOLDER5066", "labels-file-folder" },
        { "CUSTOMREPORT", "custom-report" },
    };

    QString commandLineName(const char* report)
    {
        for (const CommandLineName& n : kCommandLineNames) {
            if (qstrcmp(n.report, report) == 0)
                return QString::fromLatin1(n.name);
        }
        // Reached only when a report has no row above. Where assertions are compiled out, the
        // report goes by its own name in lower case.
        Q_ASSERT(false);
        return QString::fromLatin1(report).toLower();
    }

    // The menu text of a report whose text names a caption.
    std::function<QString(const LabelSlots&)> captionedText(const char* report)
    {
        // The lookup runs at each call with the captions given then, so one list serves any
        // settings file. Only the pointer is captured, so the name has to live as long as the
        // list.
        return [report](const LabelSlots& slots) {
            for (const MenuText& item : fieldPrintMenu(slots)) {
                if (qstrcmp(item.report, report) == 0)
                    return item.text;
            }
            // No menu line belongs to this report.
            return QString();
        };
    }

    std::function<QString(const LabelSlots&)> fixedText(const char* text)
    {
        // Translated when the text is asked for, not when the list is built.
        return [text](const LabelSlots&) { return ReportsText::tr(text); };
    }
} // namespace

// Builds the list on the first call and returns the same vector afterwards, which is why
// findBatchReport can hand out pointers into it. Its order is short reports, listings, label
// sheets, custom report, and "--report list" prints it in that order.
const std::vector<BatchReport>& batchReports()
{
    static const std::vector<BatchReport> reports = [] {
        std::vector<BatchReport> list;
        const auto add = [&list](const char* report, std::function<QString(const LabelSlots&)> text,
                             std::function<ReportDefinition(const LabelSlots&)> definition) {
            list.push_back({ commandLineName(report), QString::fromLatin1(report).toLower(), std::move(text),
                std::move(definition) });
        };
        for (const ShortReport& m : shortReports()) {
            // The lambda below keeps this pointer for the rest of the run, so it must point into
            // the table itself, not at a copy local to the loop. The listings and label sheets
            // follow the same rule.
            const ShortReport* member = &m;
            add(m.procedure, captionedText(m.procedure),
                [member](const LabelSlots& slots) { return shortReportDefinition(*member, slots); });
        }
        for (const Listing& l : listings()) {
            const Listing* listing = &l;
            add(l.procedure, captionedText(l.procedure),
                [listing](const LabelSlots& slots) { return listingDefinition(*listing, slots); });
        }
        // Sheets and menu texts are paired by index alone: both tables must have the same length
        // and the same order.
        Q_ASSERT(labelSheets().size() == std::size(kLabelMenuTexts));
        for (size_t i = 0; i < labelSheets().size(); ++i) {
            const LabelSheet* sheet = &labelSheets()[i];
            add(sheet->procedure, fixedText(kLabelMenuTexts[i]),
                [sheet](const LabelSlots&) { return labelDefinition(*sheet); });
        }
        // The definition stays empty because this report is made through withOptions instead.
        // Calling the empty function would throw, so runReportBatch tests withOptions first.
        add("CUSTOMREPORT", fixedText(kCustomReportText), {});
        // Applies to the entry just added, so it has to follow that add() directly.
        list.back().withOptions = [](const ReportBatchOptions& o, const LabelSlots& slots, QString* error) {
            return customBatchDefinition(o.fields, o.sort, o.from, o.to, slots, error);
        };
        return list;
    }();
    return reports;
}

// Accepts either name in any case and with blanks around it: " JustTitleReport " finds
// short-by-card-name. Returns null for an unknown name.
const BatchReport* findBatchReport(const QString& name)
{
    const QString wanted = name.trimmed().toLower();
    for (const BatchReport& r : batchReports()) {
        if (r.name == wanted || r.formerName == wanted)
            return &r;
    }
    return nullptr;
}

QStringList batchReportNames()
{
    QStringList names;
    for (const BatchReport& r : batchReports())
        names << r.name;
    return names;
}

void addReportBatchOptions(QCommandLineParser& parser)
{
    parser.addOption({ QStringLiteral("report"),
        ReportsText::tr("Renders the report NAME (short-by-card-name, labels-address, custom-report, ...) "
                        "to a PDF file; \"list\" names every report beside its menu text."),
        ReportsText::tr("NAME") });
    parser.addOption({ QStringLiteral("pdf"), ReportsText::tr("The PDF file the report is written to."),
        ReportsText::tr("FILE") });
    parser.addOption({ QStringLiteral("pages"),
        ReportsText::tr("The pages written: N, the Nth page alone, or FROM-TO, whose bounds are 0 or more, "
                        "0 leaving that end open (0-3 the first three pages, 5-0 from the fifth page to "
                        "the end, 0-0 every page). A range that starts after its end or after the last "
                        "page writes nothing. Default: every page."),
        ReportsText::tr("FROM-TO") });
    // The help lists the default captions, whereas a run passes customBatchDefinition the captions
    // loaded from the settings file.
    parser.addOption({ QStringLiteral("fields"),
        ReportsText::tr(
            "custom-report: the fields printed, separated by commas, each by the caption the window "
            "shows for it or by its record name, in any case: %1. Default: TITLE.")
            .arg(customPrintFieldList(defaultLabelSlots())),
        ReportsText::tr("F,F...") });
    parser.addOption({ QStringLiteral("sort"),
        ReportsText::tr(
            "custom-report: the field that orders the cards and that --from and --to apply to, by "
            "its caption or record name: %1. Default: the order the cards were stored in.")
            .arg(customSortFieldList(defaultLabelSlots())),
        ReportsText::tr("FIELD") });
    parser.addOption({ QStringLiteral("from"),
        ReportsText::tr(
            "custom-report: the lowest value printed (text, an amount, or a date as 1999/12/25)."),
        ReportsText::tr("VALUE") });
    parser.addOption({ QStringLiteral("to"),
        ReportsText::tr("custom-report: the highest value printed, likewise."), ReportsText::tr("VALUE") });
}

bool isReportBatch(const QCommandLineParser& parser)
{
    return parser.isSet(QStringLiteral("report"));
}

int runReportBatch(const QCommandLineParser& parser, const QString& settingsPath)
{
    // An option that was not given yields an empty text, which the overload below takes as "not
    // chosen".
    ReportBatchOptions options;
    options.report = parser.value(QStringLiteral("report"));
    options.pdf = parser.value(QStringLiteral("pdf"));
    options.pages = parser.value(QStringLiteral("pages"));
    const QStringList positional = parser.positionalArguments();
    // Only the first positional argument is used, as the catalogue.
    if (!positional.isEmpty())
        options.catalogue = positional.first();
    options.settingsPath = settingsPath;
    options.fields = parser.value(QStringLiteral("fields"));
    options.sort = parser.value(QStringLiteral("sort"));
    options.from = parser.value(QStringLiteral("from"));
    options.to = parser.value(QStringLiteral("to"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return runReportBatch(options, out, err);
}

// Checks the request in full before the catalogue is opened. A wrong request returns kBatchUsage,
// a catalogue or report that fails returns kBatchFailed, and success returns 0.
int runReportBatch(const ReportBatchOptions& options, QTextStream& out, QTextStream& err)
{
    LabelSlots slots; // the captions of the settings file named, not the window's
    loadLabelSlots(slots, SettingsFile(options.settingsPath));
    // Answered first, so listing the names needs neither a PDF nor a catalogue.
    if (options.report.trimmed().compare(u"list", Qt::CaseInsensitive) == 0) {
        // The menu texts name the captions the window shows now.
        qsizetype width = 0;
        // The longest name sets the column: if it has 23 characters, names are padded to 25, and a
        // 10-character name is followed by 15 blanks.
        for (const BatchReport& r : batchReports())
            width = std::max(width, r.name.size());
        for (const BatchReport& r : batchReports())
            out << r.name.leftJustified(width + 2) << r.menuText(slots) << Qt::endl;
        return 0;
    }
    const BatchReport* report = findBatchReport(options.report);
    if (!report) {
        err << ReportsText::tr("Unknown report \"%1\"; larkspur --report list names them.")
                   .arg(options.report)
            << Qt::endl;
        return kBatchUsage;
    }
    // Without a catalogue named, the one used last (the window's current one).
    ReportBatchOptions chosen = options;
    // The last catalogue used steps in only when none was named and a settings file is known.
    if (chosen.catalogue.trimmed().isEmpty() && !chosen.settingsPath.isEmpty())
        chosen.catalogue = clip(readCurrentFile(SettingsFile(chosen.settingsPath)));
    // No return here: the usage line below follows this message and ends the run.
    if (chosen.catalogue.isEmpty()) {
        err << ReportsText::tr("No catalogue was named, and none was used before: name the catalogue the "
                               "report is made from after the options.")
            << Qt::endl;
    }
    if (chosen.pdf.isEmpty() || chosen.catalogue.isEmpty()) {
        err << ReportsText::tr("Usage: larkspur --report NAME --pdf OUT.pdf [--pages FROM-TO] CATALOGUE")
            << Qt::endl;
        return kBatchUsage;
    }
    const std::optional<PageRange> range = parsePages(options.pages);
    if (!range) {
        err << ReportsText::tr("--pages \"%1\" is neither a page number N (1 or more) nor a range FROM-TO "
                               "(bounds 0 or more, 0 leaving that end open).")
                   .arg(options.pages)
            << Qt::endl;
        return kBatchUsage;
    }

    BatchRuntime runtime(err);
    // Declared after the runtime it installs, so it is destroyed first and the runtime outlives
    // its installation.
    ScopedRuntime installed(runtime);
    // An option given with an empty value counts as not given.
    const bool customChoices = !options.fields.isEmpty() || !options.sort.isEmpty() || !options.from.isEmpty()
        || !options.to.isEmpty();
    // Refused rather than ignored, so nobody takes a full report for a filtered one.
    if (customChoices && !report->withOptions) {
        err << ReportsText::tr("--fields, --sort, --from and --to go with --report custom-report only.")
            << Qt::endl;
        return kBatchUsage;
    }
    std::optional<ReportDefinition> definition;
    if (report->withOptions) {
        QString error;
        // An empty result means the choices could not be used, and the error text filled in says
        // why.
        definition = report->withOptions(options, slots, &error);
        if (!definition) {
            err << error << Qt::endl;
            return kBatchUsage;
        }
    } else {
        definition = report->definition(slots);
    }
    // A catalogue that is not there is said so plainly, before any report starts.
    if (const int systemError = whyUnreadable(chosen.catalogue); systemError != 0) {
        // The short reason stands only if the file is missing from a folder that exists. With a
        // missing folder, or another error such as a denied permission, the fuller reason from the
        // error state replaces it.
        QString reason = ReportsText::tr("no such file");
        if (systemError != ENOENT || !QFileInfo(QFileInfo(chosen.catalogue).absolutePath()).isDir()) {
            const KeptError kept;
            setFileError(systemError, FileUse::Read, ReportsText::tr("the catalogue"), chosen.catalogue);
            reason = lastError().reason;
        }
        err << ReportsText::tr("Cannot open catalogue %1: %2").arg(chosen.catalogue, reason) << Qt::endl;
        return kBatchFailed;
    }
    try {
        // The definition is set on both paths above, and the range was checked, so both can be
        // dereferenced.
        return render(*report, *definition, chosen, *range, out, err);
    } catch (const BatchHalt&) {
        // A halt has already unwound render(), destroying its catalogue and PDF objects, so only
        // the exit code is left to give.
        return kBatchFailed;
    }
}

} // namespace lark::report
