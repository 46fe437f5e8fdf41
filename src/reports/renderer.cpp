#include "reports/renderer.h"

#include "reports/fonts.h"
#include "runtime/formats.h"
#include "runtime/runtime.h"

#include <QFontMetricsF>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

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
    width = std::max(width, 1);
    for (QStringView paragraph : QStringView(flat).split(u'\n'))
        wrapParagraph(runtime, font, printableLine(paragraph.toString()), width, lines);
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

    // Amounts, dates, totals and page numbers print whole or not at all: a cut
    // one reads as another number ("2,345,678,901.23" for $12,345,678,901.23).
    // A date field that holds words instead of a date ("Spring 1987") prints as
    // the text it is.
    bool printsWhole(const Item& item, const QString& text)
    {
        switch (item.kind) {
        case Item::Kind::PageNumber:
        case Item::Kind::Variable: // the totals
            return true;
        case Item::Kind::Field:
            if (item.format == Format::Date)
                return !text.contains(u' ');
            return item.format == Format::Money
                || (item.field >= 1 && item.field <= kFieldCount
                    && lark::field(item.field).kind == FieldKind::Decimal);
        default:
            return false;
        }
    }

    constexpr int kNeighbourGap = 42; // kept between a grown text and the text beside it

    // Where a one-line text is drawn across its box.
    std::pair<int, int> drawnSpan(const QRect& box, Align align, qreal width)
    {
        const int w = int(std::ceil(std::min<qreal>(width, box.width())));
        const int left = align == Align::Right ? box.left() + box.width() - w
            : align == Align::Center           ? box.left() + (box.width() - w) / 2
                                               : box.left();
        return { left, left + w };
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
    std::vector<Content> contents;
    contents.reserve(band.items.size());
    for (const Item& item : band.items) {
        Content c { &item, {}, {}, item.box.height(), 0, item.box, item.font };
        if (item.kind != Item::Kind::Rule && item.kind != Item::Kind::Box) {
            c.text = itemText(item, values, pageNumber);
            c.whole = printsWhole(item, c.text);
            if (item.flow == Flow::Wrap && !c.whole) {
                c.lines = wrapText(m_runtime, font(item.font), c.text, item.box.width());
                c.height = std::max(item.box.height(), int(c.lines.size()) * lineHeight(item.font));
            } else {
                c.text = printableLine(c.text);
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

    fitWholeTexts(contents, band.width > 0 ? band.width : m_layout.area.width());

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
            if (item.flow == Flow::Wrap && !c.whole) {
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
                    TextItem { c.box.translated(0, c.push), c.text, c.font, item.align, false } });
            }
            break;
        }
    }
    return out;
}

qreal Renderer::width(const FontSpec& spec, const QString& text)
{
    return measure(m_runtime, font(spec), text);
}

