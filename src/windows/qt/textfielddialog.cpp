/*
 * Edits one text field of a card record in place, with no copy to apply or drop at the end. The
 * constructor builds the heading and the box from the record, and store() then writes the box's
 * text back through the reference the window keeps. The record must therefore outlive the window.
 */
#include "windows/qt/textfielddialog.h"

#include "runtime/qt/dialogunits.h"
#include "runtime/qt/pictures.h"
#include "runtime/qt/windowparts.h"
#include "runtime/texts.h"
#include "windows/qt/limitedtextedit.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace lark {

TextFieldDialog::TextFieldDialog(const TextFieldWindow& window, CardRecord& record, QWidget* parent)
    : QDialog(parent)
    , m_record(record)
    , m_field(field(window.fieldNumber))
{
    const DialogUnits du;
    setWindowTitle(window.title);
    setAccessibleName(window.title);
    setWindowIcon(programIcon());
    setFixedSize(du.size(230, 147));

    m_heading = new QLabel(editorHeading(record), this);
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setFont(windowFont(10, true));
    setTextColour(m_heading, kNavyText);
    m_heading->setAccessibleName(m_heading->text());
    m_heading->setGeometry(QRect(du.point(10, 5), QSize(du.x(210), du.y(14))));

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    du.place(panel, 5, 20, 220, 105);

    m_text = new LimitedTextEdit(window.limit(), this);
    m_text->setFont(windowFont(8, true));
    m_text->setAccessibleName(window.title);
    m_text->setText(editorText(textOf(record, m_field)));
    // What the collector types goes after what the card holds.
    m_text->moveCursor(QTextCursor::End);
    du.place(m_text, 10, 25, 210, 95);
    // Connected only after setText(), so filling the box does not run store(), which would put the
    // untouched text through fieldText() and write it over what the record holds.
    connect(m_text, &QPlainTextEdit::textChanged, this, &TextFieldDialog::store);

    m_ok = addButton(this, du, WindowsText::tr("OK"), QRect(100, 129, 30, 14));
    // Return in the text box is a line break; on OK, once Tab took the focus there, it closes.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    m_text->setFocus();
}

void TextFieldDialog::store()
{
    // Rewrites the whole field on each change; fieldText() is given the field's width.
    setText(m_record, m_field, fieldText(m_text->text(), m_field.width));
}

} // namespace lark
