#pragma once
// The runtime seam: everything the program's logic asks of the screen and the
// desktop goes through lark::Runtime, so that no logic touches a widget.
//
// Two implementations stand behind it: QtRuntime (runtime/qt/), which users run,
// and the scripted double of the tests (tests/support/scriptedruntime.h), which
// records every call and answers dialogs and windows from a script.
//
//     Button b = rt.message("Replace the file?|It exists already.", "Save As",
//                           MessageIcon::Question, Button::Yes | Button::No, Button::No);
//     if (auto path = rt.openFileDialog("Pick a Graphic File", "Gif|*.GIF|ALL|*.*"))
//         use(*path);
//
// Window procedures. Every window other than the main one (the find prompt, the
// label editor, the preview, the editors, the splash, the About box...) has a
// model: a plain struct of its inputs and outputs. The logic fills the model and
// runs the window through the runtime, which dispatches on the model's type to
// the procedure registered for it:
//
//     struct FindPrompt {
//         static constexpr std::string_view windowName = "GETFINDSTRING";
//         QString findString;
//         bool ignoreCase = false;
//     };
//
//     // Qt side, once at start-up:
//     rt.registerWindow<FindPrompt>([](FindPrompt& m) { FindDialog d(m); return d.exec() ? 1 : 2; });
//     // the logic:
//     FindPrompt prompt;
//     if (rt.runWindow(prompt) == WindowResult::Completed) find(prompt.findString);
//     // a test, with the scripted double:
//     double.answerWindow<FindPrompt>([](FindPrompt& m) { m.findString = "Rookie"; return 1; });
//
// A procedure runs its window modally and returns when it closes; its result is
// WindowResult::Completed (1) or Cancelled (2), or what the window defines (the
// preview answers 1 for Print). A model without a registered procedure does not
// pretend to work: debug builds assert, release builds log it and answer Cancelled.
//
// One thread runs everything the screen shows. Posted events and timers run from the event loop
// that is turning, which may be the loop of a modal window opened meanwhile; a
// window that must not see another's ticks stops its timer before it opens one.
// Work that reaches no window may run beside a window (runWindowBeside): the
// catalogue loads while the splash shows.

#include <QFlags>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

class QFont;

namespace lark {

class Clock;

// ---- Message boxes ---------------------------------------------------------

enum class MessageIcon
{
    None,
    Exclamation,
    Question
};

enum class Button : int
{
    None = 0,
    Ok = 0x01,
    Yes = 0x02,
    No = 0x04,
    Cancel = 0x08,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
};
Q_DECLARE_FLAGS(Buttons, Button)

// The buttons of a set in the order a box shows them (OK, Yes, No, Abort, Retry, Ignore, Cancel).
std::vector<Button> buttonList(Buttons buttons);
// "OK", "Yes", "No", "Cancel", "Abort", "Retry", "Ignore"; "" for None.
QString buttonText(Button button);

struct MessageRequest
{
    QString text; // a vertical bar "|" starts a new line
    QString caption;
    MessageIcon icon = MessageIcon::None;
    Buttons buttons = Button::Ok; // an empty set shows OK
    Button defaultButton = Button::None; // None, or one not in the set: the first button
    // Texts the box shows in place of the standard ones, for the buttons named
    // ("Fix it" on Retry, say); the answer is still the button.
    std::vector<std::pair<Button, QString>> labels {};

    Buttons shownButtons() const; // `buttons`, or OK when empty
    Button effectiveDefault() const; // the button that Enter presses
    QString labelOf(Button button) const; // its text in `labels`, else buttonText(button)
};

// The text as the box shows it: every "|" becomes a line break.
QString messageLines(const QString& text);

// ---- File dialogs ----------------------------------------------------------

enum class FileDialogMode
{
    Open,
    Save
};

struct FileRequest
{
    FileDialogMode mode = FileDialogMode::Open;
    QString title;
    QString filter; // label and pattern pairs: "Gif|*.GIF|JPEG|*.jpg|ALL|*.*"
    QString start; // a file or folder the dialog starts on; empty: the working folder
};

// ---- Windows ---------------------------------------------------------------

namespace WindowResult {
    inline constexpr int Completed = 1;
    inline constexpr int Cancelled = 2;
} // namespace WindowResult

// The identity of a window model type, and the name logs and messages show:
// the model's `static constexpr std::string_view windowName` when it has one.
struct WindowType
{
    std::type_index type;
    QString name;

