// The scripted runtime double: what the tests of every window routine rely on.

#include "support/scriptedruntime.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace lark;

namespace {

// The model of a window that carries its own name. The runtime logs that name each time the window
// is run, so two runs give "GETFINDSTRING" twice. The string has to match what the tests expect
// from windowsShown().
struct FindPrompt
{
    static constexpr std::string_view windowName = "GETFINDSTRING";
    QString findString;
    bool ignoreCase = false;
};

// A model without a windowName member, so the log has to fall back on something taken from its
// type. The tests ask only that this name is not empty, since its spelling is left open.
struct Unnamed
{
    int value = 0;
};

// Googletest builds a new fixture for each test, so answers, log, timers and events start fresh in
// every case. The cases that expect a failure build a local runtime instead, because the failure
// has to arise inside the checked statement.
class ScriptedRuntimeTest : public ::testing::Test
{
protected:
    ScriptedRuntime rt;
};

TEST_F(ScriptedRuntimeTest, ScriptedMessagesAnswerInOrderAndAreLogged)
{
    // Answers form a queue: the first box takes No, the second takes Cancel. The second answer
    // also names the caption it must meet, which ties it to the "Invalid Key" box.
    rt.answerMessage(Button::No);
    rt.answerMessage(Button::Cancel, QStringLiteral("Invalid Key"));

    EXPECT_EQ(rt.message("Replace?", "Save As", MessageIcon::Question, Button::Yes | Button::No), Button::No);
    EXPECT_EQ(rt.message("Rebuild?", "Invalid Key", MessageIcon::Question, Button::Ok | Button::Cancel),
        Button::Cancel);

    const auto boxes = rt.messages();
    // This is an ASSERT because the lines below index the list, and a short list would be read
    // past its end.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Save As");
    EXPECT_EQ(boxes[0].text, "Replace?");
    EXPECT_EQ(boxes[0].icon, MessageIcon::Question);
    EXPECT_EQ(boxes[0].buttons, Button::Yes | Button::No);
    EXPECT_EQ(boxes[0].pressed, Button::No);
    EXPECT_TRUE(boxes[0].scripted);
    EXPECT_EQ(rt.unusedAnswers(), 0u);
}

TEST_F(ScriptedRuntimeTest, UnscriptedMessageAnswersItsDefaultButton)
{
    struct Row
    {
        const char* name;
        Buttons buttons;
        Button defaultButton;
        Button expected;
    };
    // A default counts only if the box has that button. With Ok and Cancel on the box and Yes as
    // the default, the answer is Ok, the first button present. A box without buttons still answers
    // Ok.
    const Row rows[] = {
        { "named default", Button::Yes | Button::No, Button::No, Button::No },
        { "no default: the first button", Button::Yes | Button::No, Button::None, Button::Yes },
        { "default not on the box: the first", Button::Ok | Button::Cancel, Button::Yes, Button::Ok },
        { "no buttons: OK", Buttons(), Button::None, Button::Ok },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(
            rt.message("text", "caption", MessageIcon::None, row.buttons, row.defaultButton), row.expected)
            << row.name;
        // The log also tells a fallback answer from a scripted one, so a test can see that a box
        // appeared which it had not planned for.
        EXPECT_FALSE(rt.messages().back().scripted) << row.name;
    }
    EXPECT_EQ(rt.messages().size(), std::size(rows));
}

TEST_F(ScriptedRuntimeTest, LastMessageOutlivesTheLog)
{
    EXPECT_FALSE(rt.lastMessage());
    rt.message("Error: (Access Denied) accessing cards.lkp.", "Invalid File", MessageIcon::Exclamation);
    // Clearing empties the list of calls but keeps the last message, which is held apart from the
    // log. A test can clear the log between steps and still ask what the user last read.
    rt.clearLog();
    ASSERT_TRUE(rt.lastMessage());
    EXPECT_EQ(rt.lastMessage()->caption, "Invalid File");
    EXPECT_EQ(rt.lastMessage()->text, "Error: (Access Denied) accessing cards.lkp.");
    EXPECT_TRUE(rt.calls().empty());
}

TEST_F(ScriptedRuntimeTest, ScriptedButtonThatTheBoxLacksFailsTheTest)
{
    // The macro passes only if the statement raises exactly one non-fatal failure containing the
    // given text. So the inner EXPECT_EQ must hold: after complaining about Yes, the box still
    // answers Ok. The rejected answer must also count as used, or the local runtime would report
    // it again as a leftover.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedRuntime local;
            local.answerMessage(Button::Yes);
            EXPECT_EQ(local.message("x", "Only OK"), Button::Ok);
        },
        "is not on");
}

