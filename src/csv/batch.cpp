/*
 * Runs a conversion between a catalogue and a CSV file without a window and turns its outcome into
 * an exit status. The command-line entry point picks the direction, the path overload derives the
 * target's name from the source's, and convertCsvFile opens both ends, steps the job until it
 * stops and reports on the text stream it was given. Conversion errors come from the job itself,
 * while the two-argument failNamingFile and refuseTarget go through the program's shared error
 * state. A status of 0 means done, or for refuseTarget that nothing forbids the write.
 */
#include "csv/batch.h"

#include "csv/conversion.h"
#include "csv/progress.h"
#include "runtime/errorstate.h"
#include "runtime/texts.h"
#include "runtime/wholefile.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace lark {

namespace {

    // Shared by the option definitions and the parser lookups below, so both use the same
    // spelling.
    const QString kToCsv = QStringLiteral("to-csv");
    const QString kFromCsv = QStringLiteral("from-csv");
    const QString kReplace = QStringLiteral("replace");

    // What the window's check shows: "Error: " and the error text; a file-system
    // error also names the system's own reason on the next line.
    // A file that could not be used is named on the next line, with why.
    void printError(QTextStream& messages, const ErrorState& error)
    {
        messages << CsvText::tr("Error: %1").arg(error.text) << '\n';
        // A detail wins over the system's reason: only one of the two is printed, even when the
        // error holds both.
        if (!error.detail.isEmpty())
            messages << error.detail << '\n';
        else if (error.code == Err::FileSystemError && !error.driverText.isEmpty())
            messages << describeError(error) << '\n';
        messages.flush();
    }

    void printProgress(QTextStream& messages, qint32 count)
    {
        // The carriage return puts each count over the last one. As no newline follows, the flush
        // is what makes the count appear at once.
        messages << '\r' << convertingRecordText() << ' ' << count;
        messages.flush();
    }

} // namespace

int failNamingFile(QTextStream& errors, const QString& file, const ErrorState& error)
{
    // Both values go into one arg() call, which fills the places in a single pass. With chained
    // calls, a "%2" inside the error text would be taken for the place of the file name.
    QString line = CsvText::tr("Error: %1 (%2)")
                       .arg(error.code == Err::FileSystemError ? describeError(error) : error.text, file);
    // The reason is added only when it says something more: not when it merely repeats the
    // driver's text, nor for a file that was not found.
    if (!error.reason.isEmpty() && error.reason != error.driverText && error.code != Err::FileNotFound)
        line += QStringLiteral(": ") + error.reason;
    errors << line << '\n';
    errors.flush();
    return kBatchFailed;
}

int failNamingFile(QTextStream& errors, const QString& file)
{
    // Reads the shared error state, so call it before anything else can change that state.
    return failNamingFile(errors, file, lastError());
}

int refuseExisting(QTextStream& errors, const QString& target)
{
    errors << CsvText::tr("Error: %1 already exists; add --replace to replace it").arg(target) << '\n';
    errors.flush();
    return kBatchFailed;
}

// Returns 0 when the target may be written, otherwise the failure status with the message already
// printed.
int refuseTarget(
    QTextStream& errors, const QString& target, const QString& catalogue, bool replace, const QString& reason)
{
    // exists() follows links and is false for one whose destination is gone, so isSymLink() is
    // asked too; such a link also needs the replace option.
    if ((QFileInfo::exists(target) || QFileInfo(target).isSymLink()) && !replace)
        return refuseExisting(errors, target);
    // Compares the files themselves, not their paths, and applies even with replace set: the
    // export must not overwrite the catalogue it reads from.
    if (FileState::of(target).sameFileAs(FileState::of(catalogue))) {
        setError(Err::AccessDenied);
        setErrorDetail(CsvText::tr("Can't write the CSV file %1: %2").arg(target, reason), reason);
        return failNamingFile(errors, target);
    }
    return 0;
}

