#pragma once
// The prompt "Find Matching Entries" as Qt draws it, 214 by 48 dialog units:
// "&Find what:" with its entry (twenty characters wide, thirty held, counted in
// characters), the box "&Ignore Upper/Lower Case" under it, and "&OK" and
// "&Cancel" on the right. OK is the default button; Escape and closing the
// window cancel.
//
// main.cpp, once at start-up, after the runtime is installed:
//     lark::registerFindWindow(runtime);

#include "mainwindow/findprompt.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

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

// Registers the prompt's procedure: the dialog runs modally and answers
// Completed for OK, Cancelled for Cancel or closing the window.
void registerFindWindow(Runtime& runtime);

} // namespace lark
