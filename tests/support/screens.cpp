/*
 * Writes a screen description to a temporary file, points Qt's offscreen platform at it and runs
 * the Google Test cases under one application object.
 */
#include "support/screens.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lark::test {

int runTestsOnScreens(int argc, char** argv, const QByteArray& screens)
{
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir config;
    if (!config.isValid())
        return 2;
    const QString path = config.filePath(QStringLiteral("screens.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(screens) < 0)
        return 2;
    file.close();
    // Qt reads this variable while QApplication is constructed, so it must be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans"), 9));
    return RUN_ALL_TESTS();
}

} // namespace lark::test
