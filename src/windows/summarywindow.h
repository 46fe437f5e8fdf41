#pragma once
// The "Collection Summary" window: the totals of the catalogue open in the
// main window, its cards grouped by a field the collector picks, the ten most
// valuable cards, and two charts (the groups' bars and how the collection
// grew month by month). The figures come from catalogue/summary.h; this file
// holds what the window shows of them and does with them, so the logic is
// tested without a screen.
//
// The window is modal: nothing in the catalogue changes while it is open, so
// what it shows is never out of date. Choosing a card in its list of the most
// valuable closes it, and the main window then shows that card.

#include "catalogue/summary.h"
#include "reports/page.h"
#include "runtime/runtime.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <string_view>
#include <vector>

namespace lark {

class CatalogueFile;
struct LabelSlots;

// What the window shows: read when it opens, the groups read again when the
// grouping changes.
struct SummaryContents
{
    std::vector<SummaryChoice> choices;
    int choice = 0; // the grouping shown, an index of `choices`
    std::vector<SummaryGroup> groups;
    std::vector<ValuableCard> topCards; // the most valuable first
    SummaryTotals totals; // what the groups add up to
    std::vector<SummaryGroup> months; // the cards by buy month, for the growth chart
};

inline constexpr int kTopCardCount = 10;

// Reads what the window opens on, side by side: the groups of
// `contents.choice`, the cards by buy month for the growth chart and the most
// valuable cards. False (the error state set) when the catalogue cannot be read.
bool readSummary(CatalogueFile& file, SummaryContents& contents);
// Reads the groups of another choice and the totals they add up to; false,
// with `contents` as it was, when the catalogue cannot be read.
bool regroupSummary(CatalogueFile& file, SummaryContents& contents, int choice);

// The window a reading of the summary shows while it runs on threads of its
// own: "Collection Summary", what is read, and "Cancel". The window waits for
// the reading, answering the collector meanwhile; it shows once the reading
// has run half a second, and until then takes no clicks or keys (they wait
// for the end). It closes as the reading ends (Completed); its Cancel (or
// Escape, or closing it) stops the reading (Cancelled).
struct SummaryProgress
{
    static constexpr std::string_view windowName = "SUMMARYPROGRESS";
    static constexpr int kShownAfter = 500; // milliseconds a reading runs before the window shows

    QString text; // "Grouping the cards by Team..."
    // The reading, as the logic hands it to the window:
    std::function<bool()> ended;
    // `call` is made once as the reading ends, on any thread (at once when it
    // has ended); null takes it back.
    std::function<void(std::function<void()> call)> whenEnded;
    std::function<void()> stop;

