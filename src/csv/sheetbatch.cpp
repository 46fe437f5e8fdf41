/*
 * Runs the spreadsheet import and export from the command line. runSheetBatchFromCommandLine()
 * checks the options, loads the captions and passes control to importSheetFile() or
 * exportSheetFile(), whose result is the exit status. Both make their paths absolute, open the
 * catalogue and leave the work on the rows to the import and export functions. A step that fails
 * leaves its reason in the shared error state, so it has to be reported, or copied, before another
 * call can change that state.
 */
#include "csv/sheetbatch.h"

#include "catalogue/backup.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/labelslots.h"
#include "catalogue/settings.h"
#include "csv/batch.h"
#include "csv/conversion.h"
#include "csv/sheetexport.h"
#include "csv/sheetheadings.h"
#include "csv/sheetimport.h"
#include "csv/sheetreader.h"
#include "runtime/errorstate.h"
#include "runtime/filelock.h"
#include "runtime/formats.h"
#include "runtime/texts.h"
#include "runtime/wholefile.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cerrno>
#include <cstdio>

namespace lark {

namespace {

    const QString kImportSheet = QStringLiteral("import-sheet");
    const QString kInto = QStringLiteral("into");
    const QString kExportSheet = QStringLiteral("export-sheet");
    const QString kOut = QStringLiteral("out");
    const QString kReplace = QStringLiteral("replace");

    // "Error: " and the error text, the file named, and why it could not be
    // used where the text alone does not say ("it is open in another
    // Larkspur window").

