#pragma once
// Find matching entries: the prompt, the search over every live record, the
// find tab captioned `Has "text"` (after the category tabs, shown while it is
// selected), the highlighting of the text in the displayed card, and leaving
// the find tab.
//
// A card matches when one of its text fields contains FINDSTRING without its
// trailing blanks (leading blanks count). With "&Ignore Upper/Lower Case" the
// text and FINDSTRING are compared in upper case, mapped one character at a
// time, so a position in the upper-cased text is the same position in the
// field (a German ß stays one character).

#include "catalogue/queues.h"

#include <QString>

namespace lark {

class CatalogueFile;
struct CardRecord;
struct MainWindow;
struct Event;

void findEntries(MainWindow& w, const Event& event); // "&Find" and "Find Matching Card"

// Removes the find tab, if there is one (PENDINGFIND = 0), and enables Undo
// again when the undo list is not empty. A find tab that a reload has already
// removed with the category tabs is not looked for again.
void leaveFindTab(MainWindow& w);

// DISPLAYSELECTION's last step while the find tab exists: in the displayed
// card's entries ARTIST, LOCATION, MEDIA, PRODUCER, CONDITION, VALUE (its amount
// as a plain decimal number), LABEL, COPYDATE, LENTTO, RATING, ENGINEER,
// CUSTOM1 and CUSTOM2, in this order, the first occurrence of the find text is
// selected; each selection takes the focus, so it rests in the last of them
// that holds the text. Nothing when there is no find tab.
void highlightFindMatches(MainWindow& w);

// ---- The search, for the command and for the benchmark ----

// The caption of the find tab: Has "text" (the text as typed, trailing blanks removed).
QString findTabCaption(const QString& findString);
// Upper case mapped one character (code point) at a time.
QString upperByCharacter(const QString& text);
// Whether a text field of `record` holds `needle` (already upper-cased when `ignoreCase`).
bool recordMatches(const CardRecord& record, const QString& needle, bool ignoreCase);
// Reads the open catalogue in record order, the header record skipped, and puts
// every live record that matches into `matches` (emptied first) in SORTKEY order.
// A read error ends the search; the matches so far stay.
void searchCatalogue(CatalogueFile& file, const QString& needle, bool ignoreCase, Queue<IndexRow>& matches);

} // namespace lark