    static QString cancelText(); // "Cancel"
};

enum class SummaryReading
{
    Done,
    Cancelled, // by the collector: nothing changed
    Failed, // the error state set
};
// Reads `request` on threads of their own while the progress window waits
// with `text`; its Cancel stops the reading. Done, with `found` filled.
SummaryReading readShowingProgress(Runtime& runtime, const QString& text, CatalogueFile& file,
    const SummaryRequest& request, SummaryFound& found);
// What the window opens on, as readSummary() reads it, showing the progress
// window on a long reading: cancelled, `contents` stays as it was.
SummaryReading readSummaryShowingProgress(Runtime& runtime, CatalogueFile& file, SummaryContents& contents);
// The groups of another choice, as regroupSummary() reads them, showing the
// progress window on a long reading: cancelled, `contents` stays as it was.
SummaryReading regroupShowingProgress(
    Runtime& runtime, CatalogueFile& file, SummaryContents& contents, int choice);

struct SummaryWindow
{
    static constexpr std::string_view windowName = "SUMMARYWINDOW";
    CatalogueFile* file = nullptr; // the open catalogue, read while the window shows
    const LabelSlots* slots = nullptr;
    SummaryContents contents; // read before the window opens
    qint32 cardToShow = 0; // out: the position of the card chosen, 0 for none
};

// Reads the catalogue and runs the window; the position of the card the
// collector chose to see, 0 for none. When the catalogue cannot be read, a
// box says why ("Can't Show the Summary") and no window opens; nor does one
// when the collector cancels the reading.
qint32 summaryWindow(Runtime& runtime, CatalogueFile& file, const LabelSlots& slots);

// ---- Texts ----
QString summaryTitle(); // "Collection Summary"

// The totals as label and value pairs, in the order shown: cards, total value,
// total buy price, gain, average value, no value, most valuable card.
struct SummaryLine
{
    QString label;
    QString value;
};
std::vector<SummaryLine> summaryTotalLines(const SummaryTotals& totals, const LabelSlots& slots);

// A sum of money as the window shows it: as the main window shows money, and
// "$0.00" where that shows nothing.
QString summaryMoney(qint64 cents);

// ---- The table of groups ----
enum class SummaryColumn
{
    Name,
    Cards,
    Value,
    BuyPrice,
    Gain,
    Share,
};
inline constexpr int kSummaryColumns = 6;

QStringList summaryHeadings(const SummaryChoice& choice, const LabelSlots& slots);
QString summaryCell(const SummaryGroup& group, SummaryColumn column, qint64 wholeValue);
// Orders the groups by a column: numbers by their value, names as text (the
// groups without one first), ties by name.
void sortSummaryGroups(std::vector<SummaryGroup>& groups, SummaryColumn column, bool ascending);
// The table as spreadsheets paste it: the headings, then a line per group,
// cells split by tabs (a tab or line break in a name becomes a blank).
QString summaryTableText(
    const QStringList& headings, const std::vector<SummaryGroup>& groups, qint64 wholeValue);

// The list of the most valuable cards: "1. Name (Brand)  $12.50".
QString topCardText(int rank, const ValuableCard& card);

// ---- The charts ----
// A bar of the groups' chart.
struct SummaryBar
{
    QString name;
    qint64 amount = 0; // cents, or cards
};
inline constexpr int kMostBars = 12;
// The groups' bars by value (`byValue`) or by count, the largest first: the
// `most - 1` largest and one "Other" bar for the rest when there are more than `most`.
std::vector<SummaryBar> summaryBars(
    const std::vector<SummaryGroup>& groups, bool byValue, int most = kMostBars);
QString otherBarName(); // "Other"

// A month of the growth chart: what the cards bought up to its end had cost
// and are worth.
struct GrowthPoint
{
    QString month; // "1989-04"
    qint64 buyPrice = 0;
    qint64 value = 0;
};
// The months in order, summed up; the cards without a buy date are left out.
std::vector<GrowthPoint> summaryGrowth(const std::vector<SummaryGroup>& months);

// What each chart shows, for a screen reader.
QString barChartDescription(const std::vector<SummaryBar>& bars, const QString& choiceName, bool byValue);
QString growthChartDescription(const std::vector<GrowthPoint>& growth);

// ---- Printed ----
// The summary as printed pages, for the print preview: the title and the
// grouping, the totals, the table of `groups` in the order given (the table's
// sort) with its headings again atop each page it runs onto, then a page with
// the two charts, each scaled into its half of the sheet keeping its shape (a
// null picture is left out). Every page is numbered at its foot.
struct SummaryPrintout
{
    std::vector<SummaryLine> totals;
    QString grouping; // the choice's name
    QStringList headings;
    std::vector<SummaryGroup> groups;
    qint64 wholeValue = 0;
    QImage barChart;
    QImage growthChart;
};
// Where the page's parts lie, in thousandths of an inch.
inline constexpr int kSummaryMargin = 750;
inline constexpr int kSummaryPrintWidth = report::kPageWidth - 2 * kSummaryMargin;
inline constexpr int kSummaryRowHeight = 210;
inline constexpr int kSummaryChartHeight = 4500; // the box each chart is fitted into
report::Pages summaryPages(const SummaryPrintout& printout);
// The box a chart of `size` takes inside `box`, its shape kept, centred.
QRect fittedChartBox(const QSize& size, const QRect& box);

// ---- Out of the window ----
// Asks for a CSV file and writes the groups there as the summary's spreadsheet,
// whole (a temporary file put in place). The path written, or empty when
// cancelled or failed (a box says why).
QString saveSummarySheet(
    Runtime& runtime, const SummaryContents& contents, const LabelSlots& slots, const QString& start = {});

} // namespace lark
