// The main window's "Custom Report": the sort captions come from the window's
// label slots, a cancelled options window leaves the catalogue and the card as
// they were, and a printed report makes the window reload the catalogue.

#include "support/session.h"

#include "reports/customoptions.h"
#include "reports/preview.h"
#include "reports/reportrun.h"
#include "reports/reportwindows.h"

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::test;

namespace {

// Runs the window's Custom Report command in a Session over a fresh two-card catalogue, with
// scripted handlers answering the windows it opens. Each test registers its handlers before
// choose(), then checks which windows were shown, the cancelPrint flag and the view's log. The
// report state is shared by the whole program, so it is reset before and after each test.
class CustomReportCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        report::customReportState() = report::CustomReportState {};
        report::catalogueUseCount() = 0;
        makeCatalogue(s.path(QStringLiteral("Example.lkp")),
            { card(QStringLiteral("Ace"), {}, QStringLiteral("Golf")),
                card(QStringLiteral("Bob"), {}, QStringLiteral("Polo")) });
        s.start();
        s.rt.clearLog();
        // reloaded() searches the whole log, so a caption set during start() would otherwise count
        // as a reload.
        s.view.log.clear();
    }
    void TearDown() override { report::customReportState() = report::CustomReportState {}; }

    bool reloaded() const
    {
        // A reload is recognised by its caption call; the match is on a whole log entry holding
        // the view's current caption.
        return s.view.log.contains(QStringLiteral("setWindowCaption ") + s.view.caption);
    }

    Session s;
};

TEST_F(CustomReportCommandTest, CancellingDoesNotReloadTheCatalogue)
{
    s.slots.setCaption(2, QStringLiteral("Sport"));
    s.file.record.cardName = QStringLiteral("Ace, being edited"); // typed, not saved yet
    // Copied after the unsaved edit, so a re-read that turned the name back into "Ace" would show
    // as a difference.
    const CardRecord before = s.file.record;
    s.rt.answerWindow<report::CustomOptions>([](report::CustomOptions& m) {
        EXPECT_TRUE(m.sortCaptions().contains(QStringLiteral("Sport")));
        m.setCustomKey(QStringLiteral("Sport"));
        m.sortByEvent(); // reads every card of the catalogue
        // One value from each card, which shows that the sort read both while the edited card was
        // on screen.
        EXPECT_EQ(m.rangeValues(), QStringList({ "Golf", "Polo" }));
        m.cancel();
        return WindowResult::Cancelled;
    });
    s.view.choose(Control::CustomReport);
    EXPECT_EQ(s.rt.windowsShown(), QStringList { "CUSTOMOPTIONS" });
    EXPECT_EQ(report::customReportState().cancelPrint, 1);
    EXPECT_FALSE(reloaded()) << s.view.log.join(u'\n').toStdString();
    EXPECT_TRUE(s.file.isOpen());
    EXPECT_EQ(s.file.record, before) << "the card on screen is still the one in the buffer";
}

TEST_F(CustomReportCommandTest, APrintedReportMakesTheWindowReload)
{
    s.rt.alwaysAnswerWindow<report::ProgressWindow>([this](report::ProgressWindow& window) {
        bool closed = false;
        window.close = [&] { closed = true; };
        window.opened();
        // Timers fire by hand, front one first, until the window closes itself or has none left to
        // run.
        while (!closed && !s.rt.runningTimers().empty())
            s.rt.fireTimer(s.rt.runningTimers().front());
        // The callback refers to the local closed, so it must be gone before this handler returns.
        window.close = nullptr;
        return WindowResult::Completed;
    });
    s.rt.answerWindow<report::PrintPagesPrompt>(
        [](report::PrintPagesPrompt&) { return WindowResult::Completed; });
    // Leaving the preview with Cancelled does not cancel the report: cancelPrint is still expected
    // to be 0.
    s.rt.alwaysAnswerWindow<report::ReportPreview>(
        [](report::ReportPreview&) { return WindowResult::Cancelled; });
    s.rt.answerWindow<report::CustomOptions>([](report::CustomOptions& m) {
        m.setChecked(0, true);
        return m.print() ? WindowResult::Completed : WindowResult::Cancelled;
    });
    s.view.choose(Control::CustomReport);
    EXPECT_EQ(s.rt.windowsShown(),
        QStringList({ "CUSTOMOPTIONS", "PROGRESSWINDOW", "PRINTPAGES", "REPORTPREVIEW" }));
    EXPECT_EQ(report::customReportState().cancelPrint, 0);
    EXPECT_TRUE(reloaded()) << s.view.log.join(u'\n').toStdString();
    EXPECT_TRUE(s.file.isOpen());
}

} // namespace
