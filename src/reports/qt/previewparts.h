#pragma once
// The pieces of the preview window: its pictures (drawn here), a spin box that
// pulls a typed value into its range, a thumbnail slot and the zoom image. Pages
// are painted only when a piece is shown, so the number of pages costs nothing.

#include "reports/page.h"

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QScrollArea>
#include <QSpinBox>
#include <QWidget>
#include <functional>

namespace lark::report {

QIcon printerIcon();
QIcon crossIcon();
QIcon magnifierIcon();
// A magnifying glass with a plus sign: the pointer over thumbnails and the zoom image.
QCursor magnifierCursor();

// A spin box of at most `digits` digits: a value typed above the range becomes
// its maximum, one below it its minimum (when Enter is pressed or the focus
// leaves). Arrows and typing only report a value once it is complete.
class PreviewSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    PreviewSpinBox(int digits, QWidget* parent = nullptr);

    void setDigits(int digits); // how many digits can be typed

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
};

// One thumbnail: a white box with a black frame and its page scaled into it.
class PageSlot : public QWidget
{
    Q_OBJECT
public:
    PageSlot(int number, std::function<void(int number)> clicked, QWidget* parent = nullptr);

    int number() const { return m_number; }
    void setPage(const Page* page); // null: nothing to show
    const Page* page() const { return m_page; }
    int paintCount() const { return m_paints; } // how often a page was drawn into the slot

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_number;
    std::function<void(int)> m_clicked;
    const Page* m_page = nullptr;
    QPixmap m_cache; // the page as last drawn, at this size
    const Page* m_cachedPage = nullptr;
    int m_paints = 0;
};

// The zoom image: one page at a scale, scrollable, white around it; a left click
// anywhere on it reports back.
class ZoomView : public QScrollArea
{
    Q_OBJECT
public:
    explicit ZoomView(std::function<void()> clicked, QWidget* parent = nullptr);

    // Shows `page` at `size` pixels; the horizontal scroll bar only when asked.
    void showPage(const Page* page, QSize size, bool horizontalScrollBar);
    const Page* page() const;
    QSize pageSize() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    class PageView;
    PageView* m_view;
    std::function<void()> m_clicked;
};

} // namespace lark::report
