#pragma once
// The File menu's two conversions: the export ("Convert To .CSV
// (comma-delimited) File...") and the import ("Convert From .CSV
// (comma-delimited) File..."). Each asks for a file, derives its counterpart
// beside it ("CSV" or "LKP" in capitals in place of the file name's extension),
// converts it under a progress window and reports a failure through
// checkError(). They work on file objects of their own and never touch the
// catalogue of the main window, which is not refreshed afterwards.

#include <QString>

namespace lark {

// The name buffers both commands share for the whole run. Each holds the
// whole path, never cut.
struct ConversionNames
{
    QString sourceName; // the file chosen last in either dialog
    QString targetName; // the name derived from it
    QString csvFile; // the CSV side of the last conversion
    QString catalogueName; // the catalogue side of the last conversion
};

ConversionNames& conversionNames();

// The export: every record of the chosen catalogue, in storage order, to the
// CSV file of the derived name. An existing CSV of that name is replaced only
// when the user agrees. The system exclamation sound plays once per record.
void toCsv();

// The import: every line of the chosen CSV file into a new catalogue of the
// derived name. An existing catalogue of that name is replaced only when the
// user agrees, and never while it is open in this program ("Access Denied").
// Values the import could not read are listed in a box afterwards
// (unreadReport()).
void fromCsv();

// The dialogs' titles and filters, and the windows' titles.
QString toCsvDialogTitle(); // "Select File to Convert to .CSV"
QString toCsvFilter(); // "Larkspur|*.lkp|ALL|*.*"
QString fromCsvDialogTitle(); // "Select File to Convert from .CSV"
QString fromCsvFilter(); // "Comma-Delimited|*.CSV|ALL|*.*"
QString toCsvProgressTitle(); // "Converting File"
QString unreadTitle(); // "Values Not Read": the box after an import that could not read some values
QString fromCsvProgressTitle(); // "Converting File from .CSV"

} // namespace lark
