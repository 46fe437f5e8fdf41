#pragma once
// The collection summary out of the window: as text for a terminal, and as a
// spreadsheet CSV file written as the spreadsheet export writes its cards.
//
//     larkspur --summary CATALOGUE [--by CAPTION] [--csv OUT.csv] [--replace]
//
// CAPTION names the field the cards are grouped by, as the window's choice
// shows it ("Team", "Buy Date (month)") or by its caption alone (a date's
// groups are then its years); Category when not given. The catalogue is opened
// for reading only, and no lock of a writer is taken. Without --csv the totals
// and the groups are printed on standard output; with it they go to OUT.csv,
// which is never written over unless --replace is given. Exit status: 0 done,
// 1 the catalogue or the file failed (the message on standard error), 2 a
// caption that names no field (the captions that do are listed).

#include "catalogue/summary.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QCommandLineParser;
class QIODevice;
class QTextStream;

namespace lark {

struct LabelSlots;
class Replacing;

// The summary as lines of text in the collector's words: the totals, then the
// groups under the choice's name, in columns.
QStringList summaryText(const QString& catalogueName, const SummaryTotals& totals,
    const SummaryChoice& choice, const std::vector<SummaryGroup>& groups, const LabelSlots& slots);

// The groups as a spreadsheet: a heading line (the choice's name, "Cards", the
// value's and the buy price's captions, "Gain", "Share"), a line per group,
// then one of the whole collection. False when a write failed.
bool writeSummarySheet(QIODevice& device, const SummaryTotals& totals, const SummaryChoice& choice,
    const std::vector<SummaryGroup>& groups, const LabelSlots& slots);

// The same to the file at `path`, written whole through a temporary file put
// in place when complete (never through a link), as `replacing` allows; false
// with the error state set.
bool writeSummarySheetFile(const QString& path, const SummaryTotals& totals, const SummaryChoice& choice,
    const std::vector<SummaryGroup>& groups, const LabelSlots& slots, const Replacing& replacing);

// Runs the summary of `cataloguePath` grouped by `by` (a choice's name or a
// caption; empty for Category), to `out` or, when `csvPath` is not empty, to
// that file. Returns the exit status.
int summaryOfFile(const QString& cataloguePath, const QString& by, const QString& csvPath, bool replace,
    const LabelSlots& slots, QTextStream& out, QTextStream& errors);

// "--summary CATALOGUE", "--by CAPTION", "--csv FILE".
QList<QCommandLineOption> summaryBatchOptions();
bool isSummaryBatch(const QCommandLineParser& parser);
// Runs the summary the command line asks for, with the captions of the
// settings file at `settingsPath`.
int runSummaryBatchFromCommandLine(const QCommandLineParser& parser, const QString& settingsPath);

} // namespace lark
