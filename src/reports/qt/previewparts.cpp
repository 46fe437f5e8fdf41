/*
 * Draws the preview's icons and pointer with QPainter and implements the widgets that show and
 * pick pages. The thumbnail slot and the zoom image both borrow a Page pointer, paint it through
 * paintPage and pass left clicks to a callback given at construction. A page must therefore stay
 * alive until its widget has been given another page or null. The slot keeps its drawing in a
 * pixmap and reuses it, while the zoom image draws anew at each paint event. The spin box works in
 * two steps: validate lets a number outside the range stand while it is typed, and fixup then
 * clamps it.
 */
#include "reports/qt/previewparts.h"

#include "reports/painter.h"
#include "reports/preview.h"
#include "runtime/texts.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace lark::report {

// ---- Pictures ----------------------------------------------------------------

namespace {
    QPixmap canvas(int size)
    {
        QPixmap pixmap(size, size);
        // A new QPixmap holds undefined pixels, so it must be filled before anything is drawn on
        // it.
        pixmap.fill(Qt::transparent);
        return pixmap;
    }

    // Drawn on a 16-unit grid, scaled to `size`.
    template <class Draw> QPixmap drawn(int size, Draw draw)
    {
        QPixmap pixmap = canvas(size);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Pen widths scale with the shapes: at size 24 the factor is 1.5, so a 0.8 pen draws 1.2
        // pixels wide.
        p.scale(size / 16.0, size / 16.0);
        draw(p);
        return pixmap;
    }

    template <class Draw> QIcon iconOf(Draw draw)
    {
        QIcon icon;
        // Each size is drawn from the shapes, so an icon at one of these sizes needs no bitmap
        // scaling.
        for (int size : { 16, 24, 32, 48 })
            icon.addPixmap(drawn(size, draw));
        return icon;
    }

