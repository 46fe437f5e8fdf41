/*
 * Answers the program's requests to the desktop from queued answers or defaults, and keeps a log
 * of them. Message boxes share one queue, file dialogs another, and windows have one queue per
 * model type; each request takes the front answer of its own queue. Posted events and timers are
 * only stored here, and run when the test drains or fires them. The log is a vector, so a
 * reference to an entry holds only until the next entry is added.
 */
#include "support/scriptedruntime.h"

#include "runtime/formats.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace lark {

namespace {
    QString iconName(MessageIcon icon)
    {
        switch (icon) {
        case MessageIcon::Exclamation:
            return QStringLiteral("exclamation");
        case MessageIcon::Question:
            return QStringLiteral("question");
        case MessageIcon::None:
            break;
        }
        return QStringLiteral("no icon");
    }

    // Labels are matched to names by position. With names Yes and No and labels Replace and No,
    // the result is Yes "Replace"/No. Names beyond the end of a shorter label list stay as they
    // are.
    QString buttonsText(Buttons buttons, const QStringList& labels)
    {
        QStringList names;
        for (Button b : buttonList(buttons))
            names << buttonText(b);
        // Buttons with texts of their own show them beside the standard name.
        for (qsizetype i = 0; i < names.size() && i < labels.size(); ++i) {
            if (labels[i] != names[i])
                names[i] += QStringLiteral(" \"%1\"").arg(labels[i]);
        }
        return names.join(QLatin1Char('/'));
    }

    QString modeName(FileDialogMode mode)
    {
        return mode == FileDialogMode::Save ? QStringLiteral("save") : QStringLiteral("open");
    }
} // namespace

// The exception's what() carries the "halt: " prefix, while the text member keeps the bare halt
// text for exact comparison.
Halted::Halted(const QString& haltText)
    : std::runtime_error("halt: " + haltText.toStdString())
    , text(haltText)
{
}

QString kindName(RuntimeCall::Kind kind)
{
    using K = RuntimeCall::Kind;
    // There is no default case, so a compiler can warn when a new kind is added without a name
    // here.
    switch (kind) {
    case K::Message:
        return QStringLiteral("message");
    case K::FileDialog:
        return QStringLiteral("file dialog");
    case K::Beep:
        return QStringLiteral("beep");
    case K::ExclamationSound:
        return QStringLiteral("exclamation sound");
    case K::OpenUrl:
        return QStringLiteral("open url");
    case K::RunDetached:
        return QStringLiteral("run detached");
    case K::Window:
        return QStringLiteral("window");
    case K::PostEvent:
        return QStringLiteral("post event");
    case K::StartTimer:
        return QStringLiteral("start timer");
    case K::StopTimer:
        return QStringLiteral("stop timer");
    case K::Halt:
        return QStringLiteral("halt");
    }
    return {};
}

QString RuntimeCall::describe() const
{
    using K = RuntimeCall::Kind;
    const QString how = scripted ? QStringLiteral("scripted") : QStringLiteral("default");
    switch (kind) {
    case K::Message:
        // All the strings go into one arg() call, which replaces the markers in a single pass; a
        // "%1" inside a caption or text is therefore left as it is.
        return QStringLiteral("message \"%1\" \"%2\" [%3, %4, default %5] -> %6 (%7)")
            .arg(caption, text, iconName(icon), buttonsText(buttons, labels), buttonText(defaultButton),
                buttonText(pressed), how);
    case K::FileDialog:
        return QStringLiteral("%1 dialog \"%2\" filter \"%3\" start \"%4\" -> %5 (%6)")
            .arg(modeName(fileMode), caption, text, start,
                chosen ? QStringLiteral("\"%1\"").arg(*chosen) : QStringLiteral("cancelled"), how);
    case K::Window:
        // A window captioned Find that a scripted answer closed with 1 reads: window Find -> 1
        // (scripted).
        return QStringLiteral("window %1 -> %2 (%3)").arg(caption).arg(value).arg(how);
    case K::RunDetached:
        return QStringLiteral("run detached \"%1\" %2").arg(text, arguments.join(QLatin1Char(' ')));
    case K::StartTimer:
        return QStringLiteral("start timer %1 every %2").arg(value).arg(interval);
    case K::StopTimer:
        return QStringLiteral("stop timer %1").arg(value);
    case K::OpenUrl:
    case K::Halt:
        return QStringLiteral("%1 \"%2\"").arg(kindName(kind), text);
    case K::Beep:
    case K::ExclamationSound:
    case K::PostEvent:
        return kindName(kind);
    }
    return {};
}

