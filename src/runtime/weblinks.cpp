/*
 * Reads the two web addresses from the INI file at the given path. The links start out with their
 * defaults, and each one is passed to entry() as its own fallback, so a missing or blank entry
 * changes nothing. An empty path gives the defaults without opening any settings.
 */
#include "runtime/weblinks.h"

#include <QSettings>

namespace lark {

namespace {
    QString entry(const QSettings& settings, const char* key, const QString& fallback)
    {
        // A hand-written address with a comma reads as a list; join it back.
        const QVariant value = settings.value(QLatin1String(key));
        const QString text = value.typeId() == QMetaType::QStringList
            ? value.toStringList().join(QLatin1Char(','))
            : value.toString();
        return text.trimmed().isEmpty() ? fallback : text.trimmed();
    }
} // namespace

WebLinks readWebLinks(const QString& settingsPath)
{
    WebLinks links;
    if (settingsPath.isEmpty())
        return links;
    const QSettings settings(settingsPath, QSettings::IniFormat);
    links.productPage = entry(settings, kProductPageKey, links.productPage);
    links.makerPage = entry(settings, kMakerPageKey, links.makerPage);
    return links;
}

} // namespace lark
