#pragma once
// Pieces of the main window: a validator that holds a text to its picture's
// width in characters (code points, not UTF-16 units; also for pasted and
// input-method text), the list's indent, and the letter radios drawn as icons.

#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QValidator>

#include <functional>

namespace lark {

// Cuts what goes beyond `width` characters and reports it, so the window can beep.
class WidthValidator final : public QValidator
{
    Q_OBJECT
public:
    WidthValidator(int width, std::function<void()> onOverflow, QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;

private:
    int m_width;
    std::function<void()> m_onOverflow;
};

// Draws each line of a list `indent` pixels in from the left.
class IndentDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    IndentDelegate(int indent, QObject* parent = nullptr);
    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_indent;
};

// A radio button shown as its icon on a small button face, pressed in while
// it is checked. Screen readers see a radio button.
class IconRadio final : public QRadioButton
{
    Q_OBJECT
public:
    explicit IconRadio(const QIcon& icon, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

} // namespace lark
