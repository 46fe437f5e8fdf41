#pragma once
// The custom report: the collector picks the fields to print, the field that
// orders the entries and a range of that field's values in the options window
// (reports/customoptions.h); the report then prints every live entry whose
// sort field lies in the range, one band per chosen field and a separator line.
//
// What outlives the options window lives in customReportState(): the print
// flags, the sort caption (the caption chosen under "Sort By:"), the two range
// ends, whether the window was cancelled, and the range list (the distinct
// values of the sort field that the range boxes list).
//
// Each card prints the fields chosen, in the order they were chosen, and its
// lines are kept together on one page (unless they are taller than a page).
//
// How a range selects, by the kind of the sort field:
//   - text: the field and the range ends upper-cased, compared in character-code
//     order, trailing blanks ignored; card numbers in their natural order (runs
//     of digits by value: 30 lies between 6 and 88);
//   - money: by amount; the ends are amounts ("50", "1,234.50");
//   - dates: by the stored day; the ends are dates as the range lists show them
//     (1999/12/25; 12/25/1999 is read too). A year alone ("1955", in a field
//     or as an end) counts as 1 January of that year. A date field that holds
//     no day number ("Spring 1987") counts as no date.
// A blank range end sets no bound on its side. An entry whose sort field is
// blank (a blank text, a zero amount, no date) is never listed. When the sort
// caption names no sort field, the entries come in record order, every live one but the
// header record.
//
//     CustomReportState& s = customReportState();
//     s.customKey = "Category"; s.rangeLow = "b"; s.rangeHigh = "c";
//     s.printCardName = s.printCategory = 1;
//     customReport2(file, slots);            // the main window's file object and captions

#include "catalogue/queues.h"
#include "reports/layout.h"
#include "reports/reportrun.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace lark {
struct LabelSlots;
}

namespace lark::report {

// ---- The globals that outlive the options window ---------------------------

inline constexpr int kCustomKeyWidth = 40; // the sort caption
inline constexpr int kRangeEntryWidth = 80; // what a range box takes (the range ends hold 100)
inline constexpr int kCustomPrintFieldCount = 20;

struct CustomReportState
{
    QString customKey; // the sort caption, chosen or typed under "Sort By:"
    QString rangeLow; // the range's low end, under "Print from:"
    QString rangeHigh; // its high end, under "To:"
    quint8 cancelPrint = 0; // 1: the options window was left with "Cancel"

    // The print flags: 1 prints the field (customPrintFields() says which).
    quint8 printCardName = 0;
    quint8 printBrand = 0;
    quint8 printLocation = 0;
    quint8 printSeries = 0;
    quint8 printCategory = 0;
    quint8 printTheme = 0;
    quint8 printPosition = 0;
    quint8 printTeam = 0;
    quint8 printCondition = 0;
    quint8 printDrafted = 0;
    quint8 printCardNumber = 0;
    quint8 printValue = 0;
    quint8 printCardDate = 0;
    quint8 printAcquired = 0;
    quint8 printCustom1 = 0;
    quint8 printCustom2 = 0;
    quint8 printBuyPrice = 0;
    quint8 printBuyDate = 0;
    quint8 printNotes = 0;
    quint8 printStatistics = 0;

    // The print fields (places in customPrintFields()) in the order the
    // collector chose them: the report prints them in this order.
    std::vector<int> chosenOrder;