ScriptedRuntime::ScriptedRuntime()
    : m_clock(std::make_shared<FixedClock>())
{
    // The clock is also kept in a member, so that the test can still change its date and time
    // later.
    setClock(m_clock);
}

ScriptedRuntime::~ScriptedRuntime()
{
    // ADD_FAILURE records the failure without throwing, which matters in a destructor. A test that
    // leaves answers over on purpose calls discardScript first.
    if (unusedAnswers() != 0) {
        ADD_FAILURE() << unusedAnswers() << " scripted answer(s) were never used; the calls were:\n"
                      << transcript().toStdString();
    }
}

void ScriptedRuntime::answerMessage(Button pressed, const QString& expectedCaption)
{
    m_messageScript.push_back({ pressed, expectedCaption, {} });
}

void ScriptedRuntime::answerMessage(
    Button pressed, const QString& expectedCaption, std::function<void()> whileShown)
{
    m_messageScript.push_back({ pressed, expectedCaption, std::move(whileShown) });
}

void ScriptedRuntime::answerFile(const QString& path)
{
    // An empty mode accepts an open and a save dialog alike.
    m_fileScript.push_back({ std::nullopt, path });
}

void ScriptedRuntime::answerOpenFile(const QString& path)
{
    m_fileScript.push_back({ FileDialogMode::Open, path });
}

void ScriptedRuntime::answerSaveFile(const QString& path)
{
    m_fileScript.push_back({ FileDialogMode::Save, path });
}

void ScriptedRuntime::cancelFileDialog()
{
    // An empty path means cancelled. It still counts as a scripted answer, so it must be used like
    // the others.
    m_fileScript.push_back({ std::nullopt, std::nullopt });
}

size_t ScriptedRuntime::unusedAnswers() const
{
    // Answers set with alwaysAnswerWindow are not counted, as they may go unused without failing
    // the test.
    size_t count = m_messageScript.size() + m_fileScript.size();
    for (const auto& [type, answers] : m_windowScript)
        count += answers.size();
    return count;
}

void ScriptedRuntime::discardScript()
{
    // Only the queued answers go; the standing window answers stay in force.
    m_messageScript.clear();
    m_fileScript.clear();
    m_windowScript.clear();
}

RuntimeCall& ScriptedRuntime::record(RuntimeCall::Kind kind)
{
    RuntimeCall call;
    call.kind = kind;
    m_calls.push_back(std::move(call));
    // Callers fill in the entry through this reference at once, before anything else is logged.
    return m_calls.back();
}

std::vector<RuntimeCall> ScriptedRuntime::callsOf(RuntimeCall::Kind kind) const
{
    // The entries are copied, so the result stays valid when the log grows or is cleared.
    std::vector<RuntimeCall> found;
    for (const RuntimeCall& call : m_calls) {
        if (call.kind == kind)
            found.push_back(call);
    }
    return found;
}

QStringList ScriptedRuntime::openedUrls() const
{
    QStringList urls;
    for (const RuntimeCall& call : callsOf(RuntimeCall::Kind::OpenUrl))
        urls << call.text;
    return urls;
}

QStringList ScriptedRuntime::windowsShown() const
{
    QStringList names;
    for (const RuntimeCall& call : callsOf(RuntimeCall::Kind::Window))
        names << call.caption;
    return names;
}

QString ScriptedRuntime::transcript() const
{
    QStringList lines;
    for (const RuntimeCall& call : m_calls)
        lines << call.describe();
    return lines.join(QLatin1Char('\n'));
}

void ScriptedRuntime::clearLog()
{
    m_calls.clear();
}

