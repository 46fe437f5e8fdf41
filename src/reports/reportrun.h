#pragma once
// The report run that every report and label procedure shares: the progress
// window, a filtered key-ordered scan of the catalogue file cut into ticks of
// 25 entries on a 0 ms timer, the page-range prompt, rendering into pages, the
// preview, and printing only when the collector chose Print.
//
//     ReportDefinition report;
//     report.procedure = QStringLiteral("JUSTTITLEREPORT");
//     report.key = Key::CardName;
//     report.filter = [](const CardRecord& r) { return r.deleted == 0 && !isBlank(r.cardName); };
//     report.layout = [&slots] { return cardNameListLayout(slots); };
//     runReport(report, file);    // the main window's catalogue file object
//
// A run opens the catalogue through checkOpen when no run uses it yet (an open
// answering "File Already Open" counts as opened), counts itself as a user, and
// on its way out closes the file when it was the last user: the main window then
// reloads the catalogue. The progress shows the entries fetched against the real
// number of entries the view gives, counted when the view opens.

#include "catalogue/cataloguefile.h"
#include "reports/layout.h"
#include "reports/renderer.h"

#include <QString>

#include <functional>
#include <optional>

namespace lark::report {

struct ReportDefinition
{
    QString procedure; // the report's name ("JUSTTITLEREPORT"): the document's name when printed
    // The scan order; none: record order. Either way the run leaves out the
    // catalogue's header record (its first record), whatever it holds.
    std::optional<Key> key;
    CatalogueFile::Filter filter; // which entries take part; none: all the key holds
    std::function<Layout()> layout; // built when the report opens (captions are read then)
    // Prints one entry; by default the detail band with the record.
    std::function<void(Renderer&, const CardRecord&)> printEntry;
    // Runs after a completed scan, before the last page ends (a totals band).
    std::function<void(Renderer&)> finish;
    // The file's label in the warning for a failed fetch.
    QString fetchErrorLabel = QStringLiteral("Quenby");
};

// The request made of the last window procedure and its outcome (1 completed,
// 2 cancelled; the preview answers 1 for Print).
int& globalRequest();
int& globalResponse();

// The catalogue file's use count: the report runs using it now.
int& catalogueUseCount();

inline constexpr int kRecordsPerCycle = 25;

// Runs a report to its end on `file` and returns its outcome, as globalResponse()
// then holds it: 1 when the scan completed (previewed, and printed if the
// collector chose Print), 2 when there was no entry or it was cancelled.
int runReport(const ReportDefinition& report, CatalogueFile& file);

// Renders a report without windows: the whole scan to pages (the batch form and
// the benchmarks). The file must be open. False when the view could not be read
// to its end; `pages` then holds what was made.
struct RenderOutcome
{
    bool ok = true;
    int entries = 0; // entries printed
    Pages pages;
    int pageCount = 0; // pages made in the range, held in `pages` or handed on
    bool refused = false; // the sink refused a page: the scan stopped there
};
RenderOutcome renderReport(const ReportDefinition& report, CatalogueFile& file, PageRange range = {});
// The same, handing each page to `sink` as soon as it is finished (`pages` stays
// empty), so that the run holds one page whatever its length. The scan stops at
// the first page the sink refuses.
RenderOutcome renderReport(
    const ReportDefinition& report, CatalogueFile& file, PageRange range, Renderer::PageSink sink);

} // namespace lark::report
