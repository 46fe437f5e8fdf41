#include "reports/qt/printing.h"

#include "reports/painter.h"
#include "reports/reportwindows.h"
#include "runtime/texts.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

namespace lark::report {

namespace {
    void setLetterFullPage(QPrinter& printer)
    {
        printer.setFullPage(true);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
            QMarginsF(0, 0, 0, 0), QPageLayout::Inch, QMarginsF(0, 0, 0, 0)));
    }
} // namespace

bool printPages(QPrinter& printer, const PageList& pages)
{
    setLetterFullPage(printer);
    return paintPages(printer, pages);
}

int runPrintReport(PrintReport& model, QWidget* parent)
{
    if (model.pages.empty())
        return WindowResult::Cancelled;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(model.documentName);
    setLetterFullPage(printer);
    QPrintDialog dialog(&printer, parent);
    // The pages are those chosen in "Choose Pages to Print".
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (dialog.exec() != QDialog::Accepted)
        return WindowResult::Cancelled;
    return printTo(printer, model.pages, model.error) ? WindowResult::Completed : WindowResult::Cancelled;
}

bool printTo(QPrinter& printer, const PageList& pages, QString& error)
{
    const QString file = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    if (!file.isEmpty()) {
        // Written as "Save as PDF" writes it: through a temporary file that
        // takes the file's place only when complete, and never over a
        // catalogue that a Larkspur window has open.
        QString why;
        if (writeBookToPdf(file, pages, &why))
            return true;
        error = ReportsText::tr("The report could not be written to %1: %2").arg(file, why);
        return false;
    }
    if (!printPages(printer, pages)) {
        error = ReportsText::tr("The report could not be sent to the printer %1.").arg(printer.printerName());
        return false;
    }
    return true;
}

} // namespace lark::report
