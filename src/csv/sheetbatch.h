#pragma once
// The spreadsheet commands without a window, for the command line:
//
//     larkspur --import-sheet FILE.csv --into CATALOGUE
//     larkspur --export-sheet CATALOGUE [--out FILE.csv] [--replace]
//
// The import chooses the columns' fields from the headings as the window
// does at first, backs the catalogue up, adds the cards in one transaction and
// prints the summary on standard output. The export writes the live cards in
// the list's order to FILE.csv (CATALOGUE's name with ".csv" when not given),
// never over an existing file (or a link, even a dangling one) unless
// --replace is given, and never over CATALOGUE by any name or link; a link at
// FILE.csv is replaced itself, never written through. A failure prints
// "Error: TEXT (FILE)" on standard error, with why the file could not be used
// after a colon where the text alone does not say, and exits with status 1.

#include "csv/batch.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>

#include <optional>

class QCommandLineParser;
class QTextStream;

namespace lark {

struct LabelSlots;

inline constexpr int kSheetValuesUnread
    = kBatchValuesNotRead; // the import's status when values could not be read

// Imports `sheetPath` into the catalogue at `cataloguePath`. Returns 0, 1 on
// failure, or kSheetValuesUnread when the cards went in but values could not
// be read (or rows had no card name).
int importSheetFile(const QString& sheetPath, const QString& cataloguePath, const LabelSlots& slots,
    QTextStream& out, QTextStream& errors);

// Exports the catalogue at `cataloguePath` to `sheetPath`. Returns 0 or 1.
int exportSheetFile(const QString& cataloguePath, const QString& sheetPath, bool replace,
    const LabelSlots& slots, QTextStream& errors);

// "--import-sheet FILE", "--into CATALOGUE", "--export-sheet CATALOGUE", "--out FILE".
QList<QCommandLineOption> sheetBatchOptions();
bool isSheetBatch(const QCommandLineParser& parser);
// Runs the form the command line asks for, with the captions of the settings
// file at `settingsPath`; nothing when it asks for neither.
std::optional<int> runSheetBatchFromCommandLine(
    const QCommandLineParser& parser, const QString& settingsPath);

} // namespace lark
