#pragma once
// The entry area: for each of the eighteen displayed fields of the card record,
// its caption prompt, its entry control and its picture, in tab order. The
// entries edit the record buffer directly: a text is in the buffer as it is
// typed; an amount or a date when the entry is left, if it fits its picture.
//
// Pictures:
//   "s" n      text of up to n characters (code points); the field keeps its own
//              width, so what goes beyond it is cut off;
//   "N$14.2B"  an amount shown as "$1,234.50", blank when zero;
//   "d2"       a date shown and typed as month/day/four-digit year; the field holds
//              its day number in decimal digits. A cleared date is stored blank,
//              and a field holding text that is not a day number (from an imported
//              CSV) is shown as it is and kept unless the collector edits it.

#include "catalogue/cardrecord.h"
#include "mainwindow/controls.h"

#include <QString>

#include <optional>
#include <span>

namespace lark {

struct Picture
{
    enum class Kind
    {
        Text,
        Money,
        Date
    };
    Kind kind = Kind::Text;
    int width = 0; // characters a text picture takes; 14 for money; 10 for a date

    QString text() const; // "s100", "N$14.2B", "d2"
};

struct EntryDef
{
    Control control; // the entry, TITLE .. LENDDATE
    int slot; // the label slot of its prompt, 1 .. 18
    int field; // the card-record field it edits (F::CardName ...)
    Picture picture;
    bool combo = false; // a combo box with a drop-down list (category, brand)

    Control prompt() const { return lark::prompt(slot); }
};

// The eighteen entries in tab order.
std::span<const EntryDef> entryDefs();
// The entry of a control; null when it is none.
const EntryDef* entryDef(Control control);

// What the entry shows of `record`.
QString shownText(const CardRecord& record, const EntryDef& entry);

// Stores what the user typed into the field of `record`. A text picture always
// fits (cut to the field's width). An amount or a date that does not read as one
// is refused: false, and the record is left as it was. A date text that is not a
// day number is kept when the entry still shows it unchanged.
bool storeEntry(CardRecord& record, const EntryDef& entry, const QString& typed);

} // namespace lark
