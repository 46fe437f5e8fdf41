/*
 * Ties each report window model to a procedure that shows its Qt dialog and returns the outcome.
 * The dialogs live on the stack and exec blocks until they close, so a model is referenced only
 * during its own call.
 */
#include "reports/qt/registerreportwindows.h"

#include "reports/qt/customoptionsdialog.h"
#include "reports/qt/printing.h"
#include "reports/qt/printpagesdialog.h"
#include "reports/qt/progressdialog.h"
#include "reports/reportwindows.h"
#include "runtime/qt/windowparts.h"
#include "runtime/runtime.h"

#include <QApplication>

namespace lark::report {

void registerReportWindows(Runtime& runtime)
{
    // The result is Completed even after "Cancel", because the progress dialog always ends as
    // accepted; cancelling reaches the run through the model's cancel callback instead.
    runtime.registerWindow<ProgressWindow>([](ProgressWindow& model) {
        ProgressDialog dialog(model, QApplication::activeWindow());
        dialog.setModal(true);
        centreOnScreen(&dialog);
        dialog.exec();
        return WindowResult::Completed;
    });
    runtime.registerWindow<PrintPagesPrompt>([](PrintPagesPrompt& model) {
        PrintPagesDialog dialog(model, QApplication::activeWindow());
        centreOnScreen(&dialog);
        return dialog.exec() == QDialog::Accepted ? WindowResult::Completed : WindowResult::Cancelled;
    });
    runtime.registerWindow<PrintReport>(
        [](PrintReport& model) { return runPrintReport(model, QApplication::activeWindow()); });
    runtime.registerWindow<CustomOptions>([](CustomOptions& model) {
        CustomOptionsDialog dialog(model, QApplication::activeWindow());
        centreOnScreen(&dialog);
        return dialog.exec() == QDialog::Accepted ? WindowResult::Completed : WindowResult::Cancelled;
    });
}

} // namespace lark::report
