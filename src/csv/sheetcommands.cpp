/*
 * Carries the spreadsheet import and export through their dialogs. The import reads the headings
 * and first rows into a SheetMappingWindow, lets the user change the targets there, backs the
 * catalogue up, then reads the sheet afresh to add the cards. The export asks for a file and
 * writes the cards at the given positions. Both remember the chosen file in lastSheetFile(), and
 * most failures pass through the shared error state to checkError().
 */
#include "csv/sheetcommands.h"

#include "catalogue/backup.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/errorcheck.h"
#include "csv/conversion.h"
#include "csv/sheetexport.h"
#include "csv/sheetheadings.h"
#include "csv/sheetimport.h"
#include "csv/sheetreader.h"
#include "runtime/errorstate.h"
#include "runtime/filefilter.h"
#include "runtime/filelock.h"
#include "runtime/formats.h"
#include "runtime/runtime.h"
#include "runtime/texts.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace lark {

namespace {

    // QT_TRANSLATE_NOOP only marks the text for translation. Each use passes it through
    // CsvText::tr(), so the language in force at that moment applies.
    const char* kCantImport = QT_TRANSLATE_NOOP("Csv", "Can't Import Cards");
    const char* kCantExport = QT_TRANSLATE_NOOP("Csv", "Can't Export Cards");

    // The error state names the catalogue that could not be used, and why,
    // unless it names a file already. `use` is how the command used it.
    void nameTheCatalogue(const CatalogueFile& file, FileUse use)
    {
        // Detail already present is left alone, so a message that names its own file is not
        // overwritten with the catalogue's name.
        const ErrorState& error = lastError();
        if (!error.detail.isEmpty())
            return;
        // A file-system error adds the system's reason with its code after the detail.
        const QString reason = error.code == Err::FileSystemError && !isBlank(error.driverText)
            ? clip(error.driverText)
            : describeError(error);
        const QString catalogue = QDir::toNativeSeparators(file.fullName());
        setErrorDetail((use == FileUse::Write ? CsvText::tr("Can't write the catalogue %1: %2")
                                              : CsvText::tr("Can't read the catalogue %1: %2"))
                           .arg(catalogue, reason),
            reason);
    }

} // namespace

QString importSheetTitle()
{
    return CsvText::tr("Import Cards from a Spreadsheet (CSV)");
}
QString exportSheetTitle()
{
    return CsvText::tr("Export Cards to a Spreadsheet (CSV)");
}
QString sheetFilter()
{
    return fileFilter({ { CsvText::tr("Spreadsheet (CSV)"), "*.csv" }, { CsvText::tr("ALL"), "*.*" } });
}
QString importButtonText()
{
    return CsvText::tr("Import");
}
QString notesChoiceText()
{
    return CsvText::tr("Notes (as Heading: value)");
}

// Returns a reference to one string that lives as long as the program, so both commands assign
// through it. A file chosen for an export is therefore where the next import's dialog starts, and
// the reverse.
QString& lastSheetFile()
{
    static QString name;
    return name;
}

// Pairs of target and text: the notes first, then the fields in the order of sheetFields(). The
// headings depend on `slots`, so the list is built anew for each window.
std::vector<std::pair<int, QString>> mappingChoices(const LabelSlots& slots)
{
    std::vector<std::pair<int, QString>> choices;
    choices.emplace_back(sheet::kToNotes, notesChoiceText());
    for (int field : sheet::sheetFields())
        choices.emplace_back(field, sheet::fieldHeading(field, slots));
    return choices;
}

// A row may have fewer cells than there are headings: column 4 of a row with three cells gives an
// empty text. A negative column does too, since the cast to size_t makes it larger than any count
// of targets.
QString SheetMappingWindow::preview(size_t row, qsizetype column) const
{
    if (row >= rows.size() || column >= rows[row].size() || size_t(column) >= targets.size())
        return {};
    // A blank heading is replaced by the column's number counted from 1, so column index 2 becomes
    // "Column 3".
    const QString heading = column < headings.size() && !headings[column].trimmed().isEmpty()
        ? headings[column].trimmed()
        : QStringLiteral("Column %1").arg(column + 1);
    return storedPreview(rows[row][column], targets[size_t(column)], heading);
}

// Keeps each field on one column at most, while any number of columns may go to the notes. With
// targets {A, B, notes}, choosing A for column 2 gives {notes, B, A}: the column that had A falls
// back to the notes.
void SheetMappingWindow::choose(qsizetype column, int target)
{
    if (column < 0 || size_t(column) >= targets.size())
        return;
    if (target != sheet::kToNotes)
        for (int& other : targets)
            if (other == target)
                other = sheet::kToNotes;
    // Set after the loop, which also clears this column when it already had `target`.
    targets[size_t(column)] = target;
}

QString SheetMappingWindow::choiceText(int target) const
{
    for (const auto& [value, text] : choices)
        if (value == target)
            return text;
    return {};
}

