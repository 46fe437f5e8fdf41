/*
 * Sets up and takes down a main window in a temporary working folder, and reads catalogues and
 * files back for checking.
 */
#include "support/session.h"

#include "mainwindow/window.h"
#include "runtime/errorstate.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace lark::test {

std::vector<StoredRecord> recordsIn(const QString& path)
{
    std::vector<StoredRecord> records;
    CatalogueFile catalogue(path);
    EXPECT_TRUE(catalogue.open(OpenMode::ReadOnly)) << describeError().toStdString();
    catalogue.set();
    while (catalogue.next())
        records.push_back({ catalogue.position(), catalogue.record });
    return records;
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

Session::Session()
    : m_previousFolder(QDir::currentPath())
{
    EXPECT_TRUE(dir.isValid());
    QDir::setCurrent(dir.path());
    settings.setPath(dir.filePath(QStringLiteral("config/Larkspur.ini")));
    // Built last, so the working folder and the settings path are already the test's own when the
    // window's constructor runs.
    w = std::make_unique<MainWindow>(view, rt, file, settings, slots);
}

Session::~Session()
{
    file.close();
    // The shared file object outlives the session, so a name or record left in it would show up in
    // the next one.
    file.name.clear();
    file.record = CardRecord();
    // Runs before the members are destroyed, so the process has left the folder when `dir` removes
    // it.
    QDir::setCurrent(m_previousFolder);
}

QString Session::path(const QString& name) const
{
    return dir.filePath(name);
}

void Session::start()
{
    startUp(*w);
}

} // namespace lark::test
