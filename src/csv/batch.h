#pragma once
// The conversions without a window, for the command line:
//
//     larkspur --to-csv CATALOGUE [--replace]    writes CATALOGUE's name with ".CSV"
//     larkspur --from-csv CSVFILE [--replace]    writes CSVFILE's name with ".LKP"
//
// The same files, names and format as the menu commands. Progress goes to
// standard error when it is a terminal; there is no sound. Without --replace
// neither form overwrites an existing file. A failure prints the text the
// window would show ("Error: ..."), and the exit status is non-zero. An import
// that completes but could not read some values lists them as the window does
// and exits with 3.

#include <QCommandLineOption>
#include <QList>
#include <QString>

#include <optional>

class QCommandLineParser;
class QTextStream;

namespace lark {

enum class CsvDirection
{
    ToCsv,
    FromCsv
};

struct CsvBatchOptions
{
    bool replace = false; // an existing target may be replaced
    bool progress = false; // "Converting Record #: N" on the messages stream as it goes
};

inline constexpr int kBatchFailed = 1;
inline constexpr int kBatchUsage = 2;
// The import made the catalogue, but some values could not be read as their
// columns ask; they are listed on the messages stream.
inline constexpr int kBatchValuesNotRead = 3;

struct ErrorState;

// What a batch form prints when a file failed: "Error: TEXT (FILE)", and the
// reason behind it where the text does not say it. Returns kBatchFailed.
int failNamingFile(QTextStream& errors, const QString& file, const ErrorState& error);
int failNamingFile(QTextStream& errors, const QString& file); // the last error
// "Error: FILE already exists; add --replace to replace it". Returns kBatchFailed.
int refuseExisting(QTextStream& errors, const QString& target);
// Whether a batch form that writes `target` from the catalogue at `catalogue`
// may write it: not when it is there and `replace` was not given (a link
// counts as there, even one that points nowhere), nor when it is the catalogue
// itself by whatever path (a link, another name), which `reason` then says
// ("it is the catalogue being exported"). Returns 0, or kBatchFailed after
// printing why.
int refuseTarget(QTextStream& errors, const QString& target, const QString& catalogue, bool replace,
    const QString& reason);

// Converts `source` to `target` (names used as given, made absolute), printing
// errors and progress on `messages`. Returns the exit status: 0 on success.
int convertCsvFile(CsvDirection direction, const QString& source, const QString& target,
    const CsvBatchOptions& options, QTextStream& messages);

// The batch form: the target is derived from `path` as the menu commands derive it.
int runCsvBatch(
    CsvDirection direction, const QString& path, const CsvBatchOptions& options, QTextStream& messages);
// The same on standard error, with progress when standard error is a terminal.
int runCsvBatch(CsvDirection direction, const QString& path, bool replace);

// The options "--to-csv CATALOGUE", "--from-csv CSVFILE" and "--replace", for
// the program's QCommandLineParser.
QList<QCommandLineOption> csvBatchOptions();
// Runs the batch form the parsed command line asks for and returns its exit
// status; nothing when it asks for neither conversion.
std::optional<int> runCsvBatchFromCommandLine(const QCommandLineParser& parser);

} // namespace lark
