#include "reports/renderer.h"

#include "reports/fonts.h"
#include "runtime/formats.h"
#include "runtime/runtime.h"

#include <algorithm>
#include <climits>

namespace lark::report {

// ---- Wrapping ----------------------------------------------------------------

namespace {
    qreal measure(Runtime& runtime, const QFont& font, QStringView text)
    {
        return text.isEmpty() ? 0 : runtime.textWidth(font, text.toString());
    }

    // The longest start of `text` (at least one character, never half of one)
    // that fits in `width`.
    qsizetype fittingPrefix(Runtime& runtime, const QFont& font, QStringView text, int width)
    {
        qsizetype low = 1; // fits, or is the least we take
        qsizetype high = text.size();
        while (low < high) {
            const qsizetype mid = (low + high + 1) / 2;
            if (measure(runtime, font, text.left(mid)) <= width)
                low = mid;
            else
                high = mid - 1;
        }
        if (low < text.size() && text[low - 1].isHighSurrogate())
            low = low > 1 ? low - 1 : low + 1;
        return low;
    }

    void wrapParagraph(
        Runtime& runtime, const QFont& font, QStringView paragraph, int width, std::vector<QString>& lines)
    {
        QString line;
        qreal lineWidth = 0;
        bool emitted = false;
        const auto emit = [&](QString text) {
            lines.push_back(std::move(text));
            emitted = true;
        };
        qsizetype i = 0;
        const qsizetype n = paragraph.size();
        while (i < n) {
            const qsizetype spaceStart = i;
            while (i < n && paragraph[i] == u' ')
                ++i;
            const QStringView spaces = paragraph.mid(spaceStart, i - spaceStart);
            const qsizetype wordStart = i;
            while (i < n && paragraph[i] != u' ')
                ++i;
            const QStringView word = paragraph.mid(wordStart, i - wordStart);
            if (word.isEmpty())
                break; // blanks at the end of a paragraph are not printed
            const qreal spaceWidth = measure(runtime, font, spaces);
            const qreal wordWidth = measure(runtime, font, word);
            if (lineWidth + spaceWidth + wordWidth <= width) {
                line += spaces;
                line += word;
                lineWidth += spaceWidth + wordWidth;
                continue;
            }
            if (!line.isEmpty()) {
                emit(std::exchange(line, {}));
                lineWidth = 0;
            }
            if (wordWidth <= width) {
                line = word.toString();
                lineWidth = wordWidth;
                continue;
            }
            QStringView rest = word;
            while (!rest.isEmpty()) {
                const qsizetype take = fittingPrefix(runtime, font, rest, width);
                if (take >= rest.size()) {
                    line = rest.toString();
                    lineWidth = measure(runtime, font, rest);
                    break;
                }
                emit(rest.left(take).toString());
                rest = rest.mid(take);
            }
        }
        if (!line.isEmpty() || !emitted)
            emit(line);
    }
} // namespace

std::vector<QString> wrapText(Runtime& runtime, const QFont& font, const QString& text, int width)
{
    std::vector<QString> lines;
    if (text.isEmpty())
        return lines;
    QString flat = text;
    flat.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    flat.replace(u'\r', u'\n');
    flat.replace(u'\t', u' ');
    width = std::max(width, 1);
    for (QStringView paragraph : QStringView(flat).split(u'\n'))
        wrapParagraph(runtime, font, paragraph, width, lines);
    return lines;
}

bool PageRange::contains(int page) const
{
    if (all())
        return true;
    const int from = first <= 0 ? 1 : first;
    const int to = last <= 0 ? INT_MAX : last;
    return page >= from && page <= to;
}

// ---- Laying out a band -------------------------------------------------------

namespace {
    DrawItem moved(const DrawItem& item, int dx, int dy)
    {
        return std::visit(
            [&](auto copy) -> DrawItem {
                using T = decltype(copy);
                if constexpr (std::is_same_v<T, TextItem>)
                    copy.box.translate(dx, dy);
                else if constexpr (std::is_same_v<T, LineItem>) {
                    copy.from += QPoint(dx, dy);
                    copy.to += QPoint(dx, dy);
                } else
                    copy.rect.translate(dx, dy);
                return copy;
            },
            item);
    }

    // Cuts an item that runs below `bottom` (both in the item's coordinates) at it.
    void clipBelow(DrawItem& item, int bottom)
    {
        if (auto* text = std::get_if<TextItem>(&item))
            text->box.setBottom(std::min(text->box.bottom(), bottom - 1));
        else if (auto* boxItem = std::get_if<BoxItem>(&item))
            boxItem->rect.setBottom(std::min(boxItem->rect.bottom(), bottom - 1));
    }

