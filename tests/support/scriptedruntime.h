#pragma once
// The scripted runtime of the tests: it records every call in a readable log and
// answers message boxes, file dialogs and windows from a script, with no display.
//
//     lark::ScriptedRuntime rt;
//     lark::ScopedRuntime installed(rt);
//     rt.answerMessage(lark::Button::Yes);
//     rt.answerOpenFile("/tmp/cards.csv");
//     rt.answerWindow<FindPrompt>([](FindPrompt& m) { m.findString = "Rookie"; return 1; });
//     routineUnderTest();
//     EXPECT_EQ(rt.messages().size(), 1u) << rt.transcript();
//
// Unscripted, a message box answers its default button, a file dialog answers
// "cancelled" and a window answers WindowResult::Cancelled; each is still logged.
// A scripted answer that meets another kind of dialog, or a button the box does
// not show, fails the test. Answers left over when the double is destroyed fail
// the test too: the routine did not show what the test expected.
//
// Posted events and timers only run when the test says so (drainEvents,
// fireTimer), so every sequence is deterministic. A halt is logged and stops the
// routine by throwing lark::Halted, which the test catches.

#include "runtime/clock.h"
#include "runtime/runtime.h"

#include <QFont>
#include <deque>
#include <map>
#include <stdexcept>

namespace lark {

// Thrown by ScriptedRuntime where the program would end after a halt.
struct Halted : std::runtime_error
{
    explicit Halted(const QString& text);
    QString text;
};

struct RuntimeCall
{
    enum class Kind
    {
        Message,
        FileDialog,
        Beep,
        ExclamationSound,
        OpenUrl,
        RunDetached,
        Window,
        PostEvent,
        StartTimer,
        StopTimer,
        Halt,
    };
    Kind kind = Kind::Message;
    QString caption; // message caption, dialog title or window name
    QString text; // message text, file filter, address, program or halt text
    QStringList arguments; // of RunDetached
    MessageIcon icon = MessageIcon::None;
    Buttons buttons;
    Button defaultButton = Button::None;
    Button pressed = Button::None; // the message box's answer
    QStringList labels; // the texts of `buttons` as the box shows them, in its order
    FileDialogMode fileMode = FileDialogMode::Open;
    QString start; // the file dialog's start value
    std::optional<QString> chosen; // the file dialog's answer (nothing: cancelled)
    int value = 0; // window result, timer id (StartTimer, StopTimer)
    int interval = 0; // StartTimer: hundredths of a second
    bool scripted = false; // answered from the script, not by default

    QString describe() const; // one line: kind, caption, text and answer
};

QString kindName(RuntimeCall::Kind kind);

class ScriptedRuntime final : public Runtime
{
public:
    ScriptedRuntime();
    ~ScriptedRuntime() override;

    // ---- The script ----
    // The next message box answers `pressed`; `expectedCaption`, when given, must match.
    void answerMessage(Button pressed, const QString& expectedCaption = {});
    // The same, with `whileShown` run before the box answers, as what happens
    // meanwhile on a screen (a real box takes the focus from the window, say).
    void answerMessage(Button pressed, const QString& expectedCaption, std::function<void()> whileShown);
    // The next file dialog (open or save) chooses `path`.
    void answerFile(const QString& path);
    void answerOpenFile(const QString& path); // the next dialog must be an open dialog
    void answerSaveFile(const QString& path); // the next dialog must be a save dialog
    void cancelFileDialog(); // the next file dialog is cancelled
    // The next run of a window of model type M is answered by `answer`.
    template <class M> void answerWindow(std::function<int(M&)> answer)
    {
        m_windowScript[typeid(M)].push_back(erase(std::move(answer)));
    }
    // Every run of M that no queued answer meets is answered by `answer`.
    template <class M> void alwaysAnswerWindow(std::function<int(M&)> answer)
    {
        m_windowDefault[typeid(M)] = erase(std::move(answer));
    }
    size_t unusedAnswers() const; // answers scripted but not yet used
    void discardScript();