Button ScriptedRuntime::showMessage(const MessageRequest& request)
{
    // The entry is built apart from the log and added at the end. Calls made by whileShown
    // therefore come before the message box in the transcript, unlike those made by a window's
    // answer.
    RuntimeCall call;
    call.kind = RuntimeCall::Kind::Message;
    call.caption = request.caption;
    call.text = request.text;
    call.icon = request.icon;
    call.buttons = request.shownButtons();
    call.defaultButton = request.effectiveDefault();
    // The default button stands unless a matching answer replaces it below.
    call.pressed = call.defaultButton;
    for (Button b : buttonList(call.buttons))
        call.labels << request.labelOf(b);
    if (!m_messageScript.empty()) {
        // The answer leaves the queue before whileShown runs, so a box opened from there takes the
        // next answer and not this one again.
        const MessageAnswer answer = m_messageScript.front();
        m_messageScript.pop_front();
        // A null expected caption matches any box. On a mismatch the answer is spent all the same,
        // and the box gives its default button.
        if (!answer.expectedCaption.isNull() && answer.expectedCaption != request.caption) {
            ADD_FAILURE() << "the scripted answer was for a box captioned \""
                          << answer.expectedCaption.toStdString() << "\" but met "
                          << call.describe().toStdString();
        } else if (!call.buttons.testFlag(answer.pressed)) {
            ADD_FAILURE() << "the scripted button " << buttonText(answer.pressed).toStdString()
                          << " is not on " << call.describe().toStdString();
        } else {
            call.pressed = answer.pressed;
            call.scripted = true;
        }
        // This runs even when the caption or the button did not match.
        if (answer.whileShown)
            answer.whileShown();
    }
    m_calls.push_back(call);
    return call.pressed;
}

std::optional<QString> ScriptedRuntime::showFileDialog(const FileRequest& request)
{
    RuntimeCall call;
    call.kind = RuntimeCall::Kind::FileDialog;
    call.caption = request.title;
    call.text = request.filter;
    call.fileMode = request.mode;
    call.start = request.start;
    if (!m_fileScript.empty()) {
        const FileAnswer answer = m_fileScript.front();
        m_fileScript.pop_front();
        // A wrong kind of dialog uses up the answer and is then treated as cancelled, since
        // nothing has been chosen.
        if (answer.mode && *answer.mode != request.mode) {
            ADD_FAILURE() << "a scripted " << modeName(*answer.mode).toStdString() << " answer met "
                          << call.describe().toStdString();
        } else {
            call.chosen = answer.path;
            call.scripted = true;
        }
    }
    if (call.chosen) {
        const QFileInfo chosen(*call.chosen);
        // A relative path is resolved before the working folder can change: with /tmp as the
        // current folder, cards.csv becomes /tmp/cards.csv.
        call.chosen = chosen.absoluteFilePath();
        if (m_followWorkingFolder)
            QDir::setCurrent(chosen.absolutePath());
    }
    m_calls.push_back(call);
    return call.chosen;
}

int ScriptedRuntime::runWindowProcedure(const WindowType& type, void* model)
{
    // Logged before it runs, so windows opened from the answer follow it in the log.
    const size_t index = m_calls.size();
    RuntimeCall& call = record(RuntimeCall::Kind::Window);
    call.caption = type.name;
    // This result stays in the log if there is no answer, or if the answer throws, as a halt does.
    call.value = WindowResult::Cancelled;

    ErasedAnswer answer;
    if (auto queued = m_windowScript.find(type.type);
        queued != m_windowScript.end() && !queued->second.empty()) {
        // Taking the answer off the queue before it runs lets a nested window of the same type
        // meet the next one.
        answer = std::move(queued->second.front());
        queued->second.pop_front();
    } else if (auto fallback = m_windowDefault.find(type.type); fallback != m_windowDefault.end()) {
        // The standing answer is copied, not moved, because it must serve later runs too.
        answer = fallback->second;
    }
    if (!answer)
        return WindowResult::Cancelled;
    const int result = answer(model);
    // The entry is reached by index, because calls logged by the answer may have moved the
    // vector's storage and left the earlier reference dangling.
    m_calls[index].value = result;
    m_calls[index].scripted = true;
    return result;
}

void ScriptedRuntime::endProgram(const QString& haltText)
{
    // Logged before the throw, so halted() is true once the test has caught the exception.
    record(RuntimeCall::Kind::Halt).text = haltText;
    throw Halted(haltText);
}

