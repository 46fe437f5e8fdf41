/*
 * Provides the program's dialogs, sounds, timers, queued events and launches through Qt.
 * makeMessageBox and makeFileDialog only build a dialog; showMessage and showFileDialog run it and
 * block until it closes, and answerOf turns the clicked button back into the program's own Button.
 * Without a QApplication, a message goes to stderr and a file request returns nothing. Posted
 * events are tied to m_context and timers are held in m_timers by id, so neither outlives the
 * QtRuntime object.
 */
#include "runtime/qt/qtruntime.h"

#include "runtime/filefilter.h"
#include "runtime/weblinks.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace lark {

namespace {
    QMessageBox::StandardButton standardButton(Button button)
    {
        switch (button) {
        case Button::Ok:
            return QMessageBox::Ok;
        case Button::Yes:
            return QMessageBox::Yes;
        case Button::No:
            return QMessageBox::No;
        case Button::Cancel:
            return QMessageBox::Cancel;
        case Button::Abort:
            return QMessageBox::Abort;
        case Button::Retry:
            return QMessageBox::Retry;
        case Button::Ignore:
            return QMessageBox::Ignore;
        case Button::None:
            break;
        }
        return QMessageBox::NoButton;
    }

    // The reverse of standardButton. A Qt button with no counterpart becomes None, which answerOf
    // treats as no answer.
    Button buttonOf(QMessageBox::StandardButton button)
    {
        switch (button) {
        case QMessageBox::Ok:
            return Button::Ok;
        case QMessageBox::Yes:
            return Button::Yes;
        case QMessageBox::No:
            return Button::No;
        case QMessageBox::Cancel:
            return Button::Cancel;
        case QMessageBox::Abort:
            return Button::Abort;
        case QMessageBox::Retry:
            return Button::Retry;
        case QMessageBox::Ignore:
            return Button::Ignore;
        default:
            return Button::None;
        }
    }

    QMessageBox::Icon iconOf(MessageIcon icon)
    {
        switch (icon) {
        case MessageIcon::Exclamation:
            return QMessageBox::Warning;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::None:
            break;
        }
        return QMessageBox::NoIcon;
    }

    // The window manager's title bar shows the caption beside the window's icon
    // and its buttons; QMessageBox leaves the caption only 50 pixels of a small
    // title type to spare, so a short message cuts a long caption off. A spacer
    // as wide as the caption in bold type, with room for the bar's icon and
    // three buttons, keeps the caption whole.
    void keepCaptionWhole(QMessageBox& box, const QString& caption)
    {
        QFont titleFont = QApplication::font();
        titleFont.setBold(true);
        const QFontMetrics metrics(titleFont);
        // With a caption 200 pixels wide in a font 20 high, the spacer is 200 + 8 * 20 = 360
        // pixels wide.
        const int width = metrics.horizontalAdvance(caption) + 8 * metrics.height();
        // The spacer takes a new last row across all columns with no height of its own, so it
        // widens the box without moving its contents. The layout owns it. If the layout is no
        // grid, the box just keeps its usual width.
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
            grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
    }

    // False with no application object at all, and also with a plain QCoreApplication, under which
    // creating a widget would abort the process.
    bool haveWidgets()
    {
        return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    }
} // namespace

QString withoutMnemonic(const QString& caption)
{
    QString plain;
    plain.reserve(caption.size());
    // The character after "&" is copied without being examined, so "&&" leaves one "&": "Save &&
    // &Quit" becomes "Save & Quit". A lone "&" at the end is dropped.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        else if (caption.at(i) == QLatin1Char('&'))
            continue;
        plain += caption.at(i);
    }
    return plain;
}

std::unique_ptr<QMessageBox> makeMessageBox(const MessageRequest& request, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(request.caption);
    box->setAccessibleName(request.caption);
    // Without this Qt guesses the format, and a message containing something like "<b>" could be
    // shown as rich text.
    box->setTextFormat(Qt::PlainText);
    box->setText(messageLines(request.text));
    box->setIcon(iconOf(request.icon));
    const Buttons shown = request.shownButtons();
    const Button defaultButton = request.effectiveDefault();
    for (Button b : buttonList(shown)) {
        QPushButton* pushButton = box->addButton(standardButton(b));
        // Only a label that differs from the usual one is set; otherwise the button keeps the text
        // Qt gives it. The accessible name is read afterwards so that it follows either.
        if (request.labelOf(b) != buttonText(b))
            pushButton->setText(request.labelOf(b));
        pushButton->setAccessibleName(withoutMnemonic(pushButton->text()));
        if (b == defaultButton)
            box->setDefaultButton(pushButton);
        // Escape goes to Cancel, or to the only button of a one-button box. For Yes and No alone,
        // nothing is set here.
        if (b == Button::Cancel || (shown == Buttons(b)))
            box->setEscapeButton(pushButton);
    }
    keepCaptionWhole(*box, request.caption);
    return box;
}

Button answerOf(const QMessageBox& box, const MessageRequest& request)
{
    if (QAbstractButton* clicked = box.clickedButton()) {
        const Button b = buttonOf(box.standardButton(clicked));
        if (b != Button::None)
            return b;
    }
    // Reached when no button was clicked or the clicked one has no counterpart. Cancel is
    // preferred, so closing the box doesn't count as consent when the user had a way to back out.
    if (request.shownButtons().testFlag(Button::Cancel))
        return Button::Cancel;
    return request.effectiveDefault();
}

