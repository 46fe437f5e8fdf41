/*
 * Builds a notice of fixed size from a layout in dialog units: an optional bold heading, lines of
 * text and one default button whose click accepts the dialog.
 */
#include "windows/qt/noticedialog.h"

#include "runtime/qt/dialogunits.h"
#include "runtime/qt/pictures.h"
#include "runtime/qt/windowparts.h"

#include <QLabel>
#include <QPushButton>

namespace lark {

NoticeDialog::NoticeDialog(const NoticeLayout& layout, QWidget* parent)
    : QDialog(parent)
{
    const DialogUnits du;
    setWindowTitle(layout.title);
    setAccessibleName(layout.title);
    setWindowIcon(programIcon());
    setFixedSize(du.size(layout.width, layout.height));

    if (layout.heading) {
        QLabel* heading = addText(this, du, layout.heading->text, layout.heading->x, layout.heading->y);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        // Bold glyphs run wider than regular ones, so the label is measured again; otherwise the
        // end of the heading could be cut off.
        heading->adjustSize();
    }
    for (const NoticeText& line : layout.lines)
        addText(this, du, line.text, line.x, line.y);

    m_button = addButton(this, du, layout.buttonText, layout.button);
    m_button->setDefault(true);
    connect(m_button, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace lark
