/*
 * Carries the parts of the runtime that need no widget: it keeps the last message, the clock and
 * the window procedures, and hands the showing itself to virtual functions of the implementation.
 * Message and file dialog overloads funnel into one call each, so an implementation has a single
 * place to answer. The installed runtime and the halt hook are process-wide, set through plain
 * functions and used without locking.
 */
#include "runtime/runtime.h"

#include "runtime/clock.h"
#include "runtime/texts.h"

#include <QtDebug>
#include <cstdlib>

namespace lark {

namespace {
    // The order matters beyond looks: the first button of a set here is its default when the
    // request names no usable one.
    constexpr Button kShownOrder[] = { Button::Ok, Button::Yes, Button::No, Button::Abort, Button::Retry,
        Button::Ignore, Button::Cancel };

    Runtime* g_installed = nullptr;

    std::function<void()>& haltCloseHook()
    {
        // Built on first use, so a hook may be set even while other static objects are still being
        // initialised.
        static std::function<void()> hook;
        return hook;
    }
} // namespace

std::vector<Button> buttonList(Buttons buttons)
{
    std::vector<Button> list;
    for (Button b : kShownOrder) {
        if (buttons.testFlag(b))
            list.push_back(b);
    }
    return list;
}

QString buttonText(Button button)
{
    switch (button) {
    case Button::None:
        return {};
    case Button::Ok:
        return QStringLiteral("OK");
    case Button::Yes:
        return QStringLiteral("Yes");
    case Button::No:
        return QStringLiteral("No");
    case Button::Cancel:
        return QStringLiteral("Cancel");
    case Button::Abort:
        return QStringLiteral("Abort");
    case Button::Retry:
        return QStringLiteral("Retry");
    case Button::Ignore:
        return QStringLiteral("Ignore");
    }
    return {};
}

Buttons MessageRequest::shownButtons() const
{
    return buttons ? buttons : Buttons(Button::Ok);
}

Button MessageRequest::effectiveDefault() const
{
    // Yes and No with Cancel as the default gives Yes, since Cancel is not shown; an empty set
    // gives OK.
    const Buttons shown = shownButtons();
    if (defaultButton != Button::None && shown.testFlag(defaultButton))
        return defaultButton;
    return buttonList(shown).front();
}

QString MessageRequest::labelOf(Button button) const
{
    // The first entry for a button wins if it is listed twice.
    for (const auto& [b, label] : labels) {
        if (b == button)
            return label;
    }
    return buttonText(button);
}

QString messageLines(const QString& text)
{
    QString lines = text;
    lines.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return lines;
}

Runtime::Runtime()
    : m_clock(std::make_shared<SystemClock>())
{
}

Runtime::~Runtime()
{
    // Another runtime may have been installed meanwhile; that one stays.
    if (g_installed == this)
        g_installed = nullptr;
}

Button Runtime::message(const MessageRequest& request)
{
    // Kept before the box is shown, so the request can be read while the box is open or after
    // showMessage throws.
    m_lastMessage = request;
    return showMessage(request);
}

Button Runtime::message(
    const QString& text, const QString& caption, MessageIcon icon, Buttons buttons, Button defaultButton)
{
    return message(MessageRequest { text, caption, icon, buttons, defaultButton });
}

std::optional<QString> Runtime::fileDialog(const FileRequest& request)
{
    return showFileDialog(request);
}

std::optional<QString> Runtime::openFileDialog(
    const QString& title, const QString& filter, const QString& start)
{
    return fileDialog(FileRequest { FileDialogMode::Open, title, filter, start });
}

std::optional<QString> Runtime::saveFileDialog(
    const QString& title, const QString& filter, const QString& start)
{
    return fileDialog(FileRequest { FileDialogMode::Save, title, filter, start });
}

qint32 Runtime::today() const
{
    return m_clock->today();
}

qint32 Runtime::timeOfDay() const
{
    return m_clock->timeOfDay();
}

qint64 Runtime::steadyMilliseconds() const
{
    return m_clock->steadyMilliseconds();
}

void Runtime::setClock(std::shared_ptr<const Clock> clock)
{
    // m_clock is never left null, so the time calls use it unchecked.
    m_clock = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

void Runtime::halt(const QString& text)
{
    // Shared by all runtimes, because the hook is too. A halt from within the hook shows its own
    // box, skips the hook and goes straight to endProgram.
    static bool halting = false;
    message(text, RuntimeText::tr("Halt"), MessageIcon::Exclamation, Button::Ok);
    // A failure while closing the files may halt again: the files are then
    // closed as far as they go, and the program still ends.
    if (!halting && haltCloseHook()) {
        halting = true;
        struct Reset
        {
            // Runs also when the hook throws, so a later halt in the same process closes the files
            // again.
            ~Reset() { halting = false; }
        } reset;
        haltCloseHook()();
    }
    endProgram(text);
    qCritical("lark::Runtime::halt: the program did not end");
    // Keeps the [[noreturn]] promise if an implementation's endProgram returns after all.
    std::abort();
}

int Runtime::runWindowProcedure(const WindowType& type, void* model)
{
    return runRegisteredWindow(type, model);
}

void Runtime::runBeside(const std::function<void()>& work, const std::function<void()>& foreground)
{
    work();
    foreground();
}

int Runtime::runRegisteredWindow(const WindowType& type, void* model)
{
    const auto it = m_windows.find(type.type);
    if (it == m_windows.end()) {
        Q_ASSERT_X(false, "lark::Runtime::runWindow", "no procedure registered for this window");
        qWarning().noquote() << "No window procedure is registered for" << type.name << "- not shown";
        return WindowResult::Cancelled;
    }
    // A copy: the procedure may register windows of its own while it runs.
    const auto procedure = it->second;
    return procedure(model);
}

Runtime& runtime()
{
    Q_ASSERT_X(g_installed, "lark::runtime", "no runtime installed");
    if (!g_installed) {
        qCritical("lark::runtime: no runtime installed");
        std::abort();
    }
    return *g_installed;
}

Runtime* installedRuntime()
{
    return g_installed;
}

void installRuntime(Runtime* runtime)
{
    g_installed = runtime;
}

// The previous runtime is saved before it is replaced, so scopes nest; they must end in the
// reverse order of their start, or an older pointer is put back.
ScopedRuntime::ScopedRuntime(Runtime& runtime)
    : m_previous(g_installed)
{
    g_installed = &runtime;
}

ScopedRuntime::~ScopedRuntime()
{
    g_installed = m_previous;
}

void setHaltCloseHook(std::function<void()> closeFiles)
{
    haltCloseHook() = std::move(closeFiles);
}

} // namespace lark