TEST_F(ScriptedRuntimeTest, AnswerForAnotherCaptionFailsTheTest)
{
    // The answer is meant for "Halt" but the next box is "Can't Save Record". One failure is
    // allowed here too, so the mismatched answer may not be reported a second time when the
    // runtime goes away.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedRuntime local;
            local.answerMessage(Button::Ok, QStringLiteral("Halt"));
            local.message("x", "Can't Save Record");
        },
        "captioned \"Halt\"");
}

TEST_F(ScriptedRuntimeTest, LeftoverAnswersFailTheTest)
{
    // No dialog is opened, so the failure comes when the local runtime is destroyed at the closing
    // brace. With the fixture's own runtime it would come after the macro had finished looking,
    // and the test itself would fail.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedRuntime local;
            local.answerOpenFile("/tmp/never.csv");
        },
        "never used");
}

TEST_F(ScriptedRuntimeTest, FileDialogsAnswerFromTheScriptElseCancel)
{
    QTemporaryDir dir;
    // The temporary folder is only a source of a full path. The file is never created, so a dialog
    // answer need not name an existing file.
    const QString chosen = dir.filePath("cards.lkp");
    rt.answerSaveFile(chosen);

    EXPECT_EQ(rt.saveFileDialog("Save Larkspur File As", "Larkspur|*.lkp", "old.lkp"), chosen);
    // The single answer was used by the save dialog, so this one finds the script empty and is
    // cancelled, which is returned as no value.
    EXPECT_EQ(rt.openFileDialog("Pick a Graphic File", "Gif|*.GIF"), std::nullopt);

    const auto dialogs = rt.fileDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].fileMode, FileDialogMode::Save);
    EXPECT_EQ(dialogs[0].caption, "Save Larkspur File As");
    EXPECT_EQ(dialogs[0].text, "Larkspur|*.lkp");
    EXPECT_EQ(dialogs[0].start, "old.lkp");
    EXPECT_TRUE(dialogs[0].scripted);
    EXPECT_EQ(dialogs[1].fileMode, FileDialogMode::Open);
    EXPECT_FALSE(dialogs[1].chosen);
    EXPECT_FALSE(dialogs[1].scripted);
}

TEST_F(ScriptedRuntimeTest, RelativeAnswerBecomesAFullPath)
{
    // The answer is resolved against the process's current folder, as a real dialog hands back
    // full paths. In a current folder of /work, "cards.csv" comes back as /work/cards.csv.
    rt.answerFile("cards.csv");
    EXPECT_EQ(rt.openFileDialog("t", "CSV|*.csv"), QDir::current().absoluteFilePath("cards.csv"));
}

TEST_F(ScriptedRuntimeTest, OpenAnswerMeetingASaveDialogFailsTheTest)
{
    // An answer of the wrong kind is not passed on: the save dialog reports the mismatch and is
    // cancelled, so the routine under test never receives a path meant for opening.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedRuntime local;
            local.answerOpenFile("/tmp/a.lkp");
            EXPECT_EQ(local.saveFileDialog("Save", "Larkspur|*.lkp"), std::nullopt);
        },
        "open answer met");
}

