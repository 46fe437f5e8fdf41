/*
 * Ties window models to handlers that build a Qt dialog, run it and return a WindowResult. The
 * dialogs made here live on the handler's stack, so each opening starts afresh and whatever must
 * outlast it belongs in the model or the record. The help and summary windows are registered by
 * their own functions.
 */
#include "windows/qt/registerwindows.h"

#include "runtime/qt/windowparts.h"
#include "windows/qt/aboutdialog.h"
#include "windows/qt/helpdialog.h"
#include "windows/qt/noticedialog.h"
#include "windows/qt/splashdialog.h"
#include "windows/qt/summarydialog.h"
#include "windows/qt/textfielddialog.h"
#include "windows/qt/viewgraphicdialog.h"

#include <QApplication>

namespace lark {

namespace {
    // exec runs its own event loop until the dialog closes. Its result is dropped, so closing in
    // whatever way counts as Completed.
    int runCentred(QDialog& dialog)
    {
        dialog.setModal(true);
        centreOnScreen(&dialog);
        dialog.exec();
        return WindowResult::Completed;
    }

    template <class Notice> void registerNotice(Runtime& runtime)
    {
        runtime.registerWindow<Notice>([](Notice&) {
            NoticeDialog dialog(Notice::layout(), QApplication::activeWindow());
            return runCentred(dialog);
        });
    }

    template <class Editor> void registerEditor(Runtime& runtime)
    {
        runtime.registerWindow<Editor>([](Editor& editor) {
            Q_ASSERT(editor.record);
            // The assertion is gone in a release build; this test then keeps a null record from
            // being dereferenced.
            if (!editor.record)
                return WindowResult::Cancelled;
            TextFieldDialog dialog(Editor::definition(), *editor.record, QApplication::activeWindow());
            return runCentred(dialog);
        });
    }
} // namespace

void registerStandardWindows(Runtime& runtime)
{
    runtime.registerWindow<SplashWindow>([&runtime](SplashWindow&) {
        SplashDialog dialog(runtime);
        return runCentred(dialog);
    });
    runtime.registerWindow<AboutWindow>([&runtime](AboutWindow& about) {
        AboutDialog dialog(runtime, about, QApplication::activeWindow());
        return runCentred(dialog);
    });
    registerHelpWindow(runtime);
    registerNotice<NewFileOpenedNotice>(runtime);
    registerNotice<PressAddNotice>(runtime);
    registerEditor<CommentWindow>(runtime);
    registerEditor<StatisticsWindow>(runtime);
    registerSummaryWindow(runtime);
    runtime.registerWindow<ViewGraphicWindow>([](ViewGraphicWindow& window) {
        ViewGraphicDialog dialog(window, QApplication::activeWindow());
        // The viewer places itself, so it does not go through runCentred.
        dialog.setModal(true);
        dialog.placeOnScreen();
        dialog.exec();
        return WindowResult::Completed;
    });
}

} // namespace lark
