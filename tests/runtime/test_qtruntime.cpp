// The Qt side of the runtime, under the offscreen platform.

#include "runtime/qt/qtruntime.h"
#include "support/modalwindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace lark;

namespace {

// Turns the event loop until `done` holds or the loop has turned `turns` times.
template <class Pred> bool turnUntil(Pred done, int turns = 1000)
{
    // The condition is tested before each turn and once more after the last, so a change made by
    // the final turn still counts. It must bear being called repeatedly.
    for (int i = 0; i < turns && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

QStringList buttonTexts(const QMessageBox& box)
{
    QStringList texts;
    for (QAbstractButton* b : box.buttons())
        texts << b->accessibleName();
    return texts;
}

TEST(QtMessageBox, BarsBecomeLineBreaksAndTextStaysPlain)
{
    const auto box = makeMessageBox(
        { "File (cards.lkp) could not be opened.|Error: <b>Access Denied</b>.", "File Access Error" });
    // The bar turns into a newline while the tags remain as typed characters. Qt's default text
    // format guesses at markup and would show the last words in bold, which is why the format is
    // checked too.
    EXPECT_EQ(box->text(), "File (cards.lkp) could not be opened.\nError: <b>Access Denied</b>.");
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->windowTitle(), "File Access Error");
}

// A long caption over a short message is not cut off in the title bar: the box
// is as wide as the caption in bold type, with room for the bar's buttons.
TEST(QtMessageBox, IsWideEnoughForItsWholeCaption)
{
    for (const char* caption :
        { "Can't Get Undo Old Record", "Can't Put Undo Save Record", "Find Matching Card Entries", "Halt" }) {
        SCOPED_TRACE(caption);
        const auto box
            = makeMessageBox({ "No.", QString::fromLatin1(caption), MessageIcon::Exclamation, Button::Ok });
        box->show();
        QFont bold = QApplication::font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        // The allowance grows with the font: at a line height of 15 pixels the box must be at
        // least 90 pixels wider than the bold caption.
        EXPECT_GE(
            box->width(), metrics.horizontalAdvance(QString::fromLatin1(caption)) + 6 * metrics.height());
        box->hide();
    }
}

TEST(QtMessageBox, IconsButtonsAndDefault)
{
    struct Row
    {
        const char* name;
        MessageRequest request;
        QMessageBox::Icon icon;
        QStringList buttons;
        QString defaultButton;
    };
    // Button::None as the default leaves the choice to makeMessageBox. The last row names Cancel
    // before OK and still expects OK as the default, since a set of flags keeps no order of
    // writing.
    const Row rows[] = {
        { "question, Yes/No, default No",
            { "Rebuild?", "Invalid Key", MessageIcon::Question, Button::Yes | Button::No, Button::No },
            QMessageBox::Question, { "Yes", "No" }, "No" },
        { "exclamation, OK", { "Halt!", "Halt", MessageIcon::Exclamation, Button::Ok, Button::None },
            QMessageBox::Warning, { "OK" }, "OK" },
        { "no icon, no buttons given", { "Hello", "Note", MessageIcon::None, Buttons(), Button::None },
            QMessageBox::NoIcon, { "OK" }, "OK" },
        { "OK/Cancel, default the first",
            { "Go on?", "Print", MessageIcon::Question, Button::Cancel | Button::Ok, Button::None },
            QMessageBox::Question, { "OK", "Cancel" }, "OK" },
    };
    for (const Row& row : rows) {
        const auto box = makeMessageBox(row.request);
        EXPECT_EQ(box->icon(), row.icon) << row.name;
        QStringList shown = buttonTexts(*box);
        QStringList expected = row.buttons;
        shown.sort();
        expected.sort();
        EXPECT_EQ(shown, expected) << row.name; // the style orders them on screen
        ASSERT_NE(box->defaultButton(), nullptr) << row.name;
        EXPECT_EQ(box->defaultButton()->accessibleName(), row.defaultButton) << row.name;
    }
}

TEST(QtMessageBox, AnswersTheButtonClickedOrCancelWhenClosed)
{
    const MessageRequest request { "Rebuild?", "Invalid Key", MessageIcon::Question,
        Button::Yes | Button::No | Button::Cancel, Button::Yes };
    const auto box = makeMessageBox(request);
    // Nothing has been clicked yet. The request offers Cancel but has Yes as its default, so this
    // shows that Cancel wins over the default.
    EXPECT_EQ(answerOf(*box, request), Button::Cancel); // closed from the frame

    box->button(QMessageBox::No)->click();
    EXPECT_EQ(answerOf(*box, request), Button::No);
}

// Buttons with texts of their own show them, are named so for screen readers,
// and answer as the standard button they stand on; closed from the frame, the
// box answers its default.
TEST(QtMessageBox, ButtonsWithTextsOfTheirOwnAnswerAsTheirButton)
{
    MessageRequest request { "Value: \"12..5\" is not an amount.", "Not an Amount", MessageIcon::Exclamation,
        Button::Retry | Button::Ignore, Button::Retry };
    // Labels are tied to the standard button, not to a place in the row, so the box can still be
    // asked for QMessageBox::Ignore further down although that button reads "Discard this change".
    request.labels = { { Button::Retry, "Fix it" }, { Button::Ignore, "Discard this change" } };
    const auto box = makeMessageBox(request);
    QStringList shown = buttonTexts(*box);
    shown.sort();
    EXPECT_EQ(shown, QStringList({ "Discard this change", "Fix it" }));
    EXPECT_EQ(box->defaultButton()->accessibleName(), "Fix it");
    EXPECT_EQ(answerOf(*box, request), Button::Retry);
    box->button(QMessageBox::Ignore)->click();
    EXPECT_EQ(answerOf(*box, request), Button::Ignore);
    EXPECT_EQ(request.labelOf(Button::Ok), "OK");
}

TEST(QtMessageBox, ShownThroughTheRuntimeReturnsThePress)
{
    QtRuntime rt;
    // Queued before the box exists, because rt.message() does not return until the box is
    // answered. A failed ASSERT in the lambda leaves only the lambda, not the test.
    test::whenModalShown([](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Line one\nLine two");
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(rt.message("Line one|Line two", "Two lines", MessageIcon::Question, Button::Yes | Button::No),
        Button::No);
    ASSERT_TRUE(rt.lastMessage());
    EXPECT_EQ(rt.lastMessage()->caption, "Two lines");
}

TEST(QtFileDialog, OpenDialogStartsOnTheFileAndFiltersAsTheProgramSays)
{
    QTemporaryDir dir;
    const auto dialog = makeFileDialog({ FileDialogMode::Open, "Pick a Graphic File",
        "Gif|*.GIF|JPEG|*.jpg|ALL|*.*", dir.filePath("card.gif") });
    EXPECT_EQ(dialog->windowTitle(), "Pick a Graphic File");
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    // Each pattern is given in both cases, so that card.GIF and card.gif are both listed where
    // file names are case-sensitive. "*.*" becomes "*", since as a Qt wildcard the former would
    // leave out names without a dot.
    EXPECT_EQ(dialog->nameFilters(), QStringList({ "Gif (*.GIF *.gif)", "JPEG (*.jpg *.JPG)", "ALL (*)" }));
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
}

TEST(QtFileDialog, SaveDialogAsksBeforeReplacingAndAddsTheExtension)
{
    const auto dialog
        = makeFileDialog({ FileDialogMode::Save, "Save Larkspur File As", "Larkspur|*.lkp", {} });
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog->defaultSuffix(), "lkp");
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir::current().canonicalPath());
}

TEST(QtFileDialog, ChosenFileComesBackWholeAndBecomesTheWorkingFolder)
{
    QTemporaryDir dir;
    // A long folder name: the path must come back uncut.
    const QString folder = dir.filePath(QString(120, QLatin1Char('f')));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + "/cards.csv";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The working folder belongs to the whole process and the dialog moves it, so it is noted here
    // and put back before the first ASSERT on the result, which could leave the test early.
    const QString before = QDir::currentPath();

    QtRuntime rt;
    test::whenModalShown([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(file);
        // accept() is protected in QFileDialog but public in QDialog. The call through the base is
        // virtual, so QFileDialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    const auto chosen = rt.openFileDialog("Convert From .CSV", "CSV|*.csv", folder);
    const QString now = QDir::currentPath();
    QDir::setCurrent(before);

    ASSERT_TRUE(chosen);
    EXPECT_EQ(QFileInfo(*chosen).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(*chosen).isAbsolute());
    EXPECT_EQ(QDir(now).canonicalPath(), QDir(folder).canonicalPath());
}

TEST(QtFileDialog, CancelledAnswersNothingAndKeepsTheWorkingFolder)
{
    const QString before = QDir::currentPath();
    QtRuntime rt;
    test::whenModalShown([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(rt.saveFileDialog("Save", "Larkspur|*.lkp"), std::nullopt);
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST(QtRuntimeEvents, PostedCallRunsAfterTheCurrentHandler)
{
    QtRuntime rt;
    QStringList order;
    // Had postEvent called its argument at once, the list would read "posted", "handler". The
    // closure is expected to run only when turnUntil turns the loop.
    rt.postEvent([&] { order << "posted"; });
    order << "handler";
    EXPECT_TRUE(turnUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, QStringList({ "handler", "posted" }));
}

TEST(QtRuntimeEvents, TimerRepeatsUntilItStopsItself)
{
    QtRuntime rt;
    int ticks = 0;
    int id = 0;
    // The callback reads `id` by reference. It fires from the event loop, so startTimer has
    // returned and the assignment is done before the first tick; the third tick then stops the
    // timer from inside its own callback.
    id = rt.startTimer(0, [&] {
        if (++ticks == 3)
            rt.stopTimer(id);
    });
    EXPECT_GT(id, 0);
    EXPECT_TRUE(turnUntil([&] { return ticks >= 3; }));
    // Stopped: more turns of the loop bring no more ticks.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 3);
    rt.stopTimer(id); // again: nothing
}

TEST(QtRuntimeEvents, TimersAreIndependent)
{
    QtRuntime rt;
    int a = 0;
    int b = 0;
    const int first = rt.startTimer(0, [&] { ++a; });
    const int second = rt.startTimer(0, [&] { ++b; });
    EXPECT_NE(first, second);
    EXPECT_TRUE(turnUntil([&] { return a > 0 && b > 0; }));
    rt.stopTimer(first);
    // No event is processed between stopping the timer and reading the count. While b climbs past
    // 10 the first timer would have ticked as well, had it still been running.
    const int stoppedAt = a;
    EXPECT_TRUE(turnUntil([&] { return b > 10; }));
    EXPECT_EQ(a, stoppedAt);
}

// Work beside a window runs on a thread of its own while the window's loop
// turns: each side waits here for the other, which only works side by side.
TEST(QtRuntimeBeside, WorkRunsWhileTheWindowShowsAndIsDoneWhenItCloses)
{
    struct Shown
    {
    };
    QtRuntime rt;
    // Two threads share these flags, hence the atomics. workThread is a plain variable: the work
    // writes it, and the test reads it only after runWindowBeside has returned, by which time the
    // work must have ended.
    std::atomic<bool> windowTurning { false };
    std::atomic<bool> workSawWindow { false };
    std::atomic<bool> workDone { false };
    std::thread::id workThread;
    rt.registerWindow<Shown>([&](Shown&) {
        windowTurning = true;
        // The window's loop turns until the work has seen it, for at most five seconds.
        for (int i = 0; i < 500 && !workSawWindow; ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(workSawWindow);
        return WindowResult::Completed;
    });
    Shown model;
    // The window sets windowTurning, the work sees it and sets workSawWindow, the window closes,
    // and the work goes on for 50 ms before setting workDone. Run one after the other, the first
    // side would use up its 500 waits of 10 ms and the checks would fail instead of hanging.
    const int result = rt.runWindowBeside(model, [&] {
        workThread = std::this_thread::get_id();
        for (int i = 0; i < 500 && !windowTurning; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        workSawWindow = windowTurning.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // still working as the window closes
        workDone = true;
    });
    EXPECT_EQ(result, WindowResult::Completed);
    EXPECT_TRUE(workSawWindow);
    EXPECT_TRUE(workDone); // waited for
    EXPECT_NE(workThread, std::this_thread::get_id());
}

TEST(QtRuntimeHalt, ShowsTheHaltBoxClosesTheFilesAndEndsNonZero)
{
    struct Ended
    {
        int status;
    };
    QtRuntime rt;
    QStringList order;
    // The hook is set through a free function and holds a reference to `order`, so it has to be
    // cleared before this test returns.
    setHaltCloseHook([&] { order << "files closed"; });
    // Takes the place of ending the process: the throw unwinds out of halt(), which keeps the test
    // program alive and carries the status to the catch below.
    rt.setExitFunction([&](int status) {
        order << "exit";
        throw Ended { status };
    });
    test::whenModalShown([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Halt");
        EXPECT_EQ(box->text(), "Invalid File!");
        order << "box";
        box->button(QMessageBox::Ok)->click();
    });
    // Zero is the value that fails the check below, so a halt() that came back without calling the
    // exit function would be noticed.
    int status = 0;
    try {
        rt.halt("Invalid File!");
    } catch (const Ended& ended) {
        status = ended.status;
    }
    setHaltCloseHook(nullptr);
    EXPECT_NE(status, 0);
    EXPECT_EQ(order, QStringList({ "box", "files closed", "exit" }));
}

struct Unregistered
{
    static constexpr std::string_view windowName = "NOSUCHWINDOW";
    int touched = 0;
};

struct Registered
{
    QString input;
    QString output;
};

TEST(RuntimeWindows, RegisteredProcedureGetsTheModel)
{
    QtRuntime rt;
    EXPECT_FALSE(rt.hasWindow<Registered>());
    // The procedure gets the caller's own object by reference, which is how `output` reaches
    // `model`. Registration goes by the model's type, so Unregistered remains unknown afterwards.
    rt.registerWindow<Registered>([](Registered& m) {
        m.output = m.input + "!";
        return WindowResult::Completed;
    });
    EXPECT_TRUE(rt.hasWindow<Registered>());
    EXPECT_FALSE(rt.hasWindow<Unregistered>());
    Registered model { "in", {} };
    EXPECT_EQ(rt.runWindow(model), WindowResult::Completed);
    EXPECT_EQ(model.output, "in!");
}

#ifdef QT_NO_DEBUG
// Built only where QT_NO_DEBUG is defined, so other builds do not exercise this case. With no
// procedure registered, the caller gets the same answer as from a cancelled window.
TEST(RuntimeWindows, UnregisteredWindowIsCancelledNotFaked)
{
    QtRuntime rt;
    Unregistered model;
    EXPECT_EQ(rt.runWindow(model), WindowResult::Cancelled);
    EXPECT_EQ(model.touched, 0);
}
#endif

TEST(QtRuntimeNames, MnemonicsLeaveTheAccessibleName)
{
    struct Row
    {
        const char* caption;
        const char* plain;
    };
    // A single "&" marks the mnemonic and is dropped, "&&" stands for one real ampersand, and an
    // "&" at the very end, with no letter after it, is dropped too.
    const Row rows[] = { { "&OK", "OK" }, { "E&xit", "Exit" }, { "Fish && Chips", "Fish & Chips" },
        { "Trailing&", "Trailing" }, { "Plain", "Plain" } };
    for (const Row& row : rows)
        EXPECT_EQ(withoutMnemonic(row.caption), row.plain) << row.caption;
}

} // namespace