    // ---- The log ----
    const std::vector<RuntimeCall>& calls() const { return m_calls; }
    std::vector<RuntimeCall> callsOf(RuntimeCall::Kind kind) const;
    std::vector<RuntimeCall> messages() const { return callsOf(RuntimeCall::Kind::Message); }
    std::vector<RuntimeCall> fileDialogs() const { return callsOf(RuntimeCall::Kind::FileDialog); }
    QStringList openedUrls() const;
    QStringList windowsShown() const; // names, in order
    template <class M> int timesShown() const { return int(windowsShown().count(WindowType::of<M>().name)); }
    int beeps() const { return int(callsOf(RuntimeCall::Kind::Beep).size()); }
    int exclamationSounds() const { return int(callsOf(RuntimeCall::Kind::ExclamationSound).size()); }
    bool halted() const { return !callsOf(RuntimeCall::Kind::Halt).empty(); }
    QString transcript() const; // the whole log, a line per call
    void clearLog(); // the log only; lastMessage() stays

    // ---- Events and timers ----
    // Runs queued events in order, also those they post, until none is left.
    // Returns how many ran; more than `limit` fails the test (a loop of posts).
    int drainEvents(int limit = 10000);
    int pendingEvents() const { return int(m_events.size()); }
    // Runs a running timer's call once; false if `timerId` is not running.
    bool fireTimer(int timerId);
    // Fires every running timer in id order, round after round, until none runs
    // or `maxRounds` rounds have passed, draining events after each call. Returns the calls made.
    int runTimers(int maxRounds = 100000);
    std::vector<int> runningTimers() const;
    bool isTimerRunning(int timerId) const { return m_timers.count(timerId) != 0; }
    std::optional<int> timerInterval(int timerId) const;

    // ---- Clock, text, working folder ----
    void setDate(const QDate& date) { m_clock->setDate(date); }
    void setTime(const QTime& time) { m_clock->setTime(time); }
    void setDayNumber(qint32 day) { m_clock->setDayNumber(day); }
    void setTimeValue(qint32 time) { m_clock->setTimeValue(time); }
    // The steady clock stands still unless told to step on at every reading.
    void setSteadyStep(qint64 milliseconds) { m_clock->setSteadyStep(milliseconds); }
    // By default a text is as wide as its code points times half the font's size.
    void setTextWidth(std::function<qreal(const QFont&, const QString&)> measure);
    // Whether a chosen file makes its folder the working folder, as QtRuntime does
    // (off by default, so tests do not move the process about).
    void setFollowWorkingFolder(bool follow) { m_followWorkingFolder = follow; }
    // What openUrl and runDetached answer (true by default).
    void setDesktopAnswers(bool succeed) { m_desktopSucceeds = succeed; }

    // ---- Runtime ----
    void beep() override;
    void exclamationSound() override;
    bool openUrl(const QString& address) override;
    bool runDetached(const QString& program, const QStringList& arguments) override;
    void postEvent(std::function<void()> event) override;
    int startTimer(int hundredths, std::function<void()> onTimeout) override;
    void stopTimer(int timerId) override;
    qreal textWidth(const QFont& font, const QString& text) override;

protected:
    Button showMessage(const MessageRequest& request) override;
    std::optional<QString> showFileDialog(const FileRequest& request) override;
    void endProgram(const QString& haltText) override;
    int runWindowProcedure(const WindowType& type, void* model) override;

private:
    using ErasedAnswer = std::function<int(void*)>;
    template <class M> static ErasedAnswer erase(std::function<int(M&)> answer)
    {
        return [answer = std::move(answer)](void* model) { return answer(*static_cast<M*>(model)); };
    }

    struct MessageAnswer
    {
        Button pressed;
        QString expectedCaption;
        std::function<void()> whileShown;
    };
    struct FileAnswer
    {
        std::optional<FileDialogMode> mode;
        std::optional<QString> path;
    };
    struct Timer
    {
        int interval;
        std::function<void()> call;
    };

    RuntimeCall& record(RuntimeCall::Kind kind);

    std::shared_ptr<FixedClock> m_clock;
    std::vector<RuntimeCall> m_calls;
    std::deque<MessageAnswer> m_messageScript;
    std::deque<FileAnswer> m_fileScript;
    std::map<std::type_index, std::deque<ErasedAnswer>> m_windowScript;
    std::map<std::type_index, ErasedAnswer> m_windowDefault;
    std::deque<std::function<void()>> m_events;
    std::map<int, Timer> m_timers;
    int m_nextTimerId = 1;
    std::function<qreal(const QFont&, const QString&)> m_measure;
    bool m_followWorkingFolder = false;
    bool m_desktopSucceeds = true;
};

} // namespace lark
