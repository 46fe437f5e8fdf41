/*
 * Joins label and pattern pairs into one bar-separated string, and turns such a string into what
 * Qt's dialogs need. fileFilter() writes the string; qtNameFilters() and defaultSuffix() split it
 * at the bars again, so that even positions hold labels and odd ones patterns. Nothing is kept
 * between calls.
 */
#include "runtime/filefilter.h"

#include <algorithm>

namespace lark {

namespace {
    // The patterns of one pair as Qt shows them: both letter cases, "*.*" as "*".
    QStringList qtPatterns(const QString& patterns)
    {
        QStringList out;
        const auto add = [&out](const QString& p) {
            if (!p.isEmpty() && !out.contains(p))
                out << p;
        };
        for (const QString& raw : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString p = raw.trimmed();
            if (p == QLatin1String("*.*") || p == QLatin1String("*")) {
                add(QStringLiteral("*"));
                continue;
            }
            add(p);
            // add() drops repeats: "*.GIF" yields two patterns, since its upper-case form is
            // already there, but "*.Jpg" yields three.
            add(p.toLower());
            add(p.toUpper());
        }
        return out;
    }
} // namespace

QString fileFilter(std::initializer_list<FilterPair> pairs)
{
    QStringList parts;
    // A bar left in a label would shift every later part by one place, so that labels would be
    // read as patterns.
    for (const FilterPair& pair : pairs)
        parts << QString(pair.label).replace(QLatin1Char('|'), QLatin1Char('/'))
              << QString::fromLatin1(pair.patterns);
    return parts.join(QLatin1Char('|'));
}

QStringList qtNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString label = parts.at(i).trimmed();
        const QString patterns = i + 1 < parts.size() ? parts.at(i + 1) : label;
        const QStringList qt = qtPatterns(patterns);
        if (qt.isEmpty())
            continue;
        filters << QStringLiteral("%1 (%2)").arg(
            label.isEmpty() ? qt.join(QLatin1Char(' ')) : label, qt.join(QLatin1Char(' ')));
    }
    return filters;
}

QString defaultSuffix(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    if (parts.size() < 2)
        return {};
    const QString pattern = parts.at(1).trimmed();
    // A list such as "*.jpg;*.jpeg" names no single extension, and "*.*" passes here but fails the
    // letter-or-digit test below.
    if (!pattern.startsWith(QLatin1String("*.")) || pattern.contains(QLatin1Char(';')))
        return {};
    const QString suffix = pattern.mid(2);
    const bool plain = !suffix.isEmpty()
        && std::all_of(suffix.begin(), suffix.end(), [](QChar c) { return c.isLetterOrNumber(); });
    return plain ? suffix : QString();
}

} // namespace lark
