/*
 * Packs rendered pages into compact byte strings and unpacks them on request. add() writes an
 * item's tag and then its values, and page() must read them back in exactly that order, because
 * nothing in the bytes marks where a value begins. Fonts, colours and pictures live in tables of
 * the book and the bytes hold only their indexes, so table entries may be appended but not
 * reordered or removed. PageList puts plain pages and a packed book behind the same calls.
 */
#include "reports/pagebook.h"

#include <algorithm>
#include <cstring>

namespace lark::report {

namespace {
    // These values are stored in the packed bytes: a new kind of item needs a tag, a branch in
    // add() and a case in page().
    enum Tag : char
    {
        TextTag = 0,
        LineTag = 1,
        BoxTag = 2,
        PictureTag = 3,
    };

    // Numbers as zigzag varints: a coordinate of a Letter sheet takes two bytes.
    void putNumber(QByteArray& out, qint64 value)
    {
        // The sign moves to the lowest bit, so small negatives stay short: -1 becomes 1, and 600
        // becomes 1200, written as the bytes 0xB0 0x09. Two bytes reach from -8192 to 8191; 10005
        // takes three.
        quint64 n = (quint64(value) << 1) ^ quint64(value >> 63);
        while (n >= 0x80) {
            out.append(char(n | 0x80));
            n >>= 7;
        }
        out.append(char(n));
    }

    // Stores the distance between the corners, which is the width or height less one. An empty
    // rectangle therefore comes back unchanged: a default QRect has its right edge at -1 and
    // stores -1.
    void putRect(QByteArray& out, const QRect& rect)
    {
        putNumber(out, rect.left());
        putNumber(out, rect.top());
        putNumber(out, rect.right() - rect.left());
        putNumber(out, rect.bottom() - rect.top());
    }

    // A text's length and its bytes: UTF-8, or UTF-16 as it is for a text that
    // UTF-8 cannot carry whole (a lone half of a surrogate pair).
    void putText(QByteArray& out, const QString& text)
    {
        // The number ahead of the bytes is twice their count, plus one for UTF-16: five ASCII
        // letters give 10, a lone surrogate of two bytes gives 5.
        if (text.isValidUtf16()) {
            const QByteArray utf8 = text.toUtf8();
            putNumber(out, qint64(utf8.size()) * 2);
            out.append(utf8);
        } else {
            putNumber(out, qint64(text.size()) * 2 * 2 + 1);
            out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        }
    }

    // Walks the packed bytes without copying them, so the byte array must stay alive and unchanged
    // meanwhile. At the end tag() gives -1 and number() gives 0 rather than reading on.
    class Reader
    {
    public:
        explicit Reader(const QByteArray& bytes)
            : m_at(bytes.constData())
            , m_end(bytes.constData() + bytes.size())
        {
        }
        bool atEnd() const { return m_at >= m_end; }
        char tag() { return atEnd() ? char(-1) : *m_at++; }
        qint64 number()
        {
            quint64 n = 0;
            int shift = 0;
            while (m_at < m_end) {
                const auto byte = quint8(*m_at++);
                n |= quint64(byte & 0x7f) << shift;
                if (!(byte & 0x80))
                    break;
                shift += 7;
            }
            return qint64(n >> 1) ^ -qint64(n & 1);
        }
        QRect rect()
        {
            const int left = int(number());
            const int top = int(number());
            const int right = left + int(number());
            const int bottom = top + int(number());
            return QRect(QPoint(left, top), QPoint(right, bottom));
        }
        QPoint point()
        {
            // Read into a variable first, since C++ leaves the evaluation order of arguments open
            // and x and y could otherwise be swapped.
            const int x = int(number());
            return QPoint(x, int(number()));
        }
        QString text()
        {
            const qint64 header = number();
            const bool utf16 = (header & 1) != 0;
            // Halving drops the UTF-16 mark and leaves a count of bytes, limited to what remains.
            const qint64 length = std::min<qint64>(header / 2, m_end - m_at);
            QString text;
            if (utf16) {
                text.resize(length / 2);
                // Copied bytewise because the text may start at an odd address.
                std::memcpy(text.data(), m_at, size_t(length / 2) * 2);
            } else {
                text = QString::fromUtf8(m_at, length);
            }
            m_at += length;
            return text;
        }

    private:
        const char* m_at;
        const char* m_end;
    };
} // namespace

PageBook::PageBook(const Pages& pages)
{
    for (const Page& page : pages)
        add(page);
}

// Fonts are compared in all their fields and kept once, so the search grows with the number of
// distinct fonts, not of texts.
int PageBook::fontIndex(const FontSpec& font)
{
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts[i] == font)
            return int(i);
    }
    m_fonts.push_back(font);
    return int(m_fonts.size() - 1);
}

int PageBook::colorIndex(const QColor& color)
{
    for (size_t i = 0; i < m_colors.size(); ++i) {
        if (m_colors[i] == color)
            return int(i);
    }
    m_colors.push_back(color);
    return int(m_colors.size() - 1);
}