    // Cuts an item (in sheet coordinates) at the edges of `limit`; false when
    // nothing of it is left.
    bool clipTo(DrawItem& item, const QRect& limit)
    {
        if (auto* text = std::get_if<TextItem>(&item)) {
            text->box = text->box.intersected(limit);
            return !text->box.isEmpty();
        }
        if (auto* boxItem = std::get_if<BoxItem>(&item)) {
            boxItem->rect = boxItem->rect.intersected(limit);
            return !boxItem->rect.isEmpty();
        }
        auto& line = std::get<LineItem>(item);
        const int right = limit.left() + limit.width();
        const int bottom = limit.top() + limit.height();
        const auto inside = [&](const QPoint& p) {
            return QPoint(std::clamp(p.x(), limit.left(), right), std::clamp(p.y(), limit.top(), bottom));
        };
        const bool horizontal = line.from.y() == line.to.y();
        if (horizontal ? line.from.y() < limit.top() || line.from.y() > bottom
                       : line.from.x() < limit.left() || line.from.x() > right)
            return false;
        line.from = inside(line.from);
        line.to = inside(line.to);
        return line.from != line.to;
    }

    QString itemText(const Item& item, const Values& values, int pageNumber)
    {
        QString text;
        switch (item.kind) {
        case Item::Kind::Text:
            text = item.text;
            break;
        case Item::Kind::Field:
            return values.record ? fieldText(*values.record, item.field, item.format, item.maxChars)
                                 : QString();
        case Item::Kind::Variable:
            text = values.variables.value(item.text);
            break;
        case Item::Kind::PageNumber:
            text = QString::number(pageNumber);
            break;
        default:
            break;
        }
        return item.maxChars > 0 ? cutToWidth(text, item.maxChars) : text;
    }
} // namespace

Renderer::Renderer(Layout layout)
    : Renderer(std::move(layout), runtime())
{
}

Renderer::Renderer(Layout layout, Runtime& runtime)
    : m_layout(std::move(layout))
    , m_runtime(runtime)
{
}

const QFont& Renderer::font(const FontSpec& spec)
{
    for (const auto& [known, font] : m_fonts) {
        if (known == spec)
            return font;
    }
    m_fonts.emplace_back(spec, reportFont(spec));
    return m_fonts.back().second;
}

Renderer::LaidOutBand Renderer::layOut(const Band& band, const Values& values, int pageNumber)
{
    struct Content
    {
        const Item* item;
        QString text;
        std::vector<QString> lines;
        int height = 0;
        int push = 0;
    };
    std::vector<Content> contents;
    contents.reserve(band.items.size());
    for (const Item& item : band.items) {
        Content c { &item, {}, {}, item.box.height() };
        if (item.kind != Item::Kind::Rule && item.kind != Item::Kind::Box) {
            c.text = itemText(item, values, pageNumber);
            if (item.flow == Flow::Wrap) {
                c.lines = wrapText(m_runtime, font(item.font), c.text, item.box.width());
                c.height = std::max(item.box.height(), int(c.lines.size()) * lineHeight(item.font));
            }
        }
        contents.push_back(std::move(c));
    }
    // A block that grows moves down every item that lies below its declared box,
    // and an item moved down moves those below it as far: each item goes down by
    // the most that any item above it was moved and grew, so items below several
    // growing blocks side by side move by the deepest of them, not their sum.
    std::vector<Content*> byTop;
    for (Content& c : contents)
        byTop.push_back(&c);
    std::stable_sort(byTop.begin(), byTop.end(), [](const Content* a, const Content* b) {
        const QRect& x = a->item->box;
        const QRect& y = b->item->box;
        return x.top() != y.top() ? x.top() < y.top() : x.height() < y.height();
    });
    for (size_t i = 0; i < byTop.size(); ++i) {
        Content& c = *byTop[i];
        for (size_t j = 0; j < i; ++j) {
            const Content& above = *byTop[j];
            const QRect& declared = above.item->box;
            if (declared.top() + declared.height() <= c.item->box.top())
                c.push = std::max(c.push, above.push + std::max(0, above.height - declared.height()));
        }
    }

    // The band holds its content and grows as far as its content went below its
    // declared place, so the room left under the content stays.
    LaidOutBand out;
    out.height = band.height;
    int growth = 0;
    for (const Content& c : contents)
        growth = std::max(growth, c.push + c.height - c.item->box.height());
    out.height += growth;
    for (const Content& c : contents) {
        const Item& item = *c.item;
        const int top = item.box.top() + c.push;
        out.height = std::max(out.height, top + c.height);
        switch (item.kind) {
        case Item::Kind::Rule: {
            const int thickness = std::max(1, item.box.height());
            const int y = top + thickness / 2;
            out.items.push_back({ top, top + thickness,
                LineItem { QPoint(item.box.left(), y), QPoint(item.box.left() + item.box.width(), y),
                    thickness, item.color } });
            break;
        }
        case Item::Kind::Box:
            out.items.push_back({ top, top + item.box.height(),
                BoxItem { item.box.translated(0, c.push), item.penWidth, item.fill, item.color } });
            break;
        default:
            if (item.flow == Flow::Wrap) {
                const int step = lineHeight(item.font);
                for (size_t i = 0; i < c.lines.size(); ++i) {
                    if (c.lines[i].isEmpty())
                        continue;
                    const int lineTop = top + int(i) * step;
                    out.items.push_back({ lineTop, lineTop + step,
                        TextItem { QRect(item.box.left(), lineTop, item.box.width(), step), c.lines[i],
                            item.font, item.align, false } });
                }
            } else if (!c.text.isEmpty()) {
                out.items.push_back({ top, top + item.box.height(),
                    TextItem { item.box.translated(0, c.push), c.text, item.font, item.align, false } });
            }
            break;
        }
    }
    return out;
}

// ---- Placing bands on pages ----------------------------------------------------

void Renderer::startPage()
{
    ++m_pageNumber;
    m_page = Page {};
    m_pageOpen = true;
    m_keep = m_range.contains(m_pageNumber);
    m_x = m_y = m_rowHeight = 0;
    if (!m_keep)
        return;
    for (const auto* pageBand : { &m_layout.header, &m_layout.footer }) {
        if (!*pageBand)
            continue;
        const LaidOutBand laid = layOut((*pageBand)->band, {}, m_pageNumber);
        for (const Placed& p : laid.items)
            keep(moved(p.item, (*pageBand)->at.x(), (*pageBand)->at.y()));
    }
}

void Renderer::keep(DrawItem item)
{
    if (!m_layout.printable || clipTo(item, *m_layout.printable))
        m_page.items.push_back(std::move(item));
}

int Renderer::areaHeight() const
{
    const QRect& area = m_layout.area;
    if (!m_layout.printable)
        return area.height();
    // A printable part that leaves the area no room at all is a layout's mistake:
    // the area is then taken whole rather than making no page.
    const int room = m_layout.printable->top() + m_layout.printable->height() - area.top();
    return room > 0 ? std::min(area.height(), room) : area.height();
}

void Renderer::finishPage()
{
    if (!m_pageOpen)
        return;
    m_pageOpen = false;
    if (m_keep)
        m_pages.push_back(std::move(m_page));
    m_page = Page {};
}

void Renderer::endPage()
{
    finishPage();
}

Pages Renderer::takePages()
{
    finishPage();
    return std::exchange(m_pages, {});
}

void Renderer::place(const std::vector<Placed>& items, QPoint origin, int fromY, int toY, int clipY)
{
    if (!m_keep)
        return;
    for (const Placed& p : items) {
        if (p.top < fromY || p.top >= toY)
            continue;
        DrawItem item = p.item;
        if (p.bottom > clipY)
            clipBelow(item, clipY);
        keep(moved(item, origin.x(), origin.y() - fromY));
    }
}

void Renderer::print(const CardRecord& record)
{
    if (m_layout.bands.empty())
        return;
    Values values;
    values.record = &record;
    print(m_layout.detail(), values);
}

bool Renderer::print(const QString& bandName, const Values& values)
{
    const Band* band = m_layout.band(bandName);
    if (band)
        print(*band, values);
    return band != nullptr;
}

void Renderer::print(const Band& band, const Values& values)
{
    const QRect area(m_layout.area.topLeft(), QSize(m_layout.area.width(), areaHeight()));
    const LaidOutBand laid = layOut(band, values, m_pageNumber);
    const int width = band.width > 0 ? band.width : area.width();
    if (!m_pageOpen)
        startPage();
    if (m_x > 0 && m_x + width > area.width()) {
        m_y += m_rowHeight;
        m_x = 0;
        m_rowHeight = 0;
    }
    if ((m_x > 0 || m_y > 0) && m_y + laid.height > area.height()) {
        finishPage();
        startPage();
    }
    if (m_y + laid.height <= area.height()) {
        place(laid.items, area.topLeft() + QPoint(m_x, m_y), 0, INT_MAX, INT_MAX);
        m_rowHeight = std::max(m_rowHeight, laid.height);
        m_x += width;
        return;
    }

    // Taller than the whole area: it has a fresh page and goes on over the next
    // ones, each cut where no item straddles the cut.
    int origin = 0;
    while (laid.height - origin > area.height()) {
        const int limit = origin + area.height();
        int cut = limit;
        for (;;) {
            int straddler = INT_MAX;
            for (const Placed& p : laid.items) {
                if (p.top >= origin && p.top < cut && p.bottom > cut)
                    straddler = std::min(straddler, p.top);
            }
            if (straddler == INT_MAX)
                break;
            cut = straddler;
        }
        const bool forced = cut <= origin; // one item taller than a page: cut through it
        if (forced)
            cut = limit;
        place(laid.items, area.topLeft() + QPoint(m_x, 0), origin, cut, forced ? limit : INT_MAX);
        finishPage();
        startPage();
        origin = cut;
    }
    place(laid.items, area.topLeft() + QPoint(m_x, 0), origin, INT_MAX, INT_MAX);
    m_rowHeight = laid.height - origin;
    m_x += width;
}

} // namespace lark::report
