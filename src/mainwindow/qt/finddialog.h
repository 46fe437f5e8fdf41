#pragma once
// The prompt "Find Matching Entries" as Qt draws it, 214 by 48 dialog units:
// "&Find what:" with its entry (twenty characters wide, thirty held, counted in
// characters), the box "&Ignore Upper/Lower Case" under it, and "&OK" and
// "&Cancel" on the right. OK is the default button; Escape and closing the
// window cancel.
//
// main.cpp, once at start-up, after the runtime is installed:
//     lark::registerFindWindow(runtime);

#include "mainwindow/find.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace lark {

class Runtime;

class FindDialog : public QDialog
{
    Q_OBJECT
public:
    // Typing beyond thirty characters beeps through `runtime`, which must outlive the dialog.
    FindDialog(Runtime& runtime, FindPrompt& model, QWidget* parent = nullptr);

    QLineEdit* entry() const { return m_entry; }
    QCheckBox* ignoreCaseBox() const { return m_ignoreCase; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    FindPrompt& m_model;
    QLineEdit* m_entry = nullptr;
    QCheckBox* m_ignoreCase = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The find's progress window: what is looked for, a bar, the count of cards found and
// "Cancel". While it is shown it runs the search's parts one after another
// from its own event loop (a 0 ms timer), so Cancel is seen between two parts;
// it closes with Accepted once the search has ended, Rejected for Cancel,
// Escape or the window's close button.
class FindProgressDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FindProgressDialog(FindProgress& model, QWidget* parent = nullptr);

    QLabel* lookingFor() const { return m_text; }
    QProgressBar* bar() const { return m_bar; }
    QLabel* count() const { return m_count; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void tick();
    void refresh();

    FindProgress& m_model;
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer* m_timer = nullptr;
};

// Registers the procedures of the prompt (the dialog runs modally and answers
// Completed for OK, Cancelled for Cancel or closing the window) and of the
// find's progress window (Completed once the search has ended, Cancelled for Cancel).
void registerFindWindow(Runtime& runtime);

} // namespace lark
