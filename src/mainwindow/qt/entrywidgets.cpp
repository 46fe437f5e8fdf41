/*
 * Adapts three Qt classes by overriding a few of their hooks: one trims text to a width and calls
 * back on overflow, one shifts list lines right, and one paints and hit-tests a radio button as a
 * small face.
 */
#include "mainwindow/qt/entrywidgets.h"

#include "runtime/formats.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace lark {

WidthValidator::WidthValidator(int width, std::function<void()> onOverflow, QObject* parent)
    : QValidator(parent)
    , m_width(width)
    , m_onOverflow(std::move(onOverflow))
{
}

QValidator::State WidthValidator::validate(QString& input, int& pos) const
{
    // The line edit takes over the changed text and cursor: with a width of 10, pasting 12 plain
    // letters into an empty entry keeps the first 10 and puts the cursor after them.
    if (codePointCount(input) > m_width) {
        input = cutToWidth(input, m_width);
        pos = qMin(pos, int(input.size()));
        if (m_onOverflow)
            m_onOverflow();
    }
    // Not Invalid even after a cut, since the line edit would then drop the whole edit.
    return Acceptable;
}

IndentDelegate::IndentDelegate(int indent, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_indent(indent)
{
}

void IndentDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem indented = option;
    indented.rect.adjust(m_indent, 0, 0, 0);
    QStyledItemDelegate::paint(painter, indented, index);
}

IconRadio::IconRadio(const QIcon& icon, QWidget* parent)
    : QRadioButton(parent)
{
    setIcon(icon);
}

QSize IconRadio::sizeHint() const
{
    return iconSize() + QSize(6, 6);
}

// The whole face takes the click; the base class tests only where its style would put an indicator
// and label.
bool IconRadio::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void IconRadio::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton face;
    face.initFrom(this);
    face.features = QStyleOptionButton::None;
    face.state |= isChecked() || isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    if (isChecked())
        face.state |= QStyle::State_On;
    p.drawPrimitive(QStyle::PE_PanelButtonBevel, face);
    // The icon gets 2 pixels of margin, so the one-pixel shift of a checked button stays inside
    // the face.
    const int side = qMin(width(), height()) - 4;
    const QRect iconRect(QPoint((width() - side) / 2, (height() - side) / 2), QSize(side, side));
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    icon().paint(&p, iconRect.translated(isChecked() ? 1 : 0, isChecked() ? 1 : 0), Qt::AlignCenter, mode);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(1, 1, -1, -1);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

} // namespace lark
