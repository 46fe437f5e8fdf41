#include "reports/fonts.h"

#include <QFontDatabase>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace lark::report {

namespace {
    QStringList twinsOf(const QString& family)
    {
        const QString f = family.toLower();
        if (f == u"arial" || f == u"helvetica" || f == u"ms sans serif")
            return { QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
                QStringLiteral("Nimbus Sans L"), QStringLiteral("Arimo") };
        if (f == u"times new roman" || f == u"times")
            return { QStringLiteral("Liberation Serif"), QStringLiteral("Nimbus Roman"),
                QStringLiteral("Tinos") };
        if (f == u"courier new" || f == u"courier")
            return { QStringLiteral("Liberation Mono"), QStringLiteral("Nimbus Mono PS"),
                QStringLiteral("Cousine") };
        return {};
    }
} // namespace

QString resolvedFamily(const QString& family)
{
    // Holds each outcome until the program ends, even a family with no installed twin, so the font
    // database is asked once per spelling of a name.
    static QHash<QString, QString> resolved;
    const auto known = resolved.constFind(family);
    if (known != resolved.constEnd())
        return *known;
    QString chosen = family;
    if (!QFontDatabase::hasFamily(family)) {
        for (const QString& twin : twinsOf(family)) {
            if (QFontDatabase::hasFamily(twin)) {
                chosen = twin;
                break;
            }
        }
    }
    resolved.insert(family, chosen);
    return chosen;
}

int fontPixelSize(double points)
{
    // QFont::setPixelSize rejects sizes of zero or less, hence the floor of 1.
    return std::max(1, int(std::lround(points * 1000.0 / 72.0)));
}

int lineHeight(const FontSpec& spec)
{
    // Rounded once, at the end: 9 points gives 125 * 1.15 = 143.75, so 144.
    return int(std::lround(spec.pointSize * 1000.0 / 72.0 * 1.15));
}

QString printableLine(const QString& text)
{
    const auto unprintable = [](QChar c) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
            return false; // plain ASCII: printable, without a look-up
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph;
    };
    // Most lines hold none: they are passed on as they are, not copied.
    if (std::none_of(text.cbegin(), text.cend(), unprintable))
        return text;
    QString line = text;
    for (QChar& c : line) {
        // One space per character keeps the length and every index unchanged.
        if (unprintable(c))
            c = u' ';
    }
    return line;
}

QFont reportFont(const FontSpec& spec)
{
    QFont font(resolvedFamily(spec.family));
    font.setPixelSize(fontPixelSize(spec.pointSize));
    // A positive weight overrides the bold flag; 950, say, is clamped to 900.
    if (spec.weight > 0)
        font.setWeight(QFont::Weight(std::clamp(spec.weight, 100, 900)));
    else
        font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace lark::report
