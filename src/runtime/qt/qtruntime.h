#pragma once
// The runtime users run: Qt message boxes and file dialogs, the desktop's
// browser, detached processes and the Qt event loop.
//
// main.cpp, once the QApplication exists:
//     lark::QtRuntime runtime;
//     lark::ScopedRuntime installed(runtime);
//     lark::registerStandardWindows(runtime);   // windows/qt/registerwindows.h
//     ... the main window ...

#include "runtime/runtime.h"

#include <QPointer>
#include <map>
#include <memory>

class QFileDialog;
class QMessageBox;
class QObject;
class QTimer;
class QWidget;

namespace lark {

class QtRuntime final : public Runtime
{
public:
    QtRuntime();
    ~QtRuntime() override;

    // The window boxes and dialogs belong to; by default the active window.
    void setDialogParent(QWidget* parent);
    // How a halt ends the process, for tests; by default std::_Exit.
    void setExitFunction(std::function<void(int status)> exit);
    static constexpr int kHaltStatus = 1;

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
    void runBeside(const std::function<void()>& work, const std::function<void()>& foreground) override;

private:
    QWidget* dialogParent() const;

    std::unique_ptr<QObject> m_context; // owns the queued calls of postEvent
    std::map<int, QTimer*> m_timers;
    int m_nextTimerId = 1;
    QPointer<QWidget> m_parent;
    std::function<void(int)> m_exit;
};

// The box QtRuntime shows for a request, not yet run: the caption, the text with
// its bars as line breaks (plain text, never markup), the icon, the buttons in
// order with the default one set, every button named for accessibility.
std::unique_ptr<QMessageBox> makeMessageBox(const MessageRequest& request, QWidget* parent = nullptr);
// The button a finished box answers: the one clicked, else Cancel when shown,
// else the default.
Button answerOf(const QMessageBox& box, const MessageRequest& request);

// The dialog QtRuntime shows for a request, not yet run: title, Qt name filters,
// open (an existing file) or save (asks before replacing, adds the filter's
// extension to a bare name), starting on `start` or the working folder.
std::unique_ptr<QFileDialog> makeFileDialog(const FileRequest& request, QWidget* parent = nullptr);

// "&OK" -> "OK", "Fish && Chips" -> "Fish & Chips": a caption as a screen reader says it.
QString withoutMnemonic(const QString& caption);

} // namespace lark
