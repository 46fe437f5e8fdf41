#pragma once
// The notes and statistics windows as Qt draws them: 230 by 147 dialog units,
// the card's list text at the top in bold navy, the framed text box bound to
// the field, "OK". What the text box holds is written to the record as it
// changes, so the record holds it however the window is closed ("OK", Escape or
// the title bar's close button alike: there is no cancel). A text the user
// leaves alone is left as the record holds it.

#include "windows/editors.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace lark {

class LimitedTextEdit;

class TextFieldDialog : public QDialog
{
    Q_OBJECT
public:
    TextFieldDialog(const TextFieldWindow& window, CardRecord& record, QWidget* parent = nullptr);

    QLabel* heading() const { return m_heading; }
    LimitedTextEdit* textBox() const { return m_text; }
    QPushButton* okButton() const { return m_ok; }

private:
    void store();

    CardRecord& m_record;
    const FieldDef& m_field;
    QLabel* m_heading = nullptr;
    LimitedTextEdit* m_text = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace lark
