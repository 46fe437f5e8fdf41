#pragma once
// Which card field each column of a spreadsheet goes to, found from the
// column headings.
//
// A heading is compared with letter case, blanks and punctuation ignored ("#"
// counts as the word "number"), in this order: the caption the window shows
// for a field now (the label slots), the field's default caption, the field's
// stored name, and a table of the headings common in spreadsheets and other
// collection programs ("Player", "Set", "Price Paid", "Grade"...). A column
// whose heading matches nothing goes to the notes, as a line "Heading: value".
// Columns are matched left to right, and a field goes to the first column that
// matches it: a later column matching only fields already taken goes to the
// notes.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <span>
#include <vector>

namespace lark {

struct LabelSlots;

namespace sheet {

    // The target of a column that is kept in the notes as "Heading: value";
    // any other target is a field number (F::CardName, ...).
    inline constexpr int kToNotes = 0;

    // The fields a column may go to, in the order the mapping window offers
    // them: the eighteen captioned fields in slot order, then the notes, the
    // statistics and the picture file.
    std::span<const int> sheetFields();

    // The caption of a field for a heading line: its label slot's caption (the
    // default when blank), or "Notes", "Statistics", "Picture".
    QString fieldHeading(int field, const LabelSlots& slots);

    // The text a heading is compared by: "Card #" -> "cardnumber", "Price Paid" -> "pricepaid".
    QString headingKey(QStringView heading);

    // The target of every column (kToNotes or a field number), as described above.
    std::vector<int> matchHeadings(const QStringList& headings, const LabelSlots& slots);

} // namespace sheet

} // namespace lark
