#pragma once
// The label editor "Set Field Names" as Qt draws it, 350 by 224 dialog units:
// the heading, two column pairs "Default Name" / "Custom Name" (slots 1 to 9 on
// the left, 10 to 18 on the right, rows 16 units apart), and "Cancel",
// "Reset to Defaults" and "OK" along the bottom. The entries edit the live
// captions through the model as they are typed; input that does not fit a
// slot (its width in characters) is refused with a beep and the field selected.
//
// main.cpp, once at start-up, after the runtime is installed:
//     lark::registerCaptionWindows(runtime);

#include "mainwindow/captions.h"

#include <QDialog>

#include <array>

class QLineEdit;
class QPushButton;

namespace lark {

class Runtime;

class CustomNamesDialog : public QDialog
{
    Q_OBJECT
public:
    // Beeps go through `runtime`, which must outlive the dialog.
    CustomNamesDialog(Runtime& runtime, CustomNames& model, QWidget* parent = nullptr);

    QLineEdit* entry(int slot) const { return m_entries[size_t(slot - 1)]; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* resetButton() const { return m_reset; }
    QPushButton* okButton() const { return m_ok; }

private:
    void refuse(int slot);
    void showCaptions();

    Runtime& m_runtime;
    CustomNames& m_model;
    std::array<QLineEdit*, kLabelSlotCount> m_entries {};
    QPushButton* m_cancel = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_ok = nullptr;
};

// Registers the label editor's procedure: it runs the dialog modally and answers
// Completed for OK, Cancelled for Cancel or closing the window.
void registerCaptionWindows(Runtime& runtime);

} // namespace lark
