// The Debian package (`cpack -G DEB`, the fixture step before these tests):
// its control fields, a Depends line that names what the program loads at run
// time besides what it links, the same files as an install, and a program that
// runs from it with no display. Asked to (LARKSPUR_SYSTEM_TESTS=1) and run as
// root, it also installs the package into the system, runs it and removes it
// again, leaving nothing behind; without both it leaves the system alone.

#include "expectedfiles.h"
#include "packagingtools.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace lark::test;

namespace {

class DebianPackage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!haveProgram(QStringLiteral("dpkg-deb")))
            GTEST_SKIP() << "dpkg-deb is not installed";
        const QStringList debs
            = QDir(QStringLiteral(LARKSPUR_TEST_DEB_DIR)).entryList({ QStringLiteral("*.deb") }, QDir::Files);
        ASSERT_EQ(debs.size(), 1) << "the package was not made: "
                                  << debs.join(QLatin1Char(' ')).toStdString();
        deb = QDir(QStringLiteral(LARKSPUR_TEST_DEB_DIR)).filePath(debs.first());
    }

    QString field(const QString& name) const
    {
        const ProgramRun run = runProgram(QStringLiteral("dpkg-deb"), { QStringLiteral("-f"), deb, name });
        EXPECT_EQ(run.exitCode, 0) << run.describe().toStdString();
        return run.out.trimmed();
    }

    // The packages a relation field (Depends, Recommends) names, alternatives and
    // versions set aside.
    QStringList dependencies(const QString& relation = QStringLiteral("Depends")) const
    {
        QStringList names;
        for (const QString& item : field(relation).split(QLatin1Char(','))) {
            for (const QString& alternative : item.split(QLatin1Char('|')))
                names
                    << alternative.trimmed().section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 0, 0);
        }
        return names;
    }

    QString deb;
};

TEST_F(DebianPackage, ControlFieldsNameTheProgramAndThisBuild)
{
    EXPECT_EQ(field(QStringLiteral("Package")), QStringLiteral("larkspur"));
    EXPECT_EQ(field(QStringLiteral("Version")), QStringLiteral(LARKSPUR_TEST_VERSION));
    const ProgramRun arch = runProgram(QStringLiteral("dpkg"), { QStringLiteral("--print-architecture") });
    EXPECT_EQ(field(QStringLiteral("Architecture")), arch.out.trimmed());
    EXPECT_FALSE(field(QStringLiteral("Description")).isEmpty());
    EXPECT_FALSE(field(QStringLiteral("Maintainer")).isEmpty());
}

TEST_F(DebianPackage, DependsNamesWhatTheProgramLinksAndLoads)
{
    const QStringList depends = dependencies();
    const char* const needed[] = {
        // loaded at run time and never linked, which no library scan finds
        "qt6-qpa-plugins", // platform plugins (xcb itself, in later Debian releases)
        "fonts-liberation", // the reports' fonts
        // linked, found by dpkg-shlibdeps, and holding plugins Qt loads
        "libqt6gui6", // xcb, offscreen and the GIF, JPEG and ICO picture plugins
        "libqt6printsupport6", // the printer plugin
        "libqt6svg6", // the icons
        "libqt6charts6", // the summary's charts
        "libqt6core6",
        "libqt6widgets6",
        "libsqlite3-0",
        "libc6",
        "libstdc++6",
    };
    for (const char* package : needed)
        EXPECT_EQ(depends.count(QLatin1String(package)), 1)
            << package
            << " is not named once in Depends: " << depends.join(QStringLiteral(", ")).toStdString();
}

TEST_F(DebianPackage, RecommendsTheFontsOfEveryScript)
{
    // Card names in Japanese, Korean, Chinese, Arabic, Greek or Cyrillic print as
    // letters only where a font holds them; Liberation Sans holds none of the East
    // Asian or Arabic ones.
    const QStringList recommends = dependencies(QStringLiteral("Recommends"));
    for (const char* package : { "fonts-noto-core", "fonts-noto-cjk" })
        EXPECT_EQ(recommends.count(QLatin1String(package)), 1)
            << package
            << " is not named once in Recommends: " << recommends.join(QStringLiteral(", ")).toStdString();
}

TEST_F(DebianPackage, HoldsTheFilesOfAnInstallUnderUsr)
{
    const ProgramRun run = runProgram(QStringLiteral("dpkg-deb"), { QStringLiteral("-c"), deb });
    ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
    QStringList files;
    for (const QString& line : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char('d')))
            continue; // a folder
        const QString path = line.section(QLatin1Char(' '), -1);
        EXPECT_TRUE(path.startsWith(QLatin1String("./usr/"))) << path.toStdString();
        files << path.mid(6);
    }
    files.sort();
    EXPECT_EQ(files, expectedInstalledFiles());
}