    template <class Model> static WindowType of()
    {
        if constexpr (requires { Model::windowName; }) {
            const std::string_view name = Model::windowName;
            return { typeid(Model), QString::fromUtf8(name.data(), qsizetype(name.size())) };
        } else {
            return { typeid(Model), QString::fromLatin1(typeid(Model).name()) };
        }
    }
};

// ---- The runtime -----------------------------------------------------------

class Runtime
{
public:
    Runtime();
    virtual ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Message box; returns the button pressed. The last request is kept (also
    // where no window shows it, so a batch run can print what went wrong).
    Button message(const MessageRequest& request);
    Button message(const QString& text, const QString& caption, MessageIcon icon = MessageIcon::None,
        Buttons buttons = Button::Ok, Button defaultButton = Button::None);
    const std::optional<MessageRequest>& lastMessage() const { return m_lastMessage; }

    // File dialogs: the chosen full path, or nothing when cancelled. The save form
    // asks before replacing a file. The working folder follows the choice.
    std::optional<QString> fileDialog(const FileRequest& request);
    std::optional<QString> openFileDialog(
        const QString& title, const QString& filter, const QString& start = {});
    std::optional<QString> saveFileDialog(
        const QString& title, const QString& filter, const QString& start = {});

    // Sounds. Where the desktop has no exclamation sound of its own, the beep stands in.
    virtual void beep() = 0;
    virtual void exclamationSound() = 0;

    // Opens an address in the user's browser (never through a shell); false if it could not.
    virtual bool openUrl(const QString& address) = 0;
    // Starts a program with its arguments without waiting for it (no shell); false if it could not.
    virtual bool runDetached(const QString& program, const QStringList& arguments) = 0;

    // The local date as a day number and the time of day as a time value (runtime/formats.h).
    qint32 today() const;
    qint32 timeOfDay() const;
    qint64 steadyMilliseconds() const; // the clock's steady time, for how long something runs
    const Clock& clock() const { return *m_clock; }
    void setClock(std::shared_ptr<const Clock> clock); // null: the system clock

    // Queues a call on the event loop; it runs after the current handler returns.
    virtual void postEvent(std::function<void()> event) = 0;
    // A repeating timer: every `hundredths` hundredths of a second (0: as fast as
    // the loop turns) until stopped. Returns its id (> 0). Stopping an id that is
    // not running does nothing; a timer may stop itself from its own call.
    virtual int startTimer(int hundredths, std::function<void()> onTimeout) = 0;
    virtual void stopTimer(int timerId) = 0;

    // The width of `text` in `font`, in the units of the font's size: a font sized
    // in pixels measures in pixels, so a report font sized in thousandths of an
    // inch measures in thousandths of an inch.
    virtual qreal textWidth(const QFont& font, const QString& text) = 0;

    // Shows a box captioned "Halt" with `text`, closes every open catalogue file
    // (the hook below) and ends the program with a non-zero status. Never returns;
    // the test double stops the routine by throwing instead.
    [[noreturn]] void halt(const QString& text);

    // Window procedures (see the top of this file).
    template <class Model> void registerWindow(std::function<int(Model&)> procedure)
    {
        m_windows[typeid(Model)] = [procedure = std::move(procedure)](
                                       void* model) { return procedure(*static_cast<Model*>(model)); };
    }
    template <class Model> bool hasWindow() const { return m_windows.count(typeid(Model)) != 0; }
    template <class Model> int runWindow(Model& model)
    {
        return runWindowProcedure(WindowType::of<Model>(), &model);
    }
    // Runs `work` while the window of `model` shows, and returns once the
    // window has closed and the work is done. The Qt runtime runs the work on
    // a thread of its own, begun as the window opens; the double runs it
    // before the window, so a test sees one order. The work reaches no window
    // and nothing that the window's procedure touches.
    template <class Model> int runWindowBeside(Model& model, const std::function<void()>& work)
    {
        int result = WindowResult::Cancelled;
        runBeside(work, [this, &model, &result] { result = runWindow(model); });
        return result;
    }

protected:
    virtual Button showMessage(const MessageRequest& request) = 0;
    virtual std::optional<QString> showFileDialog(const FileRequest& request) = 0;
    // Ends the process after a halt; must not return.
    virtual void endProgram(const QString& haltText) = 0;
    // Runs the procedure registered for `type`; an implementation may answer
    // otherwise (the double answers from its script).
    virtual int runWindowProcedure(const WindowType& type, void* model);
    // The registered procedure, or the refusal for a model without one.
    int runRegisteredWindow(const WindowType& type, void* model);
    // Runs `foreground` here and `work` beside it, returning when both are
    // done; here the work runs first, then the foreground.
    virtual void runBeside(const std::function<void()>& work, const std::function<void()>& foreground);

private:
    std::optional<MessageRequest> m_lastMessage;
    std::shared_ptr<const Clock> m_clock;
    std::unordered_map<std::type_index, std::function<int(void*)>> m_windows;
};

// ---- The installed runtime -------------------------------------------------
// The program installs one runtime at start-up (QtRuntime), a test its double.

Runtime& runtime(); // the installed runtime; there must be one
Runtime* installedRuntime(); // or null
void installRuntime(Runtime* runtime); // null uninstalls

// Installs a runtime for a scope and puts the previous one back afterwards.
class ScopedRuntime
{
public:
    explicit ScopedRuntime(Runtime& runtime);
    ~ScopedRuntime();
    ScopedRuntime(const ScopedRuntime&) = delete;
    ScopedRuntime& operator=(const ScopedRuntime&) = delete;

private:
    Runtime* m_previous;
};

// What a halt runs after its box and before the end: the record store registers
// the closing of every open catalogue file here. Null clears it.
void setHaltCloseHook(std::function<void()> closeFiles);

} // namespace lark

Q_DECLARE_OPERATORS_FOR_FLAGS(lark::Buttons)