TEST_F(ScriptedRuntimeTest, WorkingFolderFollowsTheChoiceWhenAsked)
{
    QTemporaryDir dir;
    // The current folder belongs to the whole process, so it is kept here and put back at the end.
    // Otherwise later tests would resolve relative paths against a temporary folder that has been
    // deleted.
    const QString before = QDir::currentPath();
    rt.setFollowWorkingFolder(true);
    rt.answerOpenFile(dir.filePath("x.lkp"));
    rt.openFileDialog("Open", "Larkspur|*.lkp");
    // Both sides are made canonical because the temporary folder may be reached through a symbolic
    // link, and then the two spellings differ. It is an EXPECT so that a mismatch still reaches
    // the restoring line below.
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(dir.path()).canonicalPath());
    QDir::setCurrent(before);
}

TEST_F(ScriptedRuntimeTest, WindowsAnswerByModelType)
{
    // The answer is picked by the model's type and gets the caller's own object by reference. It
    // can therefore check what the routine put in and write what the user would have entered,
    // before its return value becomes the window's result.
    rt.answerWindow<FindPrompt>([](FindPrompt& m) {
        EXPECT_TRUE(m.ignoreCase); // the routine's input reaches the answer
        m.findString = "Rookie";
        return WindowResult::Completed;
    });

    FindPrompt prompt;
    prompt.ignoreCase = true;
    EXPECT_EQ(rt.runWindow(prompt), WindowResult::Completed);
    EXPECT_EQ(prompt.findString, "Rookie");

    // Unscripted: cancelled, model untouched, still logged.
    FindPrompt second;
    EXPECT_EQ(rt.runWindow(second), WindowResult::Cancelled);
    EXPECT_TRUE(second.findString.isEmpty());
    EXPECT_EQ(rt.windowsShown(), QStringList({ "GETFINDSTRING", "GETFINDSTRING" }));
    EXPECT_EQ(rt.timesShown<FindPrompt>(), 2);
}

TEST_F(ScriptedRuntimeTest, QueuedWindowAnswersComeBeforeTheStandingOne)
{
    // The assignment is also the return value, so this answer sets the model to 7 and gives 7 as
    // the result. It is registered first on purpose: the queued answer must still win.
    rt.alwaysAnswerWindow<Unnamed>([](Unnamed& m) { return m.value = 7; });
    rt.answerWindow<Unnamed>([](Unnamed&) { return 3; });
    Unnamed m;
    // The queued 3 is used once, then the standing answer serves every further run, giving 3, 7,
    // 7.
    EXPECT_EQ(rt.runWindow(m), 3);
    EXPECT_EQ(rt.runWindow(m), 7);
    EXPECT_EQ(rt.runWindow(m), 7);
    // A model without a name of its own is logged under its type.
    EXPECT_FALSE(rt.windowsShown().front().isEmpty());
}

TEST_F(ScriptedRuntimeTest, WindowOpenedFromAWindowIsLoggedAfterIt)
{
    // The answer opens a message box while its own window is still running. The window is logged
    // on opening, so it comes first, but its result of 1 is known only once the answer returns and
    // is entered in the earlier record then.
    rt.answerWindow<FindPrompt>([this](FindPrompt&) {
        rt.message("No Matching Card Entries Were Found", "Find Matching Card Entries");
        return 1;
    });
    FindPrompt prompt;
    rt.runWindow(prompt);
    ASSERT_EQ(rt.calls().size(), 2u);
    EXPECT_EQ(rt.calls()[0].kind, RuntimeCall::Kind::Window);
    EXPECT_EQ(rt.calls()[0].value, 1);
    EXPECT_EQ(rt.calls()[1].kind, RuntimeCall::Kind::Message);
}

