#pragma once
// Cards from a spreadsheet's lines: each column goes to the field its mapping
// names (sheetheadings.h), or into the notes as a line "Heading: value". Texts
// longer than their field are cut, as the window cuts them; amounts and dates
// are read as spreadsheets write them (sheetvalues.h). An amount that cannot
// be read is kept in the notes as "Heading: value"; a date that cannot be read
// is kept in its field as written. Both are counted, with the first few by row
// and heading, for the summary.
//
// The cards are added to the open catalogue in one transaction, and a failure
// rolls all of it back: the catalogue stays as it was.

#include "catalogue/cardrecord.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace lark {

class CatalogueFile;
class SheetReader;

inline constexpr int kProblemsListed = 5; // the summary names the first five of each kind

struct SheetProblem
{
    qint64 row = 0; // the spreadsheet's row: the heading line is row 1
    QString heading;
    QString value; // what the cell held, for values that could not be read
};

struct SheetSummary
{
    qint64 added = 0;
    qint64 cut = 0;
    std::vector<SheetProblem> cutAt; // the first kProblemsListed
    qint64 unreadable = 0;
    std::vector<SheetProblem> unreadableAt;
    qint64 withoutName = 0; // rows not added: a card without a name is not kept
    std::vector<qint64> withoutNameRows;
    QStringList toNotes; // the headings of the columns kept in the notes

    // Whether something in the sheet did not arrive as written.
    bool valuesUnread() const { return unreadable > 0 || withoutName > 0; }
};

// Turns a line's values into a card by a column mapping.
class SheetCards
{
public:
    // `targets` holds a target per heading (kToNotes or a field number);
    // `day` and `time` stamp the new cards.
    SheetCards(QStringList headings, std::vector<int> targets, qint32 day, qint32 time);

    // The card of one line, its list keys built; counts what was cut or not read.
    CardRecord card(const QStringList& values, qint64 row, SheetSummary& summary) const;

    // The headings of the columns kept in the notes.
    QStringList notesHeadings() const;
    qint32 day() const { return m_day; }
    qint32 time() const { return m_time; }

private:
    QString headingOf(qsizetype column) const;

    QStringList m_headings;
    std::vector<int> m_targets;
    qint32 m_day;
    qint32 m_time;
};

// How a value will be stored, as the window shows it: the cut text, the amount
// as "$1,234.50", the date as "12/25/1999", a column in the notes as
// "Heading: value"; "(not readable)" for what cannot be read.
QString storedPreview(const QString& value, int target, const QString& heading);

// Reads the rest of `sheet` into the open `file` in one transaction. On a
// failure (reading the sheet, writing the catalogue) everything is rolled
// back, `summary.added` is 0, false is returned and the error state says why.
bool addSheetCards(CatalogueFile& file, SheetReader& sheet, const SheetCards& cards, SheetSummary& summary);

// The summary as lines: how many cards were added, values cut, values not
// read (the first few by row and heading), rows without a name, and the
// columns kept in the notes.
QStringList summaryLines(const SheetSummary& summary, const QString& catalogueName);

} // namespace lark
