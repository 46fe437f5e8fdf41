#pragma once
// A rendered page: a list of drawing items (texts, lines, boxes, pictures) in thousandths of an inch,
// measured from the sheet's top left corner. Every page is US Letter. The renderer makes pages without
// painting; one painter draws them on any device (the preview at any zoom, a thumbnail, the printer, a PDF
// file).

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace lark::report {

inline constexpr int kPageWidth = 8500; // 8.5 in
inline constexpr int kPageHeight = 11000; // 11 in

struct FontSpec
{
    QString family = QStringLiteral("Arial"); // as the layout names it; the painter substitutes a metric twin
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;
    int weight
        = 0; // 0: regular or bold as `bold` says; else a weight of 100 to 1000 (heavier than bold's 700)
    bool operator==(const FontSpec&) const = default;
};

enum class Align
{
    Left,
    Center,
    Right
};

// Text inside its box: one line cut at the box, or wrapped to its width; never
// drawn outside the box.
struct TextItem
{
    QRect box;
    QString text;
    FontSpec font;
    Align align = Align::Left;
    bool wrap = false;
    bool operator==(const TextItem&) const = default;
};

struct LineItem
{
    QPoint from;
    QPoint to;
    int width = 10; // thousandths of an inch
    QColor color = Qt::black;
    bool operator==(const LineItem&) const = default;
};

struct BoxItem
{
    QRect rect;
    int penWidth = 10; // 0: no frame
    std::optional<QColor> fill;
    QColor color = Qt::black;
    bool operator==(const BoxItem&) const = default;
};

// A picture scaled into its box (a chart drawn at the print resolution); a
// null image draws nothing.
struct PictureItem
{
    QRect rect;
    QImage image;
    bool operator==(const PictureItem&) const = default;
};

using DrawItem = std::variant<TextItem, LineItem, BoxItem, PictureItem>;

struct Page
{
    std::vector<DrawItem> items;
};

using Pages = std::vector<Page>;

} // namespace lark::report