TEST_F(ScriptedRuntimeTest, PostedEventsRunOnlyWhenDrainedInOrder)
{
    QStringList ran;
    // The nested event joins the end of the queue, behind "insert key", which was posted before
    // the drain began. One drain runs it as well, so two pending events give a count of three.
    rt.postEvent([&] {
        ran << "tab change";
        rt.postEvent([&] { ran << "posted by the handler"; });
    });
    rt.postEvent([&] { ran << "insert key"; });
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(rt.pendingEvents(), 2);

    EXPECT_EQ(rt.drainEvents(), 3);
    EXPECT_EQ(ran, QStringList({ "tab change", "insert key", "posted by the handler" }));
    EXPECT_EQ(rt.pendingEvents(), 0);
}

TEST_F(ScriptedRuntimeTest, EventsThatPostForeverFailTheTest)
{
    // Each run posts one more event, so the queue never empties. The limit of 50 ends the drain
    // and turns an endless loop into a test failure. The function captures itself by reference, so
    // it has to stay alive until the drain is over.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedRuntime local;
            std::function<void()> again = [&] { local.postEvent(again); };
            local.postEvent(again);
            local.drainEvents(50);
        },
        "keep posting");
}

TEST_F(ScriptedRuntimeTest, TimersFireOnlyWhenTheTestSays)
{
    int ticks = 0;
    // The id is declared before the timer starts because the handler reads it by reference. That
    // works only because starting a timer never runs its handler at once, even with an interval of
    // 0.
    int id = 0;
    id = rt.startTimer(0, [&] {
        if (++ticks == 3)
            rt.stopTimer(id);
    });
    EXPECT_EQ(rt.timerInterval(id), 0);
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(rt.fireTimer(id));
    EXPECT_EQ(ticks, 1);

    // One tick has already been fired by hand. This call fires the second and the third, and the
    // third stops the timer, so it returns 2 and the total is 3.
    EXPECT_EQ(rt.runTimers(), 2); // until it stops itself
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(rt.isTimerRunning(id));
    EXPECT_FALSE(rt.fireTimer(id));
    EXPECT_EQ(rt.callsOf(RuntimeCall::Kind::StopTimer).size(), 1u);
}

TEST_F(ScriptedRuntimeTest, StoppingAnUnknownTimerDoesNothing)
{
    // Only a stop that ends a running timer is logged, so counting StopTimer entries counts timers
    // really stopped.
    rt.stopTimer(42);
    EXPECT_TRUE(rt.callsOf(RuntimeCall::Kind::StopTimer).empty());
}

TEST_F(ScriptedRuntimeTest, ClockIsFixedAndSettable)
{
    const qint32 day = rt.today();
    EXPECT_EQ(rt.today(), day);
    rt.setDate(QDate(1999, 12, 25));
    rt.setTime(QTime(0, 0));
    // Days are plain numbers: counting 72680 back from 25 December 1999 makes 28 December 1800 day
    // 0. setDate() converts a calendar date, while setDayNumber() takes such a number as it is.
    EXPECT_EQ(rt.today(), 72680);
    // The time of day starts at 1, so midnight is not 0.
    EXPECT_EQ(rt.timeOfDay(), 1); // midnight
    rt.setDayNumber(4);
    EXPECT_EQ(rt.today(), 4);
}

TEST_F(ScriptedRuntimeTest, SoundsAndDesktopCallsAreLogged)
{
    rt.beep();
    rt.exclamationSound();
    rt.exclamationSound();
    EXPECT_TRUE(rt.openUrl("https://fennick.example.org/"));
    EXPECT_TRUE(rt.runDetached("xdg-open", { "sports.pdf" }));
    // From here desktop calls report failure. The call is logged all the same, which is why both
    // addresses appear in openedUrls() below.
    rt.setDesktopAnswers(false);
    EXPECT_FALSE(rt.openUrl("https://larkspur.example.org/"));

    EXPECT_EQ(rt.beeps(), 1);
    EXPECT_EQ(rt.exclamationSounds(), 2);
    EXPECT_EQ(
        rt.openedUrls(), QStringList({ "https://fennick.example.org/", "https://larkspur.example.org/" }));
    const auto runs = rt.callsOf(RuntimeCall::Kind::RunDetached);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, "xdg-open");
    EXPECT_EQ(runs[0].arguments, QStringList({ "sports.pdf" }));
}