void ScriptedRuntime::beep()
{
    record(RuntimeCall::Kind::Beep);
}

void ScriptedRuntime::exclamationSound()
{
    record(RuntimeCall::Kind::ExclamationSound);
}

bool ScriptedRuntime::openUrl(const QString& address)
{
    record(RuntimeCall::Kind::OpenUrl).text = address;
    // Nothing is opened; the result is whatever setDesktopAnswers last chose.
    return m_desktopSucceeds;
}

bool ScriptedRuntime::runDetached(const QString& program, const QStringList& arguments)
{
    RuntimeCall& call = record(RuntimeCall::Kind::RunDetached);
    call.text = program;
    call.arguments = arguments;
    return m_desktopSucceeds;
}

void ScriptedRuntime::postEvent(std::function<void()> event)
{
    record(RuntimeCall::Kind::PostEvent);
    m_events.push_back(std::move(event));
}

int ScriptedRuntime::drainEvents(int limit)
{
    int ran = 0;
    while (!m_events.empty()) {
        // The check comes before the next event runs. With a limit of 2 and three events queued,
        // two run, the third is dropped with a failure, and 2 is returned.
        if (ran == limit) {
            ADD_FAILURE() << "more than " << limit << " posted events: the events keep posting each other";
            m_events.clear();
            break;
        }
        auto event = std::move(m_events.front());
        // The event is off the queue before it is called, so it may post further events or drain
        // the queue itself.
        m_events.pop_front();
        ++ran;
        event();
    }
    return ran;
}

int ScriptedRuntime::startTimer(int hundredths, std::function<void()> onTimeout)
{
    // Ids count up from 1 and are not reused, so the id of a stopped timer cannot reach a newer
    // one.
    const int id = m_nextTimerId++;
    m_timers.emplace(id, Timer { qMax(0, hundredths), std::move(onTimeout) });
    RuntimeCall& call = record(RuntimeCall::Kind::StartTimer);
    call.value = id;
    call.interval = qMax(0, hundredths);
    return id;
}

void ScriptedRuntime::stopTimer(int timerId)
{
    // Stopping a timer that is not running does nothing and leaves no log entry.
    if (m_timers.erase(timerId) != 0)
        record(RuntimeCall::Kind::StopTimer).value = timerId;
}

bool ScriptedRuntime::fireTimer(int timerId)
{
    const auto it = m_timers.find(timerId);
    if (it == m_timers.end())
        return false;
    // A copy: the call may stop its own timer.
    const auto call = it->second.call;
    // The timer stays registered after its call and can fire again until it is stopped.
    call();
    return true;
}

int ScriptedRuntime::runTimers(int maxRounds)
{
    int calls = 0;
    for (int round = 0; round < maxRounds && !m_timers.empty(); ++round) {
        // Each round works on a copy of the ids. A timer started during the round waits for the
        // next one, and a timer stopped during it is skipped: if timer 1 stops timer 2, the round
        // makes one call. Intervals play no part in the order.
        for (int id : runningTimers()) {
            if (fireTimer(id)) {
                ++calls;
                drainEvents();
            }
        }
    }
    return calls;
}

std::vector<int> ScriptedRuntime::runningTimers() const
{
    // The map is sorted by key, so the ids come out in ascending order, which is also the order of
    // starting.
    std::vector<int> ids;
    for (const auto& [id, timer] : m_timers)
        ids.push_back(id);
    return ids;
}

std::optional<int> ScriptedRuntime::timerInterval(int timerId) const
{
    const auto it = m_timers.find(timerId);
    // No value means the timer is not running, which differs from a running timer with interval 0.
    if (it == m_timers.end())
        return std::nullopt;
    return it->second.interval;
}

void ScriptedRuntime::setTextWidth(std::function<qreal(const QFont&, const QString&)> measure)
{
    m_measure = std::move(measure);
}

qreal ScriptedRuntime::textWidth(const QFont& font, const QString& text)
{
    if (m_measure)
        return m_measure(font, text);
    // pixelSize() is -1 for a font set in points, so the point size is used then. Five code points
    // at size 10 measure 5 * 10 / 2 = 25.
    const qreal size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    return codePointCount(text) * size / 2;
}

} // namespace lark