void PageBook::add(const Page& page)
{
    QByteArray& out = m_scratch;
    out.clear();
    // The count only lets page() reserve room; its loop ends where the bytes end.
    putNumber(out, qint64(page.items.size()));
    for (const DrawItem& item : page.items) {
        if (const auto* text = std::get_if<TextItem>(&item)) {
            out.append(char(TextTag));
            putRect(out, text->box);
            putNumber(out, fontIndex(text->font));
            // Right-aligned wrapped text gives 2 * 2 + 1 = 5, which page() takes apart with / 2
            // and & 1.
            putNumber(out, int(text->align) * 2 + (text->wrap ? 1 : 0));
            putText(out, text->text);
        } else if (const auto* line = std::get_if<LineItem>(&item)) {
            out.append(char(LineTag));
            putNumber(out, line->from.x());
            putNumber(out, line->from.y());
            putNumber(out, line->to.x());
            putNumber(out, line->to.y());
            putNumber(out, line->width);
            putNumber(out, colorIndex(line->color));
        } else if (const auto* picture = std::get_if<PictureItem>(&item)) {
            // The image is kept once, shared with the page it came from.
            out.append(char(PictureTag));
            putRect(out, picture->rect);
            // The index is taken before the image is added. Images are not compared, so one used
            // twice gets two entries.
            putNumber(out, qint64(m_pictures.size()));
            m_pictures.push_back(picture->image);
        } else {
            const auto& box = std::get<BoxItem>(item);
            out.append(char(BoxTag));
            putRect(out, box.rect);
            putNumber(out, box.penWidth);
            // 0 means no fill, so indexes are shifted by one: the first colour is stored as 1.
            putNumber(out, box.fill ? colorIndex(*box.fill) + 1 : 0);
            putNumber(out, colorIndex(box.color));
        }
    }
    // A copy of its own size: the scratch keeps its room for the next page.
    m_pages.emplace_back(out.constData(), out.size());
}

Page PageBook::page(size_t index) const
{
    Page page;
    if (index >= m_pages.size())
        return page;
    Reader in(m_pages[index]);
    page.items.reserve(size_t(in.number()));
    const auto color = [this](qint64 i) {
        return i >= 0 && size_t(i) < m_colors.size() ? m_colors[size_t(i)] : QColor(Qt::black);
    };
    while (!in.atEnd()) {
        switch (in.tag()) {
        case TextTag: {
            TextItem text;
            text.box = in.rect();
            const qint64 font = in.number();
            if (font >= 0 && size_t(font) < m_fonts.size())
                text.font = m_fonts[size_t(font)];
            const qint64 flags = in.number();
            text.align = Align(flags / 2);
            text.wrap = (flags & 1) != 0;
            text.text = in.text();
            page.items.emplace_back(std::move(text));
            break;
        }
        case LineTag: {
            LineItem line;
            line.from = in.point();
            line.to = in.point();
            line.width = int(in.number());
            line.color = color(in.number());
            page.items.emplace_back(line);
            break;
        }
        case BoxTag: {
            BoxItem box;
            box.rect = in.rect();
            box.penWidth = int(in.number());
            if (const qint64 fill = in.number(); fill > 0)
                box.fill = color(fill - 1);
            box.color = color(in.number());
            page.items.emplace_back(box);
            break;
        }
        case PictureTag: {
            PictureItem picture;
            picture.rect = in.rect();
            if (const qint64 i = in.number(); i >= 0 && size_t(i) < m_pictures.size())
                picture.image = m_pictures[size_t(i)];
            page.items.emplace_back(std::move(picture));
            break;
        }
        default:
            return page; // cannot happen: the book wrote every byte itself
        }
    }
    return page;
}

Pages PageBook::pages() const
{
    Pages pages;
    pages.reserve(m_pages.size());
    for (size_t i = 0; i < m_pages.size(); ++i)
        pages.push_back(page(i));
    return pages;
}

size_t PageBook::bytes() const
{
    // An estimate: pictures count in full even where their pixels are shared with another QImage.
    size_t total = m_pages.capacity() * sizeof(QByteArray);
    for (const QByteArray& page : m_pages)
        total += size_t(page.capacity()) + 16;
    for (const QImage& image : m_pictures)
        total += size_t(image.sizeInBytes());
    return total;
}

// ---- PageList ------------------------------------------------------------------

size_t PageList::size() const
{
    return m_pages ? m_pages->size() : m_book ? m_book->size() : 0;
}

// The result points either at a plain page or at the caller's `unpacked`, so it holds only while
// that one does, and a second call with the same `unpacked` may overwrite the first page. It is
// null past the end.
const Page* PageList::page(size_t index, Page& unpacked) const
{
    if (index >= size())
        return nullptr;
    if (m_pages)
        return &(*m_pages)[index];
    unpacked = m_book->page(index);
    return &unpacked;
}

Page PageList::copy(size_t index) const
{
    Page unpacked;
    // The local `page` hides the method, hence this->.
    const Page* page = this->page(index, unpacked);
    return page ? *page : Page {};
}

Pages PageList::pages() const
{
    if (m_pages)
        return *m_pages;
    return m_book ? m_book->pages() : Pages {};
}

} // namespace lark::report