std::unique_ptr<QFileDialog> makeFileDialog(const FileRequest& request, QWidget* parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent, request.title);
    dialog->setAccessibleName(request.title);
    const bool save = request.mode == FileDialogMode::Save;
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The option is a negative: false keeps Qt's question before an existing file is overwritten.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    const QStringList filters = qtNameFilters(request.filter);
    if (!filters.isEmpty())
        dialog->setNameFilters(filters);
    if (save)
        dialog->setDefaultSuffix(defaultSuffix(request.filter));
    if (request.start.isEmpty()) {
        dialog->setDirectory(QDir::current());
    } else {
        // A start that is not an existing folder is taken as a file path, whether or not the file
        // exists: "decks/new.lkp" opens "decks" with "new.lkp" filled in.
        const QFileInfo start(request.start);
        if (start.isDir()) {
            dialog->setDirectory(start.absoluteFilePath());
        } else {
            dialog->setDirectory(start.absolutePath());
            dialog->selectFile(start.fileName());
        }
    }
    return dialog;
}

QtRuntime::QtRuntime()
    : m_context(std::make_unique<QObject>())
    , m_exit([](int status) {
        // _Exit runs no destructors or atexit handlers and need not flush stdio, so the open C
        // streams are flushed first.
        std::fflush(nullptr);
        std::_Exit(status);
    })
{
}

QtRuntime::~QtRuntime()
{
    // These timers have no parent, so they are freed here. Stopped ones have already left the map
    // and are not deleted twice.
    for (auto& [id, timer] : m_timers)
        delete timer;
}

void QtRuntime::setDialogParent(QWidget* parent)
{
    m_parent = parent;
}

void QtRuntime::setExitFunction(std::function<void(int)> exit)
{
    m_exit = std::move(exit);
}

QWidget* QtRuntime::dialogParent() const
{
    // A parent that was set wins over the active window. The result may be null, which gives a
    // dialog without a parent.
    if (m_parent)
        return m_parent;
    return haveWidgets() ? QApplication::activeWindow() : nullptr;
}

Button QtRuntime::showMessage(const MessageRequest& request)
{
    if (!haveWidgets()) {
        // No window system: say it where the user can see it, take the default.
        std::fprintf(stderr, "%s: %s\n", qPrintable(request.caption), qPrintable(request.text));
        return request.effectiveDefault();
    }
    const auto box = makeMessageBox(request, dialogParent());
    box->exec();
    return answerOf(*box, request);
}

std::optional<QString> QtRuntime::showFileDialog(const FileRequest& request)
{
    if (!haveWidgets())
        return std::nullopt;
    const auto dialog = makeFileDialog(request, dialogParent());
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    const QFileInfo chosen(dialog->selectedFiles().constFirst());
    // This changes the folder of the whole process: relative paths resolve there from now on, and
    // the next dialog without a start opens there.
    QDir::setCurrent(chosen.absolutePath());
    return chosen.absoluteFilePath();
}

void QtRuntime::endProgram(const QString&)
{
    // The default function does not return, but one given to setExitFunction may, and control then
    // goes back to the caller.
    m_exit(kHaltStatus);
}

// `work` runs on a new thread and `foreground` on the calling one. The call returns only when both
// are done, and the wait must come before `worker` is destroyed, because destroying a running
// QThread aborts the program.
void QtRuntime::runBeside(const std::function<void()>& work, const std::function<void()>& foreground)
{
    std::unique_ptr<QThread> worker(QThread::create(work));
    worker->start();
    foreground();
    worker->wait(); // the window has closed: what is left of the work is waited for
}

void QtRuntime::beep()
{
    QApplication::beep();
}

void QtRuntime::exclamationSound()
{
    // The desktop has no exclamation sound of its own: the beep stands in.
    QApplication::beep();
}

bool QtRuntime::openUrl(const QString& address)
{
    // Only web pages: a file, a mail address or a program's own scheme is never handed on.
    if (!isWebAddress(address))
        return false;
    // Strict mode makes a malformed address an invalid URL instead of letting Qt repair it into
    // something else.
    return QDesktopServices::openUrl(QUrl(address.trimmed(), QUrl::StrictMode));
}

bool QtRuntime::runDetached(const QString& program, const QStringList& arguments)
{
    // The arguments go over as a list, with no shell to split or expand them. True means the
    // program started, not that it succeeded.
    return QProcess::startDetached(program, arguments);
}

void QtRuntime::postEvent(std::function<void()> event)
{
    // Queued even when posted from the same thread, so the event runs from the event loop after
    // the caller has returned. Events still waiting when m_context is destroyed are dropped.
    QMetaObject::invokeMethod(
        m_context.get(), [event = std::move(event)] { event(); }, Qt::QueuedConnection);
}

int QtRuntime::startTimer(int hundredths, std::function<void()> onTimeout)
{
    const int id = m_nextTimerId++;
    auto* timer = new QTimer;
    // Hundredths become milliseconds, so 50 gives 500. A negative value acts as 0, which fires on
    // every pass of the event loop. The timer repeats until stopTimer.
    timer->setInterval(qMax(0, hundredths) * 10);
    QObject::connect(timer, &QTimer::timeout, timer, [onTimeout = std::move(onTimeout)] { onTimeout(); });
    m_timers.emplace(id, timer);
    timer->start();
    return id;
}

void QtRuntime::stopTimer(int timerId)
{
    const auto it = m_timers.find(timerId);
    if (it == m_timers.end())
        return;
    // Stopped at once because deleteLater acts only back in the event loop. Erasing the entry
    // keeps the destructor from deleting it again and makes a second stop of the same id do
    // nothing.
    it->second->stop();
    it->second->deleteLater(); // it may be stopping from its own timeout
    m_timers.erase(it);
}

qreal QtRuntime::textWidth(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

} // namespace lark
