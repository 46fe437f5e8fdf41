/*
 * Looks for the modal window from zero-delay timers, each miss queuing another look, so the caller
 * must queue the call before it enters the window's exec().
 */
#include "support/modalwindows.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace lark::test {

void whenModalShown(std::function<void(QWidget*)> act, int attempts)
{
    QTimer::singleShot(0, qApp, [act = std::move(act), attempts]() mutable {
        // QPointer turns null if `act` deletes the window, which keeps the check after the call
        // from touching a dead widget.
        if (QPointer<QWidget> modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            act(modal);
            // A window the call left open would hang the test: close it and say so.
            if (modal && modal->isVisible() && QApplication::activeModalWidget() == modal) {
                ADD_FAILURE() << "the modal window \"" << modal->windowTitle().toStdString()
                              << "\" was left open";
                modal->close();
            }
        } else if (attempts > 0) {
            // With `attempts` at 0 one look is still taken, so 1000 allows 1001 looks.
            whenModalShown(std::move(act), attempts - 1);
        } else {
            ADD_FAILURE() << "no modal window was shown";
        }
    });
}

} // namespace lark::test
