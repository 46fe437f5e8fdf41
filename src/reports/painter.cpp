#include "reports/painter.h"

#include "reports/fonts.h"
#include "runtime/errorstate.h"
#include "runtime/filelock.h"
#include "runtime/texts.h"
#include "runtime/wholefile.h"

#include <QFontMetricsF>
#include <QHash>
#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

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
            QHash<QString, qreal> widths; // of the lines measured: a report repeats many
            std::vector<qreal> advances; // of the letters below U+0370, each its own; -1 until looked up

            // The most a line of letters below U+0370 can take: the sum of their
            // own advances, with a tenth more for kerning (which in practice only
            // takes room away); -1 for a line with other letters.
            qreal widthBound(const QString& line)
            {
                if (advances.empty())
                    advances.assign(0x370, -1);
                qreal sum = 0;
                for (const QChar c : line) {
                    if (c.unicode() >= 0x370)
                        return -1;
                    qreal& advance = advances[c.unicode()];
                    if (advance < 0)
                        advance = metrics.horizontalAdvance(c);
                    sum += advance;
                }
                return sum * 1.1;
            }

            qreal width(const QString& line)
            {
                if (const auto known = widths.constFind(line); known != widths.constEnd())
                    return *known;
                if (widths.size() >= 4096) // a long run's unique names do not pile up
                    widths.clear();
                const qreal measured = metrics.horizontalAdvance(line);
                widths.insert(line, measured);
                return measured;
            }
        };
        Entry& of(const FontSpec& spec)
        {
            // Lines of one font follow one another: the last one first.
            if (m_last < m_entries.size() && same(m_entries[m_last].spec, spec))
                return m_entries[m_last];
            for (size_t i = 0; i < m_entries.size(); ++i) {
                if (same(m_entries[i].spec, spec)) {
                    m_last = i;
                    return m_entries[i];
                }
            }
            QFont font = reportFont(spec);
            m_entries.push_back({ spec, font, QFontMetricsF(font), {}, {} });
            m_last = m_entries.size() - 1;
            return m_entries.back();
        }

    private:
        // FontSpec's equality, the numbers compared before the family's name.
        static bool same(const FontSpec& a, const FontSpec& b)
        {
            return a.pointSize == b.pointSize && a.bold == b.bold && a.italic == b.italic
                && a.underline == b.underline && a.weight == b.weight && a.color == b.color
                && a.family == b.family;
        }

        std::vector<Entry> m_entries;
        size_t m_last = 0;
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
        Fonts::Entry& font = fonts.of(item.font);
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
        // Nothing of a text lands outside its box, on the next item or the next
        // label: a text wider or taller than its box, or with letters a fallback
        // font draws (taller than the family's own, an emoji), is cut at it. The
        // others are drawn unclipped, which keeps a long report's PDF small.
        const bool tall = font.metrics.ascent() + font.metrics.descent() > box.height();
        const bool foreign = beyondLatin(line);
        qreal x = box.left();
        bool wide = false;
        if (item.align == Align::Left) {
            // Only whether it fits counts; a line well inside its box by its
            // letters' advances is not shaped twice.
            if (!tall && !foreign) {
                const qreal bound = font.widthBound(line);
                wide = (bound < 0 || bound > box.width()) && font.width(line) > box.width();
            }
        } else {
            const qreal width = font.width(line);
            x = item.align == Align::Right ? box.right() - width : box.left() + (box.width() - width) / 2;
            wide = width > box.width();
        }
        const QPointF baseline(x, box.top() + font.metrics.ascent());
        const bool mayOverflow = wide || tall || foreign;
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

    void drawPicture(QPainter& painter, const PictureItem& item)
    {
        if (item.rect.isEmpty() || item.image.isNull())
            return;
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(item.rect), item.image);
        painter.restore();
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

namespace {
    void paintWith(QPainter& painter, Fonts& fonts, const Page& page, const QRectF& target)
    {
        painter.save();
        painter.setClipRect(target, Qt::IntersectClip);
        painter.translate(target.topLeft());
        painter.scale(target.width() / kPageWidth, target.height() / kPageHeight);
        for (const DrawItem& item : page.items) {
            if (const auto* text = std::get_if<TextItem>(&item))
                drawText(painter, fonts, *text);
            else if (const auto* line = std::get_if<LineItem>(&item))
                drawLine(painter, *line);
            else if (const auto* boxItem = std::get_if<BoxItem>(&item))
                drawBox(painter, *boxItem);
            else if (const auto* picture = std::get_if<PictureItem>(&item))
                drawPicture(painter, *picture);
        }
        painter.restore();
    }

    void setLetterLayout(QPagedPaintDevice& device)
    {
        device.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
            QMarginsF(0, 0, 0, 0), QPageLayout::Inch, QMarginsF(0, 0, 0, 0)));
    }

    QRectF sheetOf(const QPagedPaintDevice& device)
    {
        return QRectF(0, 0, 8.5 * device.logicalDpiX(), 11.0 * device.logicalDpiY());
    }
} // namespace

void paintPage(QPainter& painter, const Page& page, const QRectF& target)
{
    Fonts fonts;
    paintWith(painter, fonts, page, target);
}

bool paintPages(QPagedPaintDevice& device, const Pages& pages)
{
    setLetterLayout(device);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const QRectF sheet = sheetOf(device);
    Fonts fonts;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        paintWith(painter, fonts, pages[i], sheet);
    }
    return painter.end();
}