// The stages run in a fixed order: open the source, check for an existing target, pass on the
// replace choice, and only then open the target. Failing at any of them returns before a record is
// converted.
int convertCsvFile(CsvDirection direction, const QString& source, const QString& target,
    const CsvBatchOptions& options, QTextStream& messages)
{
    const QString from = QFileInfo(source).absoluteFilePath();
    const QString to = QFileInfo(target).absoluteFilePath();
    // Each branch prepares its own concrete type, whose opening calls are used there, then hands
    // ownership to this base pointer so that one loop drives either direction.
    std::unique_ptr<Conversion> job;
    if (direction == CsvDirection::ToCsv) {
        auto exporter = std::make_unique<CsvExport>(from, to);
        if (!exporter->openSource()) {
            printError(messages, exporter->error());
            return kBatchFailed;
        }
        if (exporter->targetExists() && !options.replace)
            return refuseExisting(messages, to);
        exporter->setReplacing(options.replace ? Replacing::anything() : Replacing::nothing());
        if (!exporter->openTarget()) {
            printError(messages, exporter->error());
            return kBatchFailed;
        }
        job = std::move(exporter);
    } else {
        auto importer = std::make_unique<CsvImport>(from, to);
        // Unlike the export, the import claims its target before asking whether it exists; a
        // failure of either call is reported from the importer's own error.
        if (!importer->openSource() || !importer->claimTarget()) {
            printError(messages, importer->error());
            return kBatchFailed;
        }
        if (importer->targetExists() && !options.replace)
            return refuseExisting(messages, to);
        importer->setReplacing(options.replace ? Replacing::anything() : Replacing::nothing());
        if (!importer->openTarget()) {
            printError(messages, importer->error());
            return kBatchFailed;
        }
        job = std::move(importer);
    }

    // The count is printed once per step, not once per record.
    while (job->running()) {
        job->step(kRecordsPerTick * 20);
        if (options.progress)
            printProgress(messages, job->count());
    }
    // Ends the line the counts were rewritten on, so that an error or report does not land on top
    // of the last one.
    if (options.progress)
        messages << '\n';
    if (job->failed()) {
        printError(messages, job->error());
        return kBatchFailed;
    }
    // Only an import can leave values unread. The cast relies on this same direction test having
    // made the job a CsvImport above. The job has not failed here, yet the status differs from 0
    // so that a script can notice the values listed.
    if (direction == CsvDirection::FromCsv) {
        const QString unread = unreadReport(static_cast<const CsvImport&>(*job));
        if (!unread.isEmpty()) {
            messages << unread << '\n';
            messages.flush();
            return kBatchValuesNotRead;
        }
    }
    messages.flush();
    return 0;
}

int runCsvBatch(
    CsvDirection direction, const QString& path, const CsvBatchOptions& options, QTextStream& messages)
{
    // Made absolute first, so the target's name is derived from a full path and does not depend on
    // the working directory later.
    const QString source = QFileInfo(path).absoluteFilePath();
    const QString target = derivedName(
        source, direction == CsvDirection::ToCsv ? QStringLiteral("CSV") : QStringLiteral("LKP"));
    return convertCsvFile(direction, source, target, options, messages);
}

int runCsvBatch(CsvDirection direction, const QString& path, bool replace)
{
    QTextStream messages(stderr);
    CsvBatchOptions options;
    options.replace = replace;
    // Progress is shown only on a terminal; redirected to a file, the carriage returns would pile
    // up in it.
    options.progress = ::isatty(STDERR_FILENO) == 1;
    return runCsvBatch(direction, path, options, messages);
}

QList<QCommandLineOption> csvBatchOptions()
{
    return {
        QCommandLineOption(kToCsv, CsvText::tr("Convert CATALOGUE to a CSV file of the same name with .CSV."),
            CsvText::tr("CATALOGUE")),
        QCommandLineOption(kFromCsv,
            CsvText::tr("Convert CSVFILE to a catalogue of the same name with .LKP. Values it cannot "
                        "read are listed on standard error, and the exit status is then 3."),
            CsvText::tr("CSVFILE")),
        QCommandLineOption(
            kReplace, CsvText::tr("Let --to-csv, --from-csv or --export-sheet replace an existing file.")),
    };
}

// An empty result means neither conversion was asked for, and the caller goes on; --replace alone
// does not count, as it also serves --export-sheet. The parser must already know these options and
// have parsed the arguments.
std::optional<int> runCsvBatchFromCommandLine(const QCommandLineParser& parser)
{
    const bool toCsv = parser.isSet(kToCsv);
    const bool fromCsv = parser.isSet(kFromCsv);
    if (!toCsv && !fromCsv)
        return std::nullopt;
    if (toCsv && fromCsv) {
        QTextStream(stderr) << CsvText::tr("Error: give either --to-csv or --from-csv, not both") << '\n';
        return kBatchUsage;
    }
    const bool replace = parser.isSet(kReplace);
    return toCsv ? runCsvBatch(CsvDirection::ToCsv, parser.value(kToCsv), replace)
                 : runCsvBatch(CsvDirection::FromCsv, parser.value(kFromCsv), replace);
}

} // namespace lark
