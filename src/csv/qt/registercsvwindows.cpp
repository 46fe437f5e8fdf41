/*
 * Gives the runtime one procedure for each of two windows; each builds its dialog on the model it
 * is handed, runs it modally and returns a WindowResult.
 */
#include "csv/qt/registercsvwindows.h"

#include "csv/qt/progressdialog.h"
#include "csv/qt/sheetmappingdialog.h"
#include "runtime/qt/qtruntime.h"
#include "runtime/qt/windowparts.h"

#include <QApplication>

namespace lark {

void registerCsvWindows(QtRuntime& runtime)
{
    runtime.registerWindow<ConversionProgress>([&runtime](ConversionProgress& model) {
        ProgressDialog dialog(runtime, model, QApplication::activeWindow());
        dialog.setModal(true);
        centreOnScreen(&dialog);
        dialog.exec();
        // The result of exec() is not looked at, since this window offers no cancel.
        return WindowResult::Completed;
    });
    runtime.registerWindow<SheetMappingWindow>([](SheetMappingWindow& model) {
        SheetMappingDialog dialog(model, QApplication::activeWindow()); // centred as it fits its screen
        dialog.setModal(true);
        // The dialog hands each choice to the model as it is made, so Cancelled does not undo
        // them.
        return dialog.exec() == QDialog::Accepted ? WindowResult::Completed : WindowResult::Cancelled;
    });
}

} // namespace lark
