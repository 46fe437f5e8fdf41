#pragma once
// A card's cells as the spreadsheet export writes them (the rules of
// sheetexport.h), appended to a line without their separators. Each has two
// forms that give the same bytes: one from the card's values, and one straight
// from the bytes the catalogue stores for a field, so that an export need not
// build a card. A stored text is read as a read of the card gives it: cut to
// its width in characters, its trailing blanks dropped, bytes that are not
// UTF-8 read as U+FFFD.

#include "catalogue/cardrecord.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <string_view>

namespace lark::sheet {

// `text` as a cell holds it: in quotes when sheetNeedsQuotes() says so.
void appendValue(QByteArray& line, const QString& text);

// The cell of field `number` of `card`.
void appendCell(QByteArray& line, const CardRecord& card, int number);

// The cell of text field `number` that stores `bytes`. An ASCII text (most
// cells) is made from its bytes, by the same rules; any other text takes the
// path of appendCell().
void appendStoredText(QByteArray& line, int number, std::string_view bytes);

// The cell of an amount field that stores `cents`.
void appendStoredAmount(QByteArray& line, qint64 cents);

// What the catalogue stores for the fields of a card's line, each of
// sheetFields() in turn: the bytes of a text, the cents of an amount.
struct StoredCells
{
    std::array<std::string_view, kFieldCount> texts;
    std::array<qint64, kFieldCount> amounts {};
};

// A card's line from what it stores, CR LF included: byte for byte the line
// of appendCardLine() for the card a read of the catalogue gives.
void appendStoredLine(QByteArray& line, const StoredCells& cells);

// A card's line from its values, CR LF included.
void appendCardLine(QByteArray& line, const CardRecord& card);

} // namespace lark::sheet
