/*
 * Carries a conversion from the file dialog to the final message. toCsv() and fromCsv() go through
 * the same stages: choose a file, store the names in the shared conversionNames(), open the
 * source, ask before replacing, open the target, then hand the job to convertWithProgress(). The
 * order matters, because openTarget() must come after setReplacing(), which carries the user's
 * answer. A stage that fails ends the command through checkError(), and a cancelled dialog or a
 * refusal ends it silently.
 */
#include "csv/csvcommands.h"

#include "catalogue/errorcheck.h"
#include "csv/conversion.h"
#include "csv/progress.h"
#include "runtime/filefilter.h"
#include "runtime/runtime.h"
#include "runtime/texts.h"

namespace lark {

namespace {

    // Asked before a file the user did not choose in the dialog is replaced.
    bool replaceAgreed(const QString& path, const QString& caption)
    {
        const QString text = CsvText::tr("%1 already exists.|Do you want to replace it?").arg(path);
        return runtime().message(text, caption, MessageIcon::Question, Button::Yes | Button::No, Button::No)
            == Button::Yes;
    }

    // Runs the conversion under its progress window; whatever the window left
    // undone (it closes only at the end) runs here.
    void convertWithProgress(Conversion& job, const QString& title, bool soundPerRecord)
    {
        Runtime& rt = runtime();
        ConversionProgress progress;
        progress.title = title;
        progress.tick = [&] {
            // One tick converts a batch, and step() returns how many records that was, so the
            // sounds match the records and not the ticks.
            const int converted = job.step(kRecordsPerTick);
            if (soundPerRecord)
                for (int i = 0; i < converted; ++i)
                    rt.exclamationSound();
            progress.count = job.count();
            return job.running();
        };
        rt.runWindow(progress);
        while (progress.tick()) { }
        if (job.failed()) {
            // checkError() takes no argument, so the job's own error is put back first for it to
            // report.
            restoreError(job.error());
            checkError();
        }
    }

} // namespace

ConversionNames& conversionNames()
{
    static ConversionNames names;
    return names;
}

QString toCsvDialogTitle()
{
    return CsvText::tr("Select File to Convert to .CSV");
}
QString toCsvFilter()
{
    return fileFilter({ { CsvText::tr("Larkspur"), "*.lkp" }, { CsvText::tr("ALL"), "*.*" } });
}
QString fromCsvDialogTitle()
{
    return CsvText::tr("Select File to Convert from .CSV");
}
QString fromCsvFilter()
{
    return fileFilter({ { CsvText::tr("Comma-Delimited"), "*.CSV" }, { CsvText::tr("ALL"), "*.*" } });
}
QString unreadTitle()
{
    return CsvText::tr("Values Not Read");
}
QString toCsvProgressTitle()
{
    return CsvText::tr("Converting File");
}
QString fromCsvProgressTitle()
{
    return CsvText::tr("Converting File from .CSV");
}

void toCsv()
{
    ConversionNames& names = conversionNames();
    // The dialog is given the last choice made in either command, since both share sourceName.
    // Cancelling returns before any name is changed.
    const std::optional<QString> chosen
        = runtime().openFileDialog(toCsvDialogTitle(), toCsvFilter(), names.sourceName);
    if (!chosen)
        return;
    names.sourceName = *chosen;
    names.targetName = names.csvFile = derivedName(*chosen, QStringLiteral("CSV"));
    names.catalogueName = *chosen;

    CsvExport job(names.catalogueName, names.csvFile);
    if (!job.openSource()) {
        checkError();
        return;
    }
    // The state is taken before the question. Taken after it, a file that changed while the box
    // stood open would pass for the one the user agreed to replace.
    const FileState seen = FileState::of(job.targetPath());
    if (seen.exists && !replaceAgreed(names.csvFile, CsvText::tr("Convert To .CSV")))
        return;
    job.setReplacing(Replacing::only(seen)); // that file, as it was when the user agreed
    if (!job.openTarget()) {
        checkError();
        return;
    }
    convertWithProgress(job, toCsvProgressTitle(), true);
}

void fromCsv()
{
    ConversionNames& names = conversionNames();
    const std::optional<QString> chosen
        = runtime().openFileDialog(fromCsvDialogTitle(), fromCsvFilter(), names.sourceName);
    if (!chosen)
        return;
    names.sourceName = *chosen;
    names.targetName = names.catalogueName = derivedName(*chosen, QStringLiteral("LKP"));
    names.csvFile = *chosen;

    CsvImport job(names.csvFile, names.catalogueName);
    // The target is claimed only once the source has opened, and before the question, so nobody is
    // asked about a catalogue that cannot be claimed.
    if (!job.openSource() || !job.claimTarget()) {
        checkError();
        return;
    }
    const FileState seen = FileState::of(job.targetPath());
    if (seen.exists && !replaceAgreed(names.catalogueName, CsvText::tr("Convert From .CSV")))
        return;
    // This runs without a question too when no file was there; `seen` then records its absence.
    job.setReplacing(Replacing::only(seen));
    if (!job.openTarget()) {
        checkError();
        return;
    }
    convertWithProgress(job, fromCsvProgressTitle(), false);
    // A failed import has already been reported by convertWithProgress(), so the list appears only
    // after a finished one.
    if (job.done() && job.unreadCount() > 0) {
        // A bar would end a line of the box: the values' own bars show as broken bars.
        QString text = unreadReport(job);
        text.replace(QLatin1Char('|'), QChar(0x00A6));
        runtime().message(text, unreadTitle(), MessageIcon::Exclamation, Button::Ok);
    }
}

} // namespace lark
