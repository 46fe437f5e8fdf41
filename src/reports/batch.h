#pragma once
// The batch form of the reports, with no window and no prompt:
//
//     larkspur --report NAME --pdf OUT.pdf [--pages FROM-TO] CATALOGUE
//     larkspur --report list
//
// NAME is the report's procedure name in lower case (justtitlereport, ...).
// The catalogue is opened through a file object of the batch's own and never
// created; the captions come from the settings file. Whatever a window would
// show goes to standard error; a question (the damaged keys' rebuild) is
// answered No. Exit status: 0 written, 1 the report failed (its message on
// standard error), 2 the command line was wrong.
//
// Pages: FROM-TO, or one number for one page. A bound of 0 or below is open
// (0-0 is every page, 0-3 the first three, 5-0 from the fifth to the end); a
// range that starts after its end or after the last page holds no page, which
// is reported and writes nothing.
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
#include <vector>

class QCommandLineParser;
class QTextStream;

namespace lark::report {

struct ReportBatchOptions
{
    QString report; // a procedure name in any case, or "list"
    QString pdf; // the file to write
    QString pages; // "FROM-TO", "N", or empty for every page
    QString catalogue;
    QString settingsPath; // the captions' settings file; empty: built-in captions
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
    QString name; // "justtitlereport"
    std::function<ReportDefinition()> definition;
};
const std::vector<BatchReport>& batchReports();
QStringList batchReportNames();

inline constexpr int kBatchFailed = 1;
inline constexpr int kBatchUsage = 2;

} // namespace lark::report
