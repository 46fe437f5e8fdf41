/*
 * Builds the items of a layout and turns record fields into printed text. The item builders fill
 * in what their kind needs and leave the rest at the defaults, so they describe a drawing without
 * reading any record. A record is read in fieldText, which picks a conversion from the type of the
 * field's member and the format asked for, then cuts the result.
 */
#include "reports/layout.h"

#include "runtime/formats.h"

namespace lark::report {

// Names are compared with case and the first match wins. The pointer leads into bands, so adding
// or removing bands can invalidate it.
const Band* Layout::band(const QString& name) const
{
    for (const Band& b : bands) {
        if (b.name == name)
            return &b;
    }
    return nullptr;
}

FontSpec arial(double points, bool bold, bool italic, QColor color)
{
    FontSpec font;
    font.family = QStringLiteral("Arial");
    font.pointSize = points;
    font.bold = bold;
    font.italic = italic;
    font.color = color;
    return font;
}

Item text(const QRect& box, const QString& text, const FontSpec& font, Align align)
{
    Item item;
    item.kind = Item::Kind::Text;
    item.box = box;
    item.text = text;
    item.font = font;
    item.align = align;
    return item;
}

Item field(const QRect& box, int field, const FontSpec& font, int maxChars, Align align, Format format)
{
    Item item;
    item.kind = Item::Kind::Field;
    item.box = box;
    item.field = field;
    item.font = font;
    item.maxChars = maxChars;
    item.align = align;
    item.format = format;
    return item;
}

Item wrappedField(const QRect& box, int field, const FontSpec& font, int maxChars)
{
    // The qualifier is needed because the parameter named field hides the function.
    Item item = report::field(box, field, font, maxChars);
    item.flow = Flow::Wrap;
    return item;
}

Item variable(const QRect& box, const QString& name, const FontSpec& font, Align align)
{
    Item item;
    item.kind = Item::Kind::Variable;
    item.box = box;
    item.text = name;
    item.font = font;
    item.align = align;
    return item;
}

Item pageNumber(const QRect& box, const FontSpec& font, Align align)
{
    Item item;
    item.kind = Item::Kind::PageNumber;
    item.box = box;
    item.font = font;
    item.align = align;
    return item;
}

Item rule(QPoint from, int length, int thickness, QColor color)
{
    Item item;
    item.kind = Item::Kind::Rule;
    // The thickness is both the box's height and the pen width, so the two must stay equal.
    item.box = QRect(from, QSize(length, thickness));
    item.penWidth = thickness;
    item.color = color;
    return item;
}

Item box(const QRect& rect, int penWidth, std::optional<QColor> fill, QColor color)
{
    Item item;
    item.kind = Item::Kind::Box;
    item.box = rect;
    item.penWidth = penWidth;
    item.fill = fill;
    item.color = color;
    return item;
}

QString fieldText(const CardRecord& record, int number, Format format, int maxChars)
{
    // Checked before the lookup, so a number outside 1 to kFieldCount gives an empty text.
    if (number < 1 || number > kFieldCount)
        return {};
    const FieldDef& def = lark::field(number);
    // The lambda is compiled once for each type the member can have; if constexpr drops the
    // branches that would not compile for that type.
    QString value = std::visit(
        [&](auto member) -> QString {
            using M = decltype(member);
            if constexpr (std::is_same_v<M, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<M, QString CardRecord::*>) {
                const QString& held = record.*member;
                return format == Format::Date ? dateTextToDisplay(held) : held;
            } else if constexpr (std::is_same_v<M, qint64 CardRecord::*>) {
                // A decimal field prints as money even when Format::Text is asked for.
                return format == Format::Money || def.kind == FieldKind::Decimal
                    ? formatMoney(record.*member)
                    : QString::number(record.*member);
            } else if constexpr (std::is_same_v<M, qint32 CardRecord::*>) {
                return format == Format::Date ? formatDate(record.*member) : QString::number(record.*member);
            } else {
                return QString::number(record.*member);
            }
        },
        def.member);
    // The cut comes last and counts the characters of the formatted text, so a limit on a date or
    // an amount could drop digits.
    return maxChars > 0 ? cutToWidth(value, maxChars) : value;
}

} // namespace lark::report