TEST_F(ScriptedRuntimeTest, TextWidthCountsCharactersNotUnits)
{
    QFont font;
    font.setPixelSize(10);
    // A surrogate pair is one character.
    EXPECT_DOUBLE_EQ(rt.textWidth(font, QString::fromUtf8("ab\xF0\x9F\x8F\x88")), 15.0);
    rt.setTextWidth([](const QFont&, const QString& text) { return text.size() * 100.0; });
    EXPECT_DOUBLE_EQ(rt.textWidth(font, "ab"), 200.0);
}

TEST_F(ScriptedRuntimeTest, HaltShowsItsBoxClosesTheFilesAndStopsTheRoutine)
{
    int closed = 0;
    // The hook is global and captures a local by reference, so it has to be cleared before this
    // test returns. The exception is caught for the same reason, so that the clearing line is
    // reached.
    setHaltCloseHook([&] { ++closed; });
    bool after = false;
    try {
        rt.halt("Disk Error");
        after = true;
    } catch (const Halted& halted) {
        EXPECT_EQ(halted.text, "Disk Error");
    }
    setHaltCloseHook(nullptr);

    EXPECT_FALSE(after);
    EXPECT_TRUE(rt.halted());
    EXPECT_EQ(closed, 1);
    const auto boxes = rt.messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Halt");
    EXPECT_EQ(boxes[0].text, "Disk Error");
    // The Halt entry comes last, after the box has been logged.
    EXPECT_EQ(rt.calls().back().kind, RuntimeCall::Kind::Halt);
}

TEST_F(ScriptedRuntimeTest, HaltWhileClosingTheFilesStillEnds)
{
    int closing = 0;
    // Closing the files can itself fail and halt again. The second halt shows its box but does not
    // call the hook again, or the two would call each other without end. Hence two messages, one
    // closing and one Halt entry.
    setHaltCloseHook([&] {
        ++closing;
        rt.halt("Error closing");
    });
    EXPECT_THROW(rt.halt("Invalid File!"), Halted);
    setHaltCloseHook(nullptr);
    EXPECT_EQ(closing, 1);
    EXPECT_EQ(rt.callsOf(RuntimeCall::Kind::Halt).size(), 1u);
    EXPECT_EQ(rt.messages().size(), 2u);
}

TEST(ScopedRuntime, InstallsAndRestores)
{
    // This needs every other test to have removed its runtime, since the installed one is shared
    // by the whole process.
    EXPECT_EQ(installedRuntime(), nullptr);
    ScriptedRuntime outer;
    {
        ScopedRuntime a(outer);
        EXPECT_EQ(&runtime(), &outer);
        ScriptedRuntime inner;
        {
            ScopedRuntime b(inner);
            EXPECT_EQ(&runtime(), &inner);
        }
        // Leaving the inner scope puts back the runtime that was installed before it, not none, so
        // scopes can be nested.
        EXPECT_EQ(&runtime(), &outer);
    }
    EXPECT_EQ(installedRuntime(), nullptr);
}

TEST(RuntimeTranscript, SaysWhatWasShownAndAnswered)
{
    ScriptedRuntime rt;
    rt.answerMessage(Button::Yes);
    rt.message(
        "Rebuild the key?", "Invalid Key", MessageIcon::Question, Button::Yes | Button::No, Button::No);
    rt.openFileDialog("Pick a Graphic File", "Gif|*.GIF");
    // There is one line for each call, with no line break at the end. The ending shows whether the
    // script or the default answered, and a dialog given no start name prints an empty one.
    EXPECT_EQ(rt.transcript(),
        "message \"Invalid Key\" \"Rebuild the key?\" [question, Yes/No, default No] -> Yes (scripted)\n"
        "open dialog \"Pick a Graphic File\" filter \"Gif|*.GIF\" start \"\" -> cancelled (default)");
}

} // namespace