    // Order matters: the body covers the lower edge of the first sheet (y 6 to 6.5), and the
    // second sheet covers the body from y 10 down.
    void drawPrinter(QPainter& p)
    {
        p.setPen(QPen(Qt::black, 0.8));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 1.5, 8, 5)); // the sheet going in
        p.setBrush(QColor(170, 170, 170));
        p.drawRoundedRect(QRectF(1.5, 6, 13, 6), 1, 1); // the body
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 10, 8, 4.5)); // the sheet coming out
        p.setPen(QPen(Qt::black, 0.6));
        p.drawLine(QPointF(5.5, 12), QPointF(10.5, 12));
        p.setBrush(QColor(0, 160, 0));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(12.5, 8), 0.8, 0.8);
    }

    void drawCross(QPainter& p)
    {
        p.setPen(QPen(QColor(200, 0, 0), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    }

    void drawMagnifier(QPainter& p, bool plus)
    {
        // The handle comes before the lens, which hides its inner end: (10, 10) lies about 4.95
        // units from the lens centre, just inside the radius of 5.
        p.setPen(QPen(QColor(110, 70, 30), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5)); // the handle
        p.setPen(QPen(Qt::black, 1.2));
        p.setBrush(QColor(210, 235, 255));
        p.drawEllipse(QPointF(6.5, 6.5), 5, 5); // the lens
        if (plus) {
            p.setPen(QPen(Qt::black, 1.2));
            p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
            p.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
        }
    }
} // namespace

QIcon printerIcon()
{
    return iconOf(drawPrinter);
}

QIcon crossIcon()
{
    return iconOf(drawCross);
}

QIcon magnifierIcon()
{
    return iconOf([](QPainter& p) { drawMagnifier(p, false); });
}

QCursor magnifierCursor()
{
    // At 32 pixels a grid unit is 2 pixels, so the centre at 6.5 gives the hot spot 13. A change
    // of size must change both.
    const QPixmap pixmap = drawn(32, [](QPainter& p) { drawMagnifier(p, true); });
    return QCursor(pixmap, 13, 13); // the lens's centre
}

// ---- The spin box --------------------------------------------------------------

PreviewSpinBox::PreviewSpinBox(int digits, QWidget* parent)
    : QSpinBox(parent)
{
    lineEdit()->setMaxLength(digits);
    setKeyboardTracking(false);
    // Text that cannot become a number (an empty box) goes back to the value before.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

void PreviewSpinBox::setDigits(int digits)
{
    lineEdit()->setMaxLength(digits);
}

QValidator::State PreviewSpinBox::validate(QString& text, int& pos) const
{
    // QSpinBox calls a number above the maximum Invalid, which would refuse the keystroke. With a
    // range of 1 to 12, "45" becomes Intermediate here and stays in the box until fixup makes it
    // 12. Text that toInt cannot read, including a number too large for an int, is still refused.
    const QValidator::State state = QSpinBox::validate(text, pos);
    if (state != QValidator::Invalid)
        return state;
    // Digits outside the range are taken for now and pulled into it when done.
    bool number = false;
    text.trimmed().toInt(&number);
    return number ? QValidator::Intermediate : QValidator::Invalid;
}

// Called when unacceptable text has to be settled. Text that is no number is left unchanged, which
// lets the correction mode bring back the previous value.
void PreviewSpinBox::fixup(QString& text) const
{
    bool number = false;
    const int value = text.trimmed().toInt(&number);
    if (number)
        text = QString::number(clampToRange(value, minimum(), maximum()));
}

// ---- A thumbnail slot ----------------------------------------------------------

PageSlot::PageSlot(int number, std::function<void(int)> clicked, QWidget* parent)
    : QWidget(parent)
    , m_number(number)
    , m_clicked(std::move(clicked))
{
    setCursor(magnifierCursor());
    // Tells Qt not to erase the background first, so paintEvent has to cover the whole rectangle,
    // even without a page.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(ReportsText::tr("Thumbnail %1").arg(number));
}

void PageSlot::setPage(const Page* page)
{
    // The same pointer is taken to mean the same content, so the cached drawing stays in use.
    if (page == m_page)
        return;
    m_page = page;
    m_cachedPage = nullptr; // a page unpacked anew may sit where the old one was
    update();
}

void PageSlot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_page) {
        const qreal ratio = devicePixelRatioF();
        // The cache is sized in device pixels to stay sharp on scaled screens: a 100 by 130 slot
        // at ratio 1.5 gets 150 by 195. A change of ratio thus also renews it.
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        if (m_cachedPage != m_page || m_cache.size() != pixels) {
            m_cache = QPixmap(pixels);
            // Set before the painter opens, so that paintPage works in the slot's logical
            // coordinates.
            m_cache.setDevicePixelRatio(ratio);
            m_cache.fill(Qt::white);
            QPainter page(&m_cache);
            page.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            paintPage(page, *m_page, QRectF(QPointF(0, 0), QSizeF(size())));
            m_cachedPage = m_page;
            ++m_paints;
        }
        painter.drawPixmap(0, 0, m_cache);
    }
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    // An outline is drawn one pixel past the rectangle's width and height, so a slot 100 wide
    // needs 99 to keep its right edge visible. The frame comes last, over the page, and also
    // surrounds an empty slot.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PageSlot::mousePressEvent(QMouseEvent* event)
{
    // The number stays the one given at construction whatever page is shown, and an empty slot
    // reports it too.
    if (event->button() == Qt::LeftButton && m_clicked) {
        event->accept();
        m_clicked(m_number);
        return;
    }
    QWidget::mousePressEvent(event);
}

// ---- The zoom image ------------------------------------------------------------

class ZoomView::PageView : public QWidget
{
public:
    explicit PageView(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // Borrowed, and null leaves plain white. Setting it repaints nothing by itself; showPage calls
    // update.
    const Page* page = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (page) {
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            // The page is scaled to the full widget, but Qt clips painting to the exposed part, so
            // no pixmap of the whole zoomed page is needed.
            paintPage(painter, *page, QRectF(rect()));
        }
    }
};

ZoomView::ZoomView(std::function<void()> clicked, QWidget* parent)
    : QScrollArea(parent)
    , m_view(new PageView(this))
    , m_clicked(std::move(clicked))
{
    setFrameShape(QFrame::NoFrame);
    setBackgroundRole(QPalette::Base);
    QPalette white = palette();
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The view keeps the size showPage gives it instead of being stretched to the viewport.
    setWidgetResizable(false);
    setWidget(m_view);
    viewport()->setCursor(magnifierCursor());
    setAccessibleName(ReportsText::tr("Zoomed page"));
}

void ZoomView::showPage(const Page* page, QSize size, bool horizontalScrollBar)
{
    setHorizontalScrollBarPolicy(horizontalScrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Always redrawn: a page unpacked anew may sit where the last one was.
    m_view->page = page;
    m_view->update();
    if (m_view->size() != size)
        m_view->resize(size);
}

const Page* ZoomView::page() const
{
    return m_view->page;
}

QSize ZoomView::pageSize() const
{
    return m_view->size();
}

// Clicks on the page arrive here too: PageView does not handle them, so they pass up to the
// viewport, whose mouse events the scroll area receives.
void ZoomView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_clicked) {
        event->accept();
        m_clicked();
        return;
    }
    QScrollArea::mousePressEvent(event);
}

} // namespace lark::report
