/*
 * Builds the list that an install is checked against: the fixed paths first, then two pictures per
 * icon size and one path per manual file, both taken from comma-separated macros. Sorting comes
 * last because callers compare the result directly with other sorted lists.
 */
#include "expectedfiles.h"

#include <QString>

namespace lark::test {

QStringList expectedInstalledFiles()
{
    const QString id = QStringLiteral(LARKSPUR_TEST_APP_ID);
    const QString mimeIcon = QStringLiteral("application-x-larkspur-catalogue");
    QStringList files {
        QStringLiteral("bin/larkspur"),
        QStringLiteral("share/applications/%1.desktop").arg(id),
        QStringLiteral("share/mime/packages/%1.xml").arg(id),
        QStringLiteral("share/metainfo/%1.metainfo.xml").arg(id),
        QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(id),
        QStringLiteral("share/icons/hicolor/scalable/mimetypes/%1.svg").arg(mimeIcon),
        QStringLiteral("share/doc/larkspur/README.md"),
    };
    for (const QString& size : QStringLiteral(LARKSPUR_TEST_ICON_SIZES).split(QLatin1Char(','))) {
        // The repeated %1 takes the size in both places: 48 gives a path under hicolor/48x48/apps.
        files << QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size, id);
        files << QStringLiteral("share/icons/hicolor/%1x%1/mimetypes/%2.png").arg(size, mimeIcon);
    }
    for (const QString& file : QStringLiteral(LARKSPUR_TEST_MANUAL_FILES).split(QLatin1Char(',')))
        files << QStringLiteral("share/doc/larkspur/manual/") + file;
    files.sort();
    return files;
}

} // namespace lark::test
