#pragma once
// The File menu's spreadsheet commands:
//
// "Import Cards from a Spreadsheet (CSV)...": the collector picks a CSV file
// with a heading line; the mapping window shows each heading beside the field
// it goes to, with the first five rows as they will be stored, and lets the
// collector choose another field or the notes for any column. "Import" backs
// the catalogue up (backup.h), adds the cards in one transaction and shows a
// summary; "Cancel" changes nothing.
//
// "Export Cards to a Spreadsheet (CSV)...": the live cards, in the list's
// order, to a CSV file the collector names (sheetexport.h); the save dialog
// asks before replacing a file.
//
// Both reach the screen through the runtime only; the mapping window is a
// window model like every other.

#include <QString>
#include <QStringList>

#include <string_view>
#include <utility>
#include <vector>

namespace lark {

class CatalogueFile;
class Runtime;
struct LabelSlots;

inline constexpr int kPreviewRows = 5;

// The mapping window's model.
struct SheetMappingWindow
{
    static constexpr std::string_view windowName = "SHEETMAPPING";

    QString fileName; // the spreadsheet, as chosen
    QStringList headings;
    std::vector<int> targets; // per column: sheet::kToNotes or a field number; the window changes them
    std::vector<QStringList> rows; // the first rows of the sheet, as read
    std::vector<std::pair<int, QString>>
        choices; // what a column may go to, with the text the drop-down shows

    // What cell (row, column) will store under the column's present choice.
    QString preview(size_t row, qsizetype column) const;
    // The collector chose `target` for `column`: a field goes to one column
    // only, so another column that had it goes to the notes.
    void choose(qsizetype column, int target);
    // The text of the drop-down's choice for a target.
    QString choiceText(int target) const;
};

// The choices a column may go to: "Notes (as Heading: value)" first, then
// every field under its caption (sheetheadings.h).
std::vector<std::pair<int, QString>> mappingChoices(const LabelSlots& slots);

QString importSheetTitle(); // "Import Cards from a Spreadsheet (CSV)"
QString exportSheetTitle(); // "Export Cards to a Spreadsheet (CSV)"
QString sheetFilter(); // "Spreadsheet (CSV)|*.csv|ALL|*.*"
QString importButtonText(); // "Import"
QString notesChoiceText(); // "Notes (as Heading: value)"

// What an import that added cards leaves for the window to take back.
struct SheetImportDone
{
    QString backup; // the whole catalogue as it was before, in the backup folder; empty: none made
    qint64 added = 0; // the cards the import added
};

// The import command on the main window's open catalogue. Returns whether it
// wrote to the catalogue (or tried to), so that the window reloads its lists.
// The summary names the backup made before; `done`, when given, is told it
// and how many cards were added.
bool importSheetCommand(
    Runtime& runtime, CatalogueFile& file, const LabelSlots& slots, SheetImportDone* done = nullptr);

// The export command: the cards at `positions` (the list's lines, in order).
// Returns the status bar's text when the file was written ("12 cards went to
// ..."), else nothing (cancelled, or the failure was shown).
QString exportSheetCommand(
    Runtime& runtime, CatalogueFile& file, const LabelSlots& slots, const std::vector<qint32>& positions);

// The file the collector chose last in either command (the dialogs start there).
QString& lastSheetFile();

} // namespace lark