// A whole text wider than its box first takes the free room on the side it grows
// from (a right-aligned amount to its left, a left-aligned date to its right, a
// centred one both ways alike), up to the band's edge or the text beside it;
// what still does not fit is printed in a smaller size of its font, down to 6
// points, its baseline kept; at that, it takes the room on its other side too.
// Only a text that is still too wide (an amount of 20 digits in a narrow cell)
// is cut at the edges of all that room.
void Renderer::fitWholeTexts(std::vector<Content>& contents, int bandWidth)
{
    std::vector<std::pair<int, int>> spans; // of every text as drawn, once one needs room
    for (size_t i = 0; i < contents.size(); ++i) {
        Content& c = contents[i];
        if (!c.whole || c.text.isEmpty())
            continue;
        const qreal natural = width(c.font, c.text);
        if (natural <= c.box.width())
            continue;
        if (spans.empty()) {
            spans.resize(contents.size(), { 0, 0 });
            for (size_t j = 0; j < contents.size(); ++j) {
                const Content& n = contents[j];
                if (n.text.isEmpty() && n.lines.empty())
                    continue;
                spans[j] = n.lines.empty() && !n.whole
                    ? drawnSpan(n.box, n.item->align, width(n.font, n.text))
                    : drawnSpan(n.box, n.item->align, j == i ? 0 : n.box.width());
            }
        }

        // The free room each side: up to the band's edges and the texts beside it.
        const int top = c.item->box.top() + c.push;
        const int bottom = top + c.height;
        const int boxLeft = c.box.left();
        const int boxEnd = c.box.left() + c.box.width();
        int leftmost = 0;
        int rightmost = std::max(bandWidth, boxEnd);
        for (size_t j = 0; j < contents.size(); ++j) {
            const Content& n = contents[j];
            if (j == i || spans[j].first == spans[j].second)
                continue;
            const int nTop = n.item->box.top() + n.push;
            if (nTop >= bottom || nTop + n.height <= top)
                continue; // not on this line
            if (spans[j].first < boxLeft)
                leftmost = std::max(leftmost, std::min(spans[j].second + kNeighbourGap, boxLeft));
            if (spans[j].second > boxEnd)
                rightmost = std::min(rightmost, std::max(spans[j].first - kNeighbourGap, boxEnd));
        }
        leftmost = std::min(leftmost, boxLeft);

        const Align align = c.item->align;
        QRect room = c.box; // on the side the text grows from
        if (align == Align::Right)
            room.setLeft(leftmost);
        else if (align == Align::Left)
            room.setRight(rightmost - 1);
        else {
            const int side = std::min(boxLeft - leftmost, rightmost - boxEnd);
            room.adjust(-side, 0, side, 0);
        }
        const auto fitted = [&](const QRect& into) -> std::optional<FontSpec> {
            FontSpec spec = c.font;
            const qreal full = natural;
            if (full <= into.width())
                return spec;
            // Widths grow with the size: start from the proportional size, then step down.
            double points = std::floor(spec.pointSize * into.width() / full * 4) / 4;
            for (; points >= kSmallestPoints; points -= 0.25) {
                spec.pointSize = points;
                if (width(spec, c.text) <= into.width())
                    return spec;
            }
            return std::nullopt;
        };
        std::optional<FontSpec> spec = fitted(room);
        const bool bothSides = !spec;
        if (bothSides) {
            room = QRect(QPoint(leftmost, c.box.top()), QPoint(rightmost - 1, c.box.bottom()));
            spec = fitted(room);
        }
        if (!spec) {
            spec = c.font;
            spec->pointSize = kSmallestPoints;
        }
        // The box takes only the room its text needs, as near its own place as it can.
        const int needed = int(std::ceil(width(*spec, c.text)));
        if (align == Align::Right) {
            const int end = bothSides
                ? std::min(room.left() + room.width(), std::max(boxEnd, leftmost + needed))
                : boxEnd;
            room.setLeft(std::max(room.left(), std::min(boxLeft, end - needed)));
            room.setRight(end - 1);
        } else if (align == Align::Left) {
            const int start
                = bothSides ? std::max(room.left(), std::min(boxLeft, rightmost - needed)) : boxLeft;
            room.setLeft(start);
            room.setRight(std::min(room.right(), std::max(boxEnd, start + needed) - 1));
        }
        if (spec->pointSize != c.font.pointSize) {
            // The smaller text keeps the line's baseline.
            const int drop = int(
                std::lround(QFontMetricsF(font(c.font)).ascent() - QFontMetricsF(font(*spec)).ascent()));
            room.setTop(room.top() + std::min(drop, std::max(0, room.height() - 1)));
        }
        c.box = room;
        c.font = *spec;
        spans[i] = { room.left(), room.left() + room.width() };
    }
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
    if (m_keep) {
        ++m_pagesKept;
        if (!m_sink)
            m_pages.push_back(std::move(m_page));
        else if (!m_sinkRefused && !m_sink(std::move(m_page)))
            m_sinkRefused = true;
    }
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
    placeBand(layOut(band, values, m_pageNumber), band.width);
}

void Renderer::printTogether(const std::vector<const Band*>& bands, const Values& values)
{
    // One band of them all, each below the one before.
    LaidOutBand together;
    int width = 0;
    for (const Band* band : bands) {
        if (!band)
            continue;
        const LaidOutBand laid = layOut(*band, values, m_pageNumber);
        for (const Placed& p : laid.items)
            together.items.push_back(
                { p.top + together.height, p.bottom + together.height, moved(p.item, 0, together.height) });
        together.height += laid.height;
        width = std::max(width, band->width);
    }
    placeBand(together, width);
}

void Renderer::placeBand(const LaidOutBand& laid, int bandWidth)
{
    const QRect area(m_layout.area.topLeft(), QSize(m_layout.area.width(), areaHeight()));
    const int width = bandWidth > 0 ? bandWidth : area.width();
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
