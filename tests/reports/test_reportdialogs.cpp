// The Qt side of the report run: the progress window, "Choose Pages to Print",
// and a whole run through the Qt runtime's own event loops.

#include "catalogue/labelslots.h"
#include "catalogue/sharedcatalogue.h"
#include "reports/preview.h"
#include "reports/qt/printpagesdialog.h"
#include "reports/qt/progressdialog.h"
#include "reports/qt/registerreportwindows.h"
#include "reports/reportrun.h"
#include "reports/shortreports.h"
#include "runtime/qt/qtruntime.h"
#include "support/reportfixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::report;

namespace {

// Calls go both ways through the model: the run's side sets opened and cancel, and the dialog sets
// redraw and close while it lives.
TEST(ProgressDialogTest, TellsTheRunOnceItIsOpenAndPassesCancelOn)
{
    ProgressWindow model;
    int opened = 0;
    int cancels = 0;
    // The run fills in the model first and calls redraw() last, because the dialog shows what the
    // model holds at that moment. redraw exists once a dialog is attached.
    model.opened = [&] {
        ++opened;
        model.title = QStringLiteral("Generating Report");
        model.percent = 24;
        model.percentText = percentText(24);
        model.redraw();
    };
    model.cancel = [&] { ++cancels; };
    {
        // The inner scope destroys the dialog before the model, so the checks after it can see
        // what the dialog leaves behind.
        ProgressDialog dialog(model);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Progress..."));
        dialog.show();
        EXPECT_EQ(opened, 0) << "not before its event loop turns";
        // Two turns of the event loop, so that work queued during the first one is also done
        // before the checks.
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Generating Report"));
        // The number is padded to three places, which is where the leading space comes from.
        EXPECT_EQ(dialog.percentText()->text(), QStringLiteral(" 24% Completed"));
        EXPECT_EQ(dialog.bar()->value(), 24);

        dialog.cancelButton()->click();
        EXPECT_EQ(cancels, 1);
        EXPECT_FALSE(dialog.isVisible());
        // Cancelling must reach the run once, however often the dialog is told to close.
        dialog.reject(); // closed already: no second cancel
        EXPECT_EQ(cancels, 1);
    }
    // The model outlives the dialog. A redraw or close left in place would call into a destroyed
    // window.
    EXPECT_FALSE(model.redraw) << "the dialog's calls go with it";
    EXPECT_FALSE(model.close);
}

TEST(PrintPagesDialogTest, AllPagesOrARange)
{
    // A fresh prompt stands for all pages with both numbers 0, and the dialog takes its first
    // state from that.
    PrintPagesPrompt model;
    {
        PrintPagesDialog dialog(model);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choose Pages to Print"));
        EXPECT_TRUE(dialog.allPagesButton()->isChecked());
        EXPECT_FALSE(dialog.fromPage()->isEnabled());
        EXPECT_FALSE(dialog.toPage()->isEnabled());
        EXPECT_EQ(dialog.fromPage()->text(), QStringLiteral("0"));
        EXPECT_EQ(dialog.toPage()->maxLength(), 6);

        // Choosing the range is what makes the two page fields usable; until then they are
        // disabled.
        dialog.rangeButton()->click();
        EXPECT_TRUE(dialog.fromPage()->isEnabled());
        EXPECT_TRUE(dialog.toPage()->isEnabled());
        dialog.fromPage()->setText(QStringLiteral("2"));
        dialog.toPage()->setText(QStringLiteral("3"));
        dialog.printButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // Read after the dialog is gone, so the values must have been written to the model when Print
    // was pressed.
    EXPECT_FALSE(model.allPages);
    EXPECT_EQ(model.fromPage, 2);
    EXPECT_EQ(model.toPage, 3);

    PrintPagesPrompt untouched;
    {
        PrintPagesDialog dialog(untouched);
        dialog.rangeButton()->click();
        dialog.fromPage()->setText(QStringLiteral("9"));
        dialog.cancelButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    // Cancel drops what was typed: the 9 and the chosen range never reach the model.
    EXPECT_TRUE(untouched.allPages);
    EXPECT_EQ(untouched.fromPage, 0);
}

// These tests run the report through the real Qt runtime. The progress window is the genuine
// dialog, while the prompt and the preview are answered in code so that no modal window waits for
// a user.
class QtReportRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A halt during the run is turned into a test failure here.
        runtime.setExitFunction([](int) { FAIL() << "the run halted"; });
        registerReportWindows(runtime);
        // Registered after registerReportWindows(), which also registers this prompt, so that this
        // answer takes the dialog's place.
        runtime.registerWindow<PrintPagesPrompt>([](PrintPagesPrompt&) { return WindowResult::Completed; });
        runtime.registerWindow<ReportPreview>([this](ReportPreview& preview) {
            previewed = preview.pages->size();
            // Leaving the preview this way means no printing is asked for.
            return WindowResult::Cancelled;
        });
        labelSlots().setDefaults();
        labelSlots().resetToDefaults();
        catalogueUseCount() = 0;
    }
    // Runs before the members are destroyed, so the catalogue file is closed by the time dir
    // removes its folder.
    void TearDown() override { sharedCatalogue().close(); }

    QTemporaryDir dir;
    QtRuntime runtime;
    ScopedRuntime installed { runtime };
    size_t previewed = 0;
};

TEST_F(QtReportRunTest, RegistersTheRunsWindows)
{
    // A second runtime is needed because the fixture's own already holds registrations made in
    // SetUp().
    QtRuntime fresh;
    registerReportWindows(fresh);
    EXPECT_TRUE(fresh.hasWindow<ProgressWindow>());
    EXPECT_TRUE(fresh.hasWindow<PrintPagesPrompt>());
    EXPECT_TRUE(fresh.hasWindow<PrintReport>());
}

TEST_F(QtReportRunTest, TheProgressWindowsLoopRunsTheScanToTheEnd)
{
    // 80 cards fill pages of 33, 33 and 14, hence the three pages previewed.
    sharedCatalogue().name
        = test::makeCatalogue(dir.filePath(QStringLiteral("cards.lkp")), test::numberedCards(80));
    EXPECT_EQ(
        runReport(shortReportDefinition(*findShortReport(QStringLiteral("JUSTTITLEREPORT")), labelSlots()),
            sharedCatalogue()),
        1);
    EXPECT_EQ(previewed, 3u);
    // A progress window left open would still be the active modal widget and would block the
    // application.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(QtReportRunTest, ARunWithNoEntryClosesItsWindowAtOnce)
{
    sharedCatalogue().name
        = test::makeCatalogue(dir.filePath(QStringLiteral("cards.lkp")), test::numberedCards(5));
    // The five cards give this report no entry, although the renderer prints such cards when
    // handed them directly. Leaving cards out is thus the run's work, not the renderer's.
    EXPECT_EQ(
        runReport(shortReportDefinition(*findShortReport(QStringLiteral("JUSTVALUEREPORT")), labelSlots()),
            sharedCatalogue()),
        2);
    EXPECT_EQ(previewed, 0u);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