bool paintPages(QPagedPaintDevice& device, const PageList& pages)
{
    if (const Pages* held = pages.held())
        return paintPages(device, *held);
    setLetterLayout(device);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const QRectF sheet = sheetOf(device);
    Fonts fonts;
    Page unpacked;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        paintWith(painter, fonts, *pages.page(i, unpacked), sheet);
    }
    return painter.end();
}

// ---- Writing a PDF page by page -------------------------------------------------

// What an open document needs, torn down in the reverse order: the painter
// ends before the writer goes, the writer before the devices it writes to.
struct PdfStream::Writer
{
    std::unique_ptr<WholeFile> file; // writing to a path
    CheckedDevice checked;
    std::unique_ptr<QPdfWriter> pdf;
    QPainter painter;
    Fonts fonts;
    QRectF sheet;

    Writer(std::unique_ptr<WholeFile> saveFile, QIODevice& target)
        : file(std::move(saveFile))
        , checked(target)
    {
        checked.open(QIODevice::WriteOnly);
        pdf = std::make_unique<QPdfWriter>(&checked);
        pdf->setResolution(1200);
        pdf->setCreator(QStringLiteral("Larkspur"));
        setLetterLayout(*pdf);
        sheet = sheetOf(*pdf);
    }
    ~Writer()
    {
        if (painter.isActive())
            painter.end();
    }
};

PdfStream::PdfStream(const QString& path)
    : m_path(path)
{
}

PdfStream::PdfStream(QIODevice& device)
    : m_device(&device)
{
}

PdfStream::~PdfStream()
{
    if (!m_done)
        cancel();
}

void PdfStream::fail(const QString& text)
{
    if (m_error.isEmpty())
        m_error = text.isEmpty() ? ReportsText::tr("The file could not be written.") : text;
}

bool PdfStream::start()
{
    std::unique_ptr<WholeFile> file;
    QIODevice* target = m_device;
    if (!target) {
        // A catalogue open in this window or in another Larkspur is never
        // replaced: its cards would be gone the moment the PDF took its name.
        // Held while the PDF is written, so that no window opens it meanwhile.
        // A link at the path is replaced itself, never written through.
        const KeptError kept;
        file = std::make_unique<WholeFile>(m_path, ReportsText::tr("the PDF file"));
        if (!file->open(QIODevice::WriteOnly)) {
            fail(lastError().reason);
            return false;
        }
        target = file.get();
    } else {
        if (!target->isOpen() && !target->open(QIODevice::WriteOnly)) {
            fail(target->errorString());
            return false;
        }
        if (!target->isWritable()) {
            fail(ReportsText::tr("The file is not open for writing."));
            return false;
        }
    }
    m_writer = std::make_unique<Writer>(std::move(file), *target);
    if (!m_writer->painter.begin(m_writer->pdf.get())) {
        fail(m_writer->checked.failed() ? m_writer->checked.error()
                                        : ReportsText::tr("The pages could not be drawn."));
        return false;
    }
    return true;
}

bool PdfStream::add(const Page& page)
{
    if (m_done || failed())
        return false;
    if (!m_writer) {
        if (!start())
            return false;
    } else if (!m_writer->pdf->newPage()) {
        fail(m_writer->checked.failed() ? m_writer->checked.error()
                                        : ReportsText::tr("The pages could not be drawn."));
        return false;
    }
    paintWith(m_writer->painter, m_writer->fonts, page, m_writer->sheet);
    ++m_pages;
    if (m_writer->checked.failed()) {
        fail(m_writer->checked.error());
        return false;
    }
    return true;
}

bool PdfStream::finish()
{
    if (m_done)
        return !failed();
    if (!failed() && m_pages == 0)
        fail(ReportsText::tr("There is no page to write."));
    if (failed()) {
        cancel();
        return false;
    }
    const bool painted = m_writer->painter.end();
    m_writer->pdf.reset(); // whatever the writer still had goes out now
    if (m_writer->checked.failed()) {
        fail(m_writer->checked.error());
    } else if (!painted) {
        fail(ReportsText::tr("The pages could not be drawn."));
    } else if (WholeFile* file = m_writer->file.get()) {
        const KeptError kept;
        if (!file->commit())
            fail(lastError().reason);
    }
    if (failed()) {
        cancel();
        return false;
    }
    m_done = true;
    m_writer.reset();
    return true;
}

void PdfStream::cancel()
{
    m_done = true;
    if (!m_writer)
        return;
    if (m_writer->painter.isActive())
        m_writer->painter.end();
    if (m_writer->file)
        m_writer->file->cancel();
    m_writer.reset();
}

bool writePdf(QIODevice& device, const Pages& pages, QString* error)
{
    if (pages.empty()) {
        setError(error, ReportsText::tr("There is no page to write."));
        return false;
    }
    PdfStream pdf(device);
    for (const Page& page : pages) {
        if (!pdf.add(page))
            break;
    }
    if (!pdf.finish()) {
        setError(error, pdf.error());
        return false;
    }
    return true;
}

bool writePdf(const QString& path, const Pages& pages, QString* error)
{
    PdfStream pdf(path);
    for (const Page& page : pages) {
        if (!pdf.add(page))
            break;
    }
    if (!pdf.finish()) {
        setError(error, pdf.error());
        return false;
    }
    return true;
}

bool writeBookToPdf(const QString& path, const PageList& pages, QString* error)
{
    PdfStream pdf(path);
    Page unpacked;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (!pdf.add(*pages.page(i, unpacked)))
            break;
    }
    if (!pdf.finish()) {
        setError(error, pdf.error());
        return false;
    }
    return true;
}

} // namespace lark::report
