#include "reports/painter.h"

#include "reports/fonts.h"

#include <QFontMetricsF>
#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <utility>
#include <vector>

namespace lark::report {

namespace {
    // The fonts of one painting, resolved once each.
    class Fonts
    {
    public:
        struct Entry
        {
            FontSpec spec;
            QFont font;
            QFontMetricsF metrics;
        };
        const Entry& of(const FontSpec& spec)
        {
            for (const Entry& e : m_entries) {
                if (e.spec == spec)
                    return e;
            }
            QFont font = reportFont(spec);
            m_entries.push_back({ spec, font, QFontMetricsF(font) });
            return m_entries.back();
        }

    private:
        std::vector<Entry> m_entries;
    };

    // Whether a text holds letters beyond the Latin ones, which may come from a
    // fallback font taller than the family's own (or be an emoji).
    bool beyondLatin(const QString& text)
    {
        for (const QChar c : text) {
            if (c.unicode() >= 0x0370)
                return true;
        }
        return false;
    }

    void drawText(QPainter& painter, Fonts& fonts, const TextItem& item)
    {
        if (item.text.isEmpty() || item.box.isEmpty())
            return;
        const Fonts::Entry& font = fonts.of(item.font);
        painter.setFont(font.font);
        painter.setPen(item.font.color);
        const QRectF box(item.box);
        if (item.wrap) {
            int flags = Qt::AlignTop | Qt::TextWordWrap;
            flags |= item.align == Align::Right ? Qt::AlignRight
                : item.align == Align::Center   ? Qt::AlignHCenter
                                                : Qt::AlignLeft;
            painter.save();
            painter.setClipRect(box, Qt::IntersectClip);
            painter.drawText(box, flags, item.text);
            painter.restore();
            return;
        }
        // Measured as it is drawn: a tab would measure narrow and draw wide.
        const QString line = printableLine(item.text);
        const qreal width = font.metrics.horizontalAdvance(line);
        qreal x = box.left();
        if (item.align == Align::Right)
            x = box.right() - width;
        else if (item.align == Align::Center)
            x = box.left() + (box.width() - width) / 2;
        const QPointF baseline(x, box.top() + font.metrics.ascent());
        // Nothing of a text lands outside its box, on the next item or the next
        // label: a text wider or taller than its box, or with letters a fallback
        // font draws (taller than the family's own, an emoji), is cut at it. The
        // others are drawn unclipped, which keeps a long report's PDF small.
        const bool mayOverflow = width > box.width()
            || font.metrics.ascent() + font.metrics.descent() > box.height() || beyondLatin(line);
        if (!mayOverflow) {
            painter.drawText(baseline, line);
            return;
        }
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
        painter.drawText(baseline, line);
        painter.restore();
    }

    void drawLine(QPainter& painter, const LineItem& item)
    {
        if (item.width <= 0)
            return;
        painter.setPen(QPen(item.color, item.width, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(item.from), QPointF(item.to));
    }

    void drawBox(QPainter& painter, const BoxItem& item)
    {
        if (item.rect.isEmpty())
            return;
        const QRectF outer(item.rect);
        if (item.fill) {
            painter.fillRect(outer, *item.fill);
        }
        if (item.penWidth > 0) {
            // The frame lies inside the box: the pen is centred on a rectangle
            // inset by half its width.
            const qreal half = item.penWidth / 2.0;
            painter.setPen(QPen(item.color, item.penWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(outer.adjusted(half, half, -half, -half));
        }
    }

    // Passes the bytes on to the device it stands for and remembers the first
    // refusal; the PDF writer itself never says when a write failed. It also
    // takes the writer's close, which a save file must not get.
    class CheckedDevice final : public QIODevice
    {
    public:
        explicit CheckedDevice(QIODevice& target)
            : m_target(target)
        {
        }
        bool failed() const { return m_failed; }
        QString error() const { return m_error; }

    protected:
        qint64 readData(char*, qint64) override { return -1; }
        qint64 writeData(const char* data, qint64 length) override
        {
            if (m_failed)
                return -1;
            const qint64 written = m_target.write(data, length);
            if (written != length) {
                m_failed = true;
                m_error = m_target.errorString();
                return -1;
            }
            return written;
        }

    private:
        QIODevice& m_target;
        bool m_failed = false;
        QString m_error;
    };

    void setError(QString* error, const QString& text)
    {
        if (error)
            *error = text;
    }
} // namespace

void paintPage(QPainter& painter, const Page& page, const QRectF& target)
{
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    painter.translate(target.topLeft());
    painter.scale(target.width() / kPageWidth, target.height() / kPageHeight);
    Fonts fonts;
    for (const DrawItem& item : page.items) {
        if (const auto* text = std::get_if<TextItem>(&item))
            drawText(painter, fonts, *text);
        else if (const auto* line = std::get_if<LineItem>(&item))
            drawLine(painter, *line);
        else if (const auto* boxItem = std::get_if<BoxItem>(&item))
            drawBox(painter, *boxItem);
    }
    painter.restore();
}

bool paintPages(QPagedPaintDevice& device, const Pages& pages)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
        QMarginsF(0, 0, 0, 0), QPageLayout::Inch, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const QRectF sheet(0, 0, 8.5 * device.logicalDpiX(), 11.0 * device.logicalDpiY());
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        paintPage(painter, pages[i], sheet);
    }
    return painter.end();
}

bool writePdf(QIODevice& device, const Pages& pages, QString* error)
{
    if (pages.empty()) {
        setError(error, QStringLiteral("There is no page to write."));
        return false;
    }
    if (!device.isOpen() && !device.open(QIODevice::WriteOnly)) {
        setError(error, device.errorString());
        return false;
    }
    if (!device.isWritable()) {
        setError(error, QStringLiteral("The file is not open for writing."));
        return false;
    }
    CheckedDevice checked(device);
    checked.open(QIODevice::WriteOnly);
    bool painted = false;
    {
        QPdfWriter writer(&checked);
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("Larkspur"));
        painted = paintPages(writer, pages);
    }
    if (checked.failed()) {
        setError(error,
            checked.error().isEmpty() ? QStringLiteral("The file could not be written.") : checked.error());
        return false;
    }
    if (!painted) {
        setError(error, QStringLiteral("The pages could not be drawn."));
        return false;
    }
    return true;
}

bool writePdf(const QString& path, const Pages& pages, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, file.errorString());
        return false;
    }
    if (!writePdf(file, pages, error)) {
        file.cancelWriting();
        return false;
    }
    // The last bytes go out first: commit() would still put a file whose final
    // write fell short (a full disk, a file-size limit) in place.
    if (!file.flush()) {
        setError(error, file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

} // namespace lark::report