    // SQLite will not open a journal through a symbolic link, and says only
    // that the file could not be opened: the reason is added here.
    void explainLinkAtJournal(const QString& catalogue)
    {
        // SQLite names the rollback journal after the database, so cards.db has cards.db-journal
        // beside it. The error state is read here, so the call must come straight after the
        // failure it explains.
        const QFileInfo journal(catalogue + QStringLiteral("-journal"));
        // A reason already recorded is kept. isSymLink() looks at the link itself, so a link whose
        // target is gone counts too.
        if (!lastError().reason.isEmpty() || !journal.isSymLink())
            return;
        const QString reason
            = CsvText::tr("a link stands where its journal %1 would be").arg(journal.fileName());
        setErrorDetail(CsvText::tr("Can't write the catalogue %1: %2").arg(catalogue, reason), reason);
    }

} // namespace

// The sheet is opened before the catalogue, so an unreadable sheet ends the import with the
// catalogue untouched. The backup follows the open and comes before the first card is added.
int importSheetFile(const QString& sheetPath, const QString& cataloguePath, const LabelSlots& slots,
    QTextStream& out, QTextStream& errors)
{
    const QString sheetName = QFileInfo(sheetPath).absoluteFilePath();
    CatalogueFile file(QFileInfo(cataloguePath).absoluteFilePath());
    SheetReader sheet(sheetName);
    if (!sheet.open())
        return failNamingFile(errors, sheetName);
    // Tested before the open, so that a mistyped --into is reported as a file not found.
    if (!QFileInfo::exists(file.name)) {
        setError(Err::FileNotFound);
        return failNamingFile(errors, file.name);
    }
    if (!file.open(OpenMode::ReadWrite)) {
        explainLinkAtJournal(file.name);
        return failNamingFile(errors, file.name);
    }
    // What the open recovered or moved aside, before anything else is said.
    for (const QString& notice : file.recovery().notices)
        out << notice << '\n';
    // `out` and `errors` buffer separately. Without the flush, an error written below could appear
    // ahead of these notices.
    out.flush();
    // An empty backup folder means that no backup is made, and the import goes on without one.
    if (!backupFolder().isEmpty()) {
        const BackupOutcome backup = writeBackup(file, backupFolder(), QDateTime::currentDateTime());
        if (!backup.ok) {
            errors << CsvText::tr(
                "Error: the catalogue could not be backed up, so no card was added: %1 (%2)")
                          .arg(backup.error, file.name)
                   << '\n';
            errors.flush();
            return kBatchFailed;
        }
    }
    // The day and time are taken once here and handed over for the whole import, not read again
    // for each row.
    const SheetCards cards(
        sheet.headings(), sheet::matchHeadings(sheet.headings(), slots), todayDayNumber(), timeNow());
    SheetSummary summary;
    if (!addSheetCards(file, sheet, cards, summary)) {
        // Both the sheet and the catalogue can end the import; a link at the journal can only
        // explain a failure of the catalogue.
        if (!sheet.failed())
            explainLinkAtJournal(file.name);
        // Copied before close(), which may change the shared state; the copy is what gets reported
        // below.
        const ErrorState error = lastError();
        file.close();
        errors << CsvText::tr("No card was added.") << '\n';
        // The file named is the one that failed: the sheet read, or the catalogue written.
        return failNamingFile(errors, sheet.failed() ? sheetName : file.name, error);
    }
    file.close();
    for (const QString& line : summaryLines(summary, QFileInfo(file.name).fileName()))
        out << line << '\n';
    out.flush();
    return summary.valuesUnread() ? kSheetValuesUnread : 0;
}

// The catalogue is opened for reading only, and the target passes two checks before anything is
// written. `replace` goes both to the first check and to the writing itself.
int exportSheetFile(const QString& cataloguePath, const QString& sheetPath, bool replace,
    const LabelSlots& slots, QTextStream& errors)
{
    CatalogueFile file(QFileInfo(cataloguePath).absoluteFilePath());
    const QString target = QFileInfo(sheetPath).absoluteFilePath();
    if (!QFileInfo::exists(file.name)) {
        setError(Err::FileNotFound);
        return failNamingFile(errors, file.name);
    }
    if (!file.open(OpenMode::ReadOnly)) {
        explainLinkAtJournal(file.name);
        return failNamingFile(errors, file.name);
    }
    // A status other than 0 means the target was refused and becomes the result; 0 lets the export
    // go on.
    if (const int refused
        = refuseTarget(errors, target, file.name, replace, CsvText::tr("it is the catalogue being exported")))
        return refused;
    // This holds even with --replace: a target on which FileLock reports a lock held here is
    // refused whatever `replace` says.
    if (FileLock::heldHere(target)) {
        setFileError(EALREADY, FileUse::Write, CsvText::tr("the CSV file"), target);
        return failNamingFile(errors, target);
    }
    // A catalogue that cannot be read to its end is not exported in part.
    switch (exportLiveCards(file, target, slots, replace ? Replacing::anything() : Replacing::nothing())) {
    case SheetExport::Written:
        break;
    case SheetExport::CatalogueUnread:
        return failNamingFile(errors, file.name);
    case SheetExport::SheetUnwritten:
        return failNamingFile(errors, target);
    case SheetExport::TemporaryUnwritten: // the folder of temporary files is what to mend
        return failNamingFile(errors, QDir::toNativeSeparators(QDir::tempPath()));
    }
    file.close();
    return 0;
}

// Each option here has a value name, so the parser expects a value after it. --replace is looked
// up below but is not in this list; QCommandLineParser reports an undeclared option as not set, so
// the parser passed in must declare it as well.
QList<QCommandLineOption> sheetBatchOptions()
{
    return {
        QCommandLineOption(kImportSheet,
            CsvText::tr("Add the cards of a spreadsheet's CSV file (with a heading line) to the catalogue "
                        "given by --into."),
            CsvText::tr("FILE.csv")),
        QCommandLineOption(
            kInto, CsvText::tr("The catalogue --import-sheet adds the cards to."), CsvText::tr("CATALOGUE")),
        QCommandLineOption(kExportSheet,
            CsvText::tr("Write the cards of CATALOGUE to a spreadsheet's CSV file (see --out)."),
            CsvText::tr("CATALOGUE")),
        QCommandLineOption(kOut,
            CsvText::tr("The file --export-sheet writes; CATALOGUE's name with .csv when not given."),
            CsvText::tr("FILE.csv")),
    };
}

// --into or --out alone does not count: only the two options that name a command do.
bool isSheetBatch(const QCommandLineParser& parser)
{
    return parser.isSet(kImportSheet) || parser.isSet(kExportSheet);
}

// An empty result tells the caller that the command line asks for something else; a number is the
// finished command's exit status.
std::optional<int> runSheetBatchFromCommandLine(const QCommandLineParser& parser, const QString& settingsPath)
{
    if (!isSheetBatch(parser))
        return std::nullopt;
    QTextStream out(stdout);
    QTextStream errors(stderr);
    // Mistakes in the options are found before any catalogue or sheet is opened.
    if (parser.isSet(kImportSheet) && parser.isSet(kExportSheet)) {
        errors << CsvText::tr("Error: give either --import-sheet or --export-sheet, not both") << '\n';
        return kBatchUsage;
    }
    // Both commands need the captions: the import matches the sheet's headings against them, and
    // the export passes them to the writing of the sheet.
    LabelSlots slots;
    loadLabelSlots(slots, SettingsFile(settingsPath));
    if (parser.isSet(kImportSheet)) {
        if (!parser.isSet(kInto)) {
            errors << CsvText::tr("Error: --import-sheet needs --into CATALOGUE") << '\n';
            return kBatchUsage;
        }
        return importSheetFile(parser.value(kImportSheet), parser.value(kInto), slots, out, errors);
    }
    const QString catalogue = parser.value(kExportSheet);
    // Without --out the name comes from the catalogue's absolute path. An existing file of that
    // name is still subject to --replace.
    const QString target = parser.isSet(kOut)
        ? parser.value(kOut)
        : derivedName(QFileInfo(catalogue).absoluteFilePath(), QStringLiteral("csv"));
    return exportSheetFile(catalogue, target, parser.isSet(kReplace), slots, errors);
}

} // namespace lark
