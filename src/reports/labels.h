#pragma once
// The five label and card sheets of the "&Labels" menu: one label cell a live
// entry, in card-name order (name, then category, then brand; letter case
// ignored), an entry with a blank name first; the header record never prints.
//
// A sheet has no header or footer, only a detail area and its label cell. Cells
// go across while the area's remaining width holds a whole cell, then down, row
// under row; a row is used only when it lies wholly above the sheet's printable
// bottom, a quarter inch above the edge of the Letter sheet, so each sheet holds
// the stock's own count (address labels 30, business cards 10, note cards 2,
// return-address labels 80, file-folder labels 30). Texts are cut at their box
// and at a quarter inch from the sheet's right edge. The page range counts
// sheets.

#include "reports/layout.h"
#include "reports/reportrun.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

namespace lark::report {

// The part of a Letter sheet a printer reaches, as the sheets heed it.
inline constexpr QRect kLabelPrintable(0, 0, kPageWidth - 250, kPageHeight - 250);

// One line of a label: a field in its box, from the cell's corner.
struct LabelLine
{
    int field;
    QRect box;
    double points;
    bool boldItalic = false;
    int maxChars = 0;
    Align align = Align::Left;
};

struct LabelSheet
{
    const char* procedure; // the sheet's report name: "AVERY5160", ...
    QRect area; // the detail area on the sheet
    QSize cell; // the distance from one label to the next, across and down
    QPoint cellOffset; // where the first cell lies from the area's corner
    std::vector<LabelLine> lines;
};

// The five, in the order of the "&Labels" menu.
const std::vector<LabelSheet>& labelSheets();
const LabelSheet* findLabelSheet(const QString& procedure); // by name, any case

Layout labelLayout(const LabelSheet& sheet);
ReportDefinition labelDefinition(const LabelSheet& sheet);

// The procedures the main window's "&Labels" menu calls, on the catalogue file given.
void avery5160(CatalogueFile& file);
void businessCards5371(CatalogueFile& file);
void noteCard5315(CatalogueFile& file);
void returnAddress5167(CatalogueFile& file);
void fileFolder5066(CatalogueFile& file);

} // namespace lark::report
