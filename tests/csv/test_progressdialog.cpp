// The progress window as Qt shows it: its texts, no way to close it while the
// conversion runs, and closing by itself at the end.

#include "csv/qt/progressdialog.h"
#include "csv/qt/registercsvwindows.h"
#include "runtime/qt/qtruntime.h"
#include "support/modalwindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <gtest/gtest.h>

using namespace lark;

namespace {

// Runs the progress window on a model whose tick adds 250 to the count and asks to go on until
// `stop` is set. runWindow returns only once the window has closed, so the callback given to
// whenModalShown beforehand does the looking and the closing attempts, and leaves its findings in
// locals that are checked afterwards.
TEST(ProgressDialog, RunsTheConversionAndClosesItselfAtTheEnd)
{
    QtRuntime rt;
    registerCsvWindows(rt);
    ConversionProgress model;
    model.title = QStringLiteral("Converting File from .CSV");
    bool stop = false;
    model.tick = [&] {
        model.count += 250;
        return !stop;
    };

    QStringList texts;
    QString title;
    // Starts as true so that the test fails if the callback never runs.
    bool hasButtons = true;
    bool stayedOpen = false;
    QString shownCount;
    test::whenModalShown([&](QWidget* modal) {
        title = modal->windowTitle();
        for (const QLabel* label : modal->findChildren<QLabel*>())
            texts << label->text();
        hasButtons = !modal->findChildren<QAbstractButton*>().isEmpty();

        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(modal, &escape);
        modal->close();
        stayedOpen = modal->isVisible();

        // Set only after both closing attempts were judged; otherwise the window could have closed
        // by itself.
        stop = true;
        // The limit of 1000 turns keeps a window that stays open from spinning here forever.
        for (int turns = 0; modal->isVisible() && turns < 1000; ++turns)
            QApplication::processEvents();
        shownCount = static_cast<ProgressDialog*>(modal)->countText();
    });
    EXPECT_EQ(rt.runWindow(model), WindowResult::Completed);

    EXPECT_EQ(title, QStringLiteral("Converting File from .CSV"));
    EXPECT_TRUE(texts.contains(QStringLiteral("Converting Record #:"))) << texts.join('|').toStdString();
    EXPECT_FALSE(hasButtons);
    EXPECT_TRUE(stayedOpen) << "Escape and the window's close do nothing while it runs";
    EXPECT_GE(model.count, 250);
    EXPECT_EQ(shownCount, QString::number(model.count)) << "the count as it stood at the end";
}

} // namespace
