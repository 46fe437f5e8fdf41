#pragma once
// The batch form of the reports, with no window and no prompt:
//
//     larkspur --report NAME --pdf OUT.pdf [--pages FROM-TO] CATALOGUE
//     larkspur --report list
//     larkspur --report custom-report [--fields F,F...] [--sort F] [--from X] [--to Y]
//              --pdf OUT.pdf CATALOGUE
//
// The custom report names its fields by the captions the window shows for them
// or by their record names (TITLE, ARTIST, CATEGORY, ..., CONTENTS for the
// notes, SONGS for the statistics), which no renamed caption changes: --fields
// the fields printed (default TITLE), --sort the field that orders the entries
// and that the range applies to, --from and --to the range ends (text, amounts,
// or dates as 1999/12/25).
//
// NAME is what `--report list` prints beside each menu text (short-by-card-name,
// labels-address, custom-report, ...); the former names (justtitlereport,
// avery5160, customreport, ...) are accepted too, in any case.
// The catalogue is opened through a file object of the batch's own and never
// created; without CATALOGUE, the one used last (the settings file's current
// catalogue) is taken, and when there is none the run says a catalogue must be
// named (status 2). A catalogue that is not there is named with why ("Cannot
// open catalogue missing.lkp: no such file", status 1). The PDF replaces the
// path given (a link there, not the file it points to) and never the
// catalogue. The captions come from the settings file. Whatever a window
// would show goes to standard error; a question (the damaged keys' rebuild) is
// answered No. Exit status: 0 written, 1 the report failed (its message on
// standard error), 2 the command line was wrong.
//
// Pages: N for the Nth page alone (1 or more), or FROM-TO with bounds of 0 or
// more, 0 leaving that end open (0-0 is every page, 0-3 the first three, 5-0
// from the fifth to the end); anything else (-3, 3-x, 0) is refused, naming the
// text. A range that starts after its end or after the last page holds no page,
// which is reported and writes nothing.
//
// main.cpp:
//     QCommandLineParser parser;
//     report::addReportBatchOptions(parser);
//     parser.process(app);
//     if (report::isReportBatch(parser))
//         return report::runReportBatch(parser, settingsPath);

#include "reports/reportrun.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QCommandLineParser;
class QTextStream;

namespace lark {
struct LabelSlots;
}

namespace lark::report {

struct ReportBatchOptions
{
    QString report; // a report's name or former name in any case, or "list"
    QString pdf; // the file to write
    QString pages; // "FROM-TO", "N", or empty for every page
    QString catalogue; // empty: the settings file's current catalogue
    QString settingsPath; // the captions' settings file; empty: built-in captions
    // The custom report's choices (customreport only): --fields, --sort, --from, --to.
    QString fields = {};
    QString sort = {};
    QString from = {};
    QString to = {};
};

// Adds --report NAME, --pdf FILE and --pages FROM-TO to a parser.
void addReportBatchOptions(QCommandLineParser& parser);
// Whether the parsed command line asks for a report (--report given).
bool isReportBatch(const QCommandLineParser& parser);
// Runs the report the parsed command line names; the catalogue is its first
// positional argument. Prints to standard output and standard error.
int runReportBatch(const QCommandLineParser& parser, const QString& settingsPath);

// The same, for tests and tools: prints to `out` and `err`.
int runReportBatch(const ReportBatchOptions& options, QTextStream& out, QTextStream& err);

// The reports the batch form knows, in menu order: the short reports; later
// reports add their rows to the table in batch.cpp.
struct BatchReport
{
    QString name; // "short-by-card-name": what the command line calls it
    QString formerName; // "justtitlereport": the report's own name, still accepted
    std::function<QString(const LabelSlots&)> menuText; // "Print Sorted by Card Name - Short Report"
    // The definition with the captions of `slots` (which must outlive it).
    std::function<ReportDefinition(const LabelSlots& slots)> definition;
    // A report that takes the custom report's choices builds its definition from
    // them instead; nothing, with the message set, when they are wrong.
    std::function<std::optional<ReportDefinition>(
        const ReportBatchOptions&, const LabelSlots& slots, QString* error)>
        withOptions = {};
};
const std::vector<BatchReport>& batchReports();
QStringList batchReportNames();
// The report a command line names, by either name in any case; null when none.
const BatchReport* findBatchReport(const QString& name);

inline constexpr int kBatchFailed = 1;
inline constexpr int kBatchUsage = 2;

} // namespace lark::report
