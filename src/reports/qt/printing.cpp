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
    if (!printPages(printer, model.pages)) {
        model.error
            = ReportsText::tr("The report could not be sent to the printer %1.").arg(printer.printerName());
        return WindowResult::Cancelled;
    }
    return WindowResult::Completed;
}

} // namespace lark::report