TEST_F(DebianPackage, ItsProgramRunsWithoutADisplay)
{
    QTemporaryDir root;
    const ProgramRun extract
        = runProgram(QStringLiteral("dpkg-deb"), { QStringLiteral("-x"), deb, root.path() });
    ASSERT_EQ(extract.exitCode, 0) << extract.describe().toStdString();
    const ProgramRun run = runProgram(
        root.filePath(QStringLiteral("usr/bin/larkspur")), { QStringLiteral("--version") }, withoutDisplay());
    EXPECT_EQ(run.exitCode, 0) << run.describe().toStdString();
    EXPECT_EQ(run.out.trimmed(), QStringLiteral("Larkspur " LARKSPUR_TEST_VERSION));
}

// ---- Into the system and out again (asked for, as root) --------------------------

// Installing into the running system is for a machine set aside for it (a
// container, a CI runner): only when LARKSPUR_SYSTEM_TESTS=1 says so.
bool systemTestsAsked()
{
    return qgetenv("LARKSPUR_SYSTEM_TESTS") == "1";
}

QString packageStatus()
{
    const ProgramRun run = runProgram(QStringLiteral("dpkg-query"),
        { QStringLiteral("-W"), QStringLiteral("-f=${Status}"), QStringLiteral("larkspur") });
    return run.exitCode == 0 ? run.out.trimmed() : QString();
}

// dpkg refuses while another dpkg or apt holds its lock: wait a little for it.
ProgramRun runDpkg(const QStringList& arguments)
{
    ProgramRun run;
    for (int attempt = 0; attempt < 30; ++attempt) {
        run = runProgram(QStringLiteral("dpkg"), arguments);
        if (run.exitCode == 0 || !run.err.contains(QLatin1String("lock")))
            break;
        QThread::sleep(2);
    }
    return run;
}

TEST_F(DebianPackage, InstallsIntoTheSystemRunsAndRemovesCleanly)
{
    if (!systemTestsAsked())
        GTEST_SKIP() << "installs the package into this system; set LARKSPUR_SYSTEM_TESTS=1 (as root) "
                        "to run it";
    if (geteuid() != 0)
        GTEST_SKIP() << "installing a package needs root";
    // One such test at a time on this machine, whichever build runs it.
    QLockFile lock(QDir::temp().filePath(QStringLiteral("larkspur-package-test.lock")));
    ASSERT_TRUE(lock.tryLock(300000));
    if (packageStatus() == QLatin1String("install ok installed"))
        GTEST_SKIP() << "a larkspur package is installed already; it is left alone";

    struct Removal
    {
        bool armed = false;
        ~Removal()
        {
            if (armed)
                runDpkg({ QStringLiteral("-r"), QStringLiteral("larkspur") });
        }
    } removal;

    const ProgramRun install = runDpkg({ QStringLiteral("-i"), deb });
    removal.armed = true;
    ASSERT_EQ(install.exitCode, 0) << install.describe().toStdString();
    EXPECT_EQ(packageStatus(), QStringLiteral("install ok installed"));

    const ProgramRun run
        = runProgram(QStringLiteral("/usr/bin/larkspur"), { QStringLiteral("--version") }, withoutDisplay());
    EXPECT_EQ(run.exitCode, 0) << run.describe().toStdString();
    EXPECT_EQ(run.out.trimmed(), QStringLiteral("Larkspur " LARKSPUR_TEST_VERSION));
    const QString id = QStringLiteral(LARKSPUR_TEST_APP_ID);
    for (const QString& path : { QStringLiteral("/usr/share/applications/%1.desktop").arg(id),
             QStringLiteral("/usr/share/mime/packages/%1.xml").arg(id),
             QStringLiteral("/usr/share/metainfo/%1.metainfo.xml").arg(id),
             QStringLiteral("/usr/share/icons/hicolor/scalable/apps/%1.svg").arg(id) })
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();

    const ProgramRun remove = runDpkg({ QStringLiteral("-r"), QStringLiteral("larkspur") });
    removal.armed = false;
    ASSERT_EQ(remove.exitCode, 0) << remove.describe().toStdString();
    const QString status = packageStatus();
    EXPECT_TRUE(status.isEmpty() || status.endsWith(QLatin1String("not-installed"))) << status.toStdString();
    QStringList left;
    for (const QString& file : expectedInstalledFiles()) {
        if (QFile::exists(QStringLiteral("/usr/") + file))
            left << file;
    }
    EXPECT_TRUE(left.isEmpty()) << "left behind:\n  " << left.join(QStringLiteral("\n  ")).toStdString();
}

} // namespace