// Returns false when the user cancels or something stops the command before the import starts, and
// true once it has been tried, even if it failed. `done` may be null and is filled only on
// success.
bool importSheetCommand(Runtime& runtime, CatalogueFile& file, const LabelSlots& slots, SheetImportDone* done)
{
    const auto chosen = runtime.openFileDialog(importSheetTitle(), sheetFilter(), lastSheetFile());
    if (!chosen)
        return false;
    lastSheetFile() = *chosen;

    SheetMappingWindow mapping;
    {
        // This reader lives only in this block, so it is gone before the window opens and the
        // sheet is not held while the user chooses.
        SheetReader sheet(*chosen);
        if (!sheet.open()) {
            checkError(CsvText::tr(kCantImport));
            return false;
        }
        mapping.fileName = *chosen;
        mapping.headings = sheet.headings();
        mapping.targets = sheet::matchHeadings(sheet.headings(), slots);
        mapping.choices = mappingChoices(slots);
        // A file that breaks off within the rows shown is refused before the
        // collector chooses anything for it; a fault further on is found by the import.
        QStringList values;
        // Starts as Row so that only a real read can report a failure. The count is tested first,
        // so no row past kPreviewRows is read; a sheet that ends sooner just leaves fewer rows.
        SheetReader::Result read = SheetReader::Result::Row;
        while (mapping.rows.size() < size_t(kPreviewRows)
            && (read = sheet.next(values)) == SheetReader::Result::Row)
            mapping.rows.push_back(values);
        if (read == SheetReader::Result::Failed) {
            checkError(CsvText::tr(kCantImport));
            return false;
        }
    }
    // The window works on `mapping` itself, so the user's choices are in mapping.targets
    // afterwards.
    if (runtime.runWindow(mapping) != WindowResult::Completed)
        return false;
    // Gives every heading exactly one target: a column without one goes to the notes, and surplus
    // targets are dropped.
    mapping.targets.resize(size_t(mapping.headings.size()), sheet::kToNotes);

    if (!file.isOpen()) {
        setError(Err::FileNotOpen, CsvText::tr("No catalogue is open"));
        checkError(CsvText::tr(kCantImport));
        return false;
    }
    QString backupPath;
    // With no backup folder set, backupPath stays empty and the import goes on; the message and
    // `done` then name no backup.
    if (!backupFolder().isEmpty()) {
        const BackupOutcome backup
            = writeBackup(file, backupFolder(), backupMoment(runtime.today(), runtime.timeOfDay()));
        backupPath = backup.path;
        if (!backup.ok) {
            runtime.message(CsvText::tr("The catalogue could not be backed up, so no card was added:|%1")
                                .arg(backup.error),
                CsvText::tr(kCantImport), MessageIcon::Exclamation);
            return false;
        }
    }
    // A new reader starts again at the first row, so the rows already read for the preview are
    // imported too.
    SheetReader sheet(*chosen);
    SheetSummary summary;
    const SheetCards cards(mapping.headings, mapping.targets, runtime.today(), runtime.timeOfDay());
    if (!sheet.open() || !addSheetCards(file, sheet, cards, summary)) {
        // The box says why, with the system's reason, and names the catalogue
        // when it is the catalogue that failed (the sheet is the one just chosen).
        if (!sheet.failed())
            nameTheCatalogue(file, FileUse::Write);
        // checkError() takes its text from the shared state, so a copy is changed and put back
        // before the call.
        ErrorState error = lastError();
        error.text = CsvText::tr("%1 (no card was added)").arg(error.text);
        restoreError(error);
        checkError(CsvText::tr(kCantImport));
        return true;
    }
    QStringList lines = summaryLines(summary, QFileInfo(file.fullName()).fileName());
    // If no card went in there is nothing to take back, so the backup is not mentioned, and `done`
    // gets an empty path below for the same reason.
    if (!backupPath.isEmpty() && summary.added > 0) {
        lines << QString()
              << CsvText::tr("The catalogue as it was before the import is kept in the backup %1. "
                             "\"Undo Import\" in the File menu takes it back.")
                     .arg(QDir::toNativeSeparators(backupPath));
    }
    if (done) {
        done->backup = summary.added > 0 ? backupPath : QString();
        done->added = summary.added;
    }
    // '|' separates the lines of a message. The exclamation mark shows that cards went in but some
    // values were unread or cut.
    runtime.message(lines.join(QLatin1Char('|')), importSheetTitle(),
        summary.valuesUnread() || summary.cut > 0 ? MessageIcon::Exclamation : MessageIcon::None);
    return true;
}

// Returns the text that reports the export, or an empty one when it was cancelled or failed; a
// failure has already been shown by then.
QString exportSheetCommand(
    Runtime& runtime, CatalogueFile& file, const LabelSlots& slots, const std::vector<qint32>& positions)
{
    // The last sheet used comes first. Only when there is none is a name derived from the
    // catalogue's, and without either the dialog starts with an empty name.
    const QString start = lastSheetFile().isEmpty() && !file.name.isEmpty()
        ? derivedName(file.fullName(), QStringLiteral("csv"))
        : lastSheetFile();
    const auto chosen = runtime.saveFileDialog(exportSheetTitle(), sheetFilter(), start);
    if (!chosen)
        return {};
    lastSheetFile() = *chosen;
    if (FileLock::heldHere(*chosen)) {
        // A catalogue open here (this one, say) is never written over.
        setError(Err::AccessDenied);
        checkError(CsvText::tr(kCantExport));
        return {};
    }
    const SheetExport exported = exportSheet(file, positions, *chosen, slots);
    // Only a failed read is blamed on the catalogue; for the other failures the error state stays
    // as the export left it.
    if (exported == SheetExport::CatalogueUnread)
        nameTheCatalogue(file, FileUse::Read);
    if (exported != SheetExport::Written) {
        checkError(CsvText::tr(kCantExport));
        return {};
    }
    return sheetWrittenText(positions.size(), *chosen);
}

} // namespace lark
