#pragma once
// The thirteen sorted short reports: each lists the live entries that have
// something in one field, in the order of that field's key, one or two lines an
// entry, under a heading and column captions taken from the label slots.
//
// Each procedure runs the report run on the catalogue file it is given (the
// main window's file object), with the captions of the slots given, and returns when the run has ended; the
// main window then reloads the catalogue.

#include "reports/layout.h"
#include "reports/reportrun.h"

#include <QString>

#include <vector>

namespace lark {
class CatalogueFile;
struct LabelSlots;
}

namespace lark::report {

// One column of a short report's entry: a field, the most characters printed,
// how it prints, the label slot of its caption. field 0: no column.
struct ShortColumn
{
    int field = 0;
    int maxChars = 0;
    Format format = Format::Text;
    int captionSlot = 0;
    int x = -1; // from the band's left; -1: the column's usual place
    int width = -1; // -1: up to the next column
};

// A member of the family, as data.
struct ShortReport
{
    const char* procedure; // the report's name: "JUSTTITLEREPORT", ...
    int headingSlot; // the slot whose caption follows "Larkspur sorted by -"
    Key key;
    int memberField; // the entries listed have this field not blank (money: not zero)
    ShortColumn line1Left;
    ShortColumn line1Right;
    ShortColumn line2Left; // field 0 on both: a one-line member
    ShortColumn line2Right;
    bool boldFirst = true; // the first field of line 1 in bold
    int captionRow = 865; // the first caption row, from the header's top
    bool twoLines() const { return line2Left.field != 0 || line2Right.field != 0; }
};

// The thirteen, in the order of the "&Reports" menu.
const std::vector<ShortReport>& shortReports();
const ShortReport* findShortReport(const QString& procedure); // by name, any case

// The member's page layout with the captions of `slots`.
Layout shortReportLayout(const ShortReport& member, const LabelSlots& slots);
// Its whole definition for the report run, captions read from `slots` when it
// opens: the slots must outlive the definition.
ReportDefinition shortReportDefinition(const ShortReport& member, const LabelSlots& slots);

inline constexpr const char* kTotalsBand = "DETAIL1";
inline constexpr const char* kTotalValue = "TotalValue";
inline constexpr const char* kTotalBuyPrice = "TotalBuyPrice";

// The procedures the main window's "&Reports" menu calls.
void justCardNameReport(CatalogueFile& file, const LabelSlots& slots);
void justBrandReport(CatalogueFile& file, const LabelSlots& slots);
void justCategoryReport(CatalogueFile& file, const LabelSlots& slots);
void justThemeReport(CatalogueFile& file, const LabelSlots& slots);
void justLocationReport(CatalogueFile& file, const LabelSlots& slots);
void justCardDateReport(CatalogueFile& file, const LabelSlots& slots);
void justSeriesReport(CatalogueFile& file, const LabelSlots& slots);
void justTeamReport(CatalogueFile& file, const LabelSlots& slots);
void justCustom1Report(CatalogueFile& file, const LabelSlots& slots);
void justCustom2Report(CatalogueFile& file, const LabelSlots& slots);
void justPositionReport(CatalogueFile& file, const LabelSlots& slots);
void justBuyDateReport(CatalogueFile& file, const LabelSlots& slots);
void justValueReport(CatalogueFile& file, const LabelSlots& slots);

} // namespace lark::report
