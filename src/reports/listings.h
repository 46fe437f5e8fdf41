#pragma once
// The three full listings: every live entry of the catalogue in card-name order
// (name, then category, then brand; letter case ignored), an entry with a blank
// name first. The header record never prints, whatever it holds.
//
// - the card name list (card-name-list): one line a card, the whole name;
// - all fields (all-fields-by-card-name): every captioned field but the position
//   and the buy date, in a grid of three columns, then the notes and the
//   statistics;
// - notes (notes-by-card-name): name, brand and the notes.
//
// Headings and column captions are the label slots' captions when the report
// opens. Fields wrap inside their boxes, and the notes and statistics blocks
// hold their whole text: the band grows and pushes what lies below down, and a
// band that does not fit the rest of the page starts the next one.

#include "reports/layout.h"
#include "reports/reportrun.h"

#include <QString>

#include <vector>

namespace lark {
struct LabelSlots;
}

namespace lark::report {

struct Listing
{
    const char* procedure; // the report's name: "PRINTTITLELIST", ...
    Layout (*layout)(const LabelSlots& slots);
};

// The three, in the order of the "&Reports" menu.
const std::vector<Listing>& listings();
const Listing* findListing(const QString& procedure); // by name, any case

Layout cardNameListLayout(const LabelSlots& slots);
Layout allFieldsLayout(const LabelSlots& slots);
Layout notesIncludedLayout(const LabelSlots& slots);

// Its whole definition for the report run, captions read from `slots` when it
// opens: the slots must outlive the definition.
ReportDefinition listingDefinition(const Listing& listing, const LabelSlots& slots);

// The procedures the main window's "&Reports" menu calls.
void printCardNameList(CatalogueFile& file, const LabelSlots& slots);
void allFieldsReport(CatalogueFile& file, const LabelSlots& slots);
void notesIncludedReport(CatalogueFile& file, const LabelSlots& slots);

} // namespace lark::report