    Queue<CustomRow> customQueue; // the range list: ascending by queueKey, no duplicates
};

// The program's one set, kept until the program ends (never in the settings file).
CustomReportState& customReportState();

// ---- What can be printed ----------------------------------------------------

// One printable field: its flag, the label slot whose caption names it (0: the
// notes, "Notes", or the statistics, "Stats"), the record field, the most
// characters printed (0: all) and how it prints. Notes and statistics print as
// text blocks in bands of their own.
struct CustomPrintField
{
    quint8 CustomReportState::*flag;
    int slot;
    int field;
    int maxChars;
    Format format;
    bool textBlock() const { return slot == 0; }
};

// The twenty, in the order they print.
const std::array<CustomPrintField, kCustomPrintFieldCount>& customPrintFields();
// The caption of one that the command line matches: its slot's caption, or
// "Notes" or "Stats", as written whatever the language.
QString customPrintCaption(const CustomPrintField& field, const LabelSlots& slots);
// Its check box text: the same, "Notes" and "Stats" translated.
QString shownCustomPrintCaption(const CustomPrintField& field, const LabelSlots& slots);
// The flags as twenty bits in print order.
std::array<bool, kCustomPrintFieldCount> printFlags(const CustomReportState& state);
// Sets a print field's flag and puts it last in the chosen order (or out of it).
void choosePrintField(CustomReportState& state, int printField, bool chosen);
// The print fields whose flags are set, in the order they were chosen; a flag
// set without being chosen (by a program) follows in print-position order.
std::vector<int> printOrder(const CustomReportState& state);

// ---- What can order the entries ---------------------------------------------

enum class RangeKind
{
    Text,
    Money,
    Date,
};

// One sort choice: the label slot whose caption chooses it, the key that orders
// the entries, the field the range applies to and its kind.
struct CustomSortChoice
{
    int slot;
    Key key;
    int field;
    RangeKind kind;
};

// The eighteen, in the order the sort caption is matched against their captions.
const std::array<CustomSortChoice, 18>& customSortChoices();
// The first choice whose slot's caption equals `customKey` (trailing blanks
// ignored, letter case significant); null when none does.
const CustomSortChoice* sortChoiceFor(const QString& customKey, const LabelSlots& slots);
// The choice whose range field is `field`; null for a field that orders nothing.
const CustomSortChoice* sortChoiceOfField(int field);

// ---- The range list -----------------------------------------------------------

// Dates as the range lists show them: four-digit year, month and day, "1999/12/25".
QString formatYearMonthDay(qint32 day);
// Reads "1999/12/25" (or "1999/1/5"), the program's "12/25/1999" too, and a
// year alone ("1955") as its first day; blank
// gives 0 (no date); anything else nothing.
std::optional<qint32> parseRangeDate(const QString& text);
// The day a date field holds: its text as a plain day number, a year alone as
// its first day; nothing otherwise.
std::optional<qint32> storedDay(const QString& dateText);

// The value of the sort field that the range list shows for `record`: text as
// held; amounts as plain numbers ("1234.50"), none for zero; dates as
// formatYearMonthDay, a year alone as written, none for no date. Blank:
// nothing to list.
QString customQueueValue(const CardRecord& record, const CustomSortChoice* choice);
// Adds the record's value to `queue` (a range list) at its place in ascending
// character-code order (letter case significant; card numbers in natural order). A blank value, or one the
// queue holds already, is not added.
void insertCustomQueue(Queue<CustomRow>& queue, const CardRecord& record, const CustomSortChoice* choice);
// The rebuild at every event of "Sort By:": empties the range list, makes sure
// the catalogue is open, and inside one transaction reads every record after
// the header record, deleted or not, into it, for the sort field the sort
// caption names. A read error is the standard warning "Record Retrieval
// Error"; the list then holds what was read.
void rebuildCustomQueue(CustomReportState& state, CatalogueFile& file, const LabelSlots& slots);

// ---- The range ends -------------------------------------------------------------

// Before the report, as "Print" does: on a date sort the ends become day numbers;
// on a money sort they must be amounts. False, with `error` set to the message
// naming `fieldName`, when an end cannot be read; the ends are then unchanged.
bool prepareRangeEnds(
    CustomReportState& state, const CustomSortChoice* choice, const QString& fieldName, QString* error);

// The entries the report takes: live, the sort field not blank and within the
// ends (dates as day numbers, as prepareRangeEnds leaves them). Nothing, with
// `error` set, when an end cannot be read.
std::optional<CatalogueFile::Filter> customFilter(
    const CustomSortChoice* choice, const QString& rangeLow, const QString& rangeHigh, QString* error);

// ---- The report -------------------------------------------------------------------

inline constexpr const char* kCustomReportTitle = QT_TRANSLATE_NOOP("Reports", "Larkspur - Custom Report");
inline constexpr const char* kCustomFetchErrorLabel = "Custom Report-Record Fetch Error";
inline constexpr const char* kSeparatorBand = "SEPARATOR";
inline constexpr const char* kNotesBand = "NOTES";
inline constexpr const char* kStatsBand = "STATS";
// The band of one printable field (by its place in customPrintFields()).
QString customFieldBand(int printField);

// The page: the header, the footer, the separator band (first) and one band per
// printable field, captions from `slots`.
Layout customReportLayout(const LabelSlots& slots);

// The report run's definition for `choice` (null: record order), the ends and
// the flags of `state`; the captions are read from `slots` when the report
// opens. Nothing, with `error` set, when an end cannot be read.
std::optional<ReportDefinition> customReportDefinition(
    const CustomReportState& state, const CustomSortChoice* choice, const LabelSlots& slots, QString* error);

// "Card Name (TITLE), Brand (ARTIST), ...": the fields the custom report prints,
// and those it sorts by, by their captions in `slots` and their record names.
QString customPrintFieldList(const LabelSlots& slots);
QString customSortFieldList(const LabelSlots& slots);

// The batch form's custom report. A field is named by its record name or by the
// caption the window shows for it in `slots` (the options window's "Notes" and
// "Stats" for the two long texts), in any case: `fields` a comma-separated list
// of printable fields ("TITLE,Brand,Notes"; empty: TITLE alone), `sort` the
// field that orders and selects (empty: record order), `from` and `to` the
// range ends as the options window takes them. Nothing, with `error` set, when
// a name or an end is wrong.
std::optional<ReportDefinition> customBatchDefinition(const QString& fields, const QString& sort,
    const QString& from, const QString& to, const LabelSlots& slots, QString* error);

// Runs the custom report for the program's set above on `file` with the
// captions of `slots`. An end that cannot be read is shown in a message box and
// nothing runs.
void customReport2(CatalogueFile& file, const LabelSlots& slots);

} // namespace lark::report
