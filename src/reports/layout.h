#pragma once
// Report and label layouts as data, in thousandths of an inch.
//
// A layout has a detail area on the sheet, an optional page header and footer
// (each a band placed at a fixed point of every page) and the bands the report
// prints: the detail band first, then any named bands (a totals band, the
// field bands of the custom report, a label cell). A band holds items placed
// from its top left corner: fixed texts, fields of the card record, named
// variables (a total), the page number, rules and boxes.
//
//     Band detail{"DETAIL", 0, 240};
//     detail.items = {rule({10, 10}, 5979, 3),
//                     field({52, 52, 3271, 177}, F::CardName, arial(9, true), 45),
//                     field({3344, 52, 2635, 177}, F::Brand, arial(9), 35)};
//
// A field or text is cut to its most characters first, then either kept on one
// line and cut at its box (Flow::Clip), or wrapped to its box's width
// (Flow::Wrap), in which case it may grow below its declared height: the band
// grows with it and items below it move down (below several growing items side
// by side, by the deepest growth). Amounts, dates, totals and page numbers are
// never cut: one wider than its box takes the free room beside it, or a smaller
// size of its font down to 6 points (Renderer::layOut). Tabs and other control
// characters print as spaces.

#include "catalogue/cardrecord.h"
#include "reports/page.h"

#include <QHash>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

namespace lark::report {

inline constexpr int kInch = 1000; // layout units per inch

enum class Format
{
    Text, // as held
    Date, // a day number in decimal digits, printed month/day/four-digit year
    Money, // cents, printed "$1,234.50", blank when zero
};

enum class Flow
{
    Clip, // one line, cut at the box
    Wrap, // wrapped to the box's width; grows the band
};

struct Item
{
    enum class Kind
    {
        Text, // `text`
        Field, // field number `field` of the record, in `format`
        Variable, // the band's variable named `text`, in `format`
        PageNumber, // the number of the page being made
        Rule, // a horizontal rule: `box` is its left, top, length and thickness
        Box, // a rectangle: frame of `penWidth` (0: none), optional fill
    };
    Kind kind = Kind::Text;
    QRect box; // from the band's top left corner
    FontSpec font;
    Align align = Align::Left;
    QString text;
    int field = 0;
    Format format = Format::Text;
    int maxChars = 0; // most characters printed; 0: all
    Flow flow = Flow::Clip;
    int penWidth = 10;
    std::optional<QColor> fill;
    QColor color = Qt::black;
};

// A band: as deep as its content, at least `height`. `width` 0 spans the detail
// area; a narrower band (a label cell) is placed beside the previous one while
// the area's remaining width holds it.
struct Band
{
    QString name;
    int width = 0;
    int height = 0;
    std::vector<Item> items;
};

// A page header or footer: a band placed at `at` on the sheet of every page.
struct PageBand
{
    QPoint at;
    Band band;
};

struct Layout
{
    QRect area; // the detail area on the sheet
    std::optional<PageBand> header;
    std::optional<PageBand> footer;
    std::vector<Band> bands; // the detail band first
    // The part of the sheet the printer reaches, when the layout heeds it (the
    // label sheets): a row of bands is placed only where it lies wholly above
    // its bottom, and nothing is drawn beyond its edges (a text is cut there).
    std::optional<QRect> printable;

    const Band& detail() const { return bands.front(); }
    const Band* band(const QString& name) const; // null when there is none
};

// The values a band is printed with: the current record's fields and named
// variables (already formatted as they print).
struct Values
{
    const CardRecord* record = nullptr;
    QHash<QString, QString> variables;
};

// ---- Building layouts -------------------------------------------------------

FontSpec arial(double points, bool bold = false, bool italic = false, QColor color = Qt::black);

Item text(const QRect& box, const QString& text, const FontSpec& font, Align align = Align::Left);
Item field(const QRect& box, int field, const FontSpec& font, int maxChars = 0, Align align = Align::Left,
    Format format = Format::Text);
Item wrappedField(const QRect& box, int field, const FontSpec& font, int maxChars = 0);
Item variable(const QRect& box, const QString& name, const FontSpec& font, Align align = Align::Left);
Item pageNumber(const QRect& box, const FontSpec& font, Align align = Align::Right);
Item rule(QPoint from, int length, int thickness, QColor color = Qt::black);
Item box(const QRect& rect, int penWidth, std::optional<QColor> fill = {}, QColor color = Qt::black);

// A field's value as it prints: the record's text, date or money in `format`,
// cut to `maxChars` (0: all).
QString fieldText(const CardRecord& record, int field, Format format, int maxChars = 0);

} // namespace lark::report
