#include "support/modalwindows.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace lark::test {

void whenModalShown(std::function<void(QWidget*)> act, int attempts)
{
    QTimer::singleShot(0, qApp, [act = std::move(act), attempts]() mutable {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            act(modal);
        } else if (attempts > 0) {
            whenModalShown(std::move(act), attempts - 1);
        } else {
            ADD_FAILURE() << "no modal window was shown";
        }
    });
}

} // namespace lark::test
