// scripts/run.sh, run in a copy of the tree whose setup step does nothing and
// whose program prints the arguments it was given, one a line.

#include "packagingtools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using lark::test::runProgram;

// Creates the folders above the file as needed. The file is closed before it gets its execute
// permission, so the whole text is on disk when it is run.
bool writeExecutable(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text);
    file.close();
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

class RunScript : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test's body from running, so no script is started in a
    // half-built tree.
    void SetUp() override
    {
        ASSERT_TRUE(tree.isValid());
        ASSERT_TRUE(QDir().mkpath(caller()));
        QFile original(QStringLiteral(LARKSPUR_TEST_SOURCE_DIR "/scripts/run.sh"));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        ASSERT_TRUE(writeExecutable(root() + QStringLiteral("/scripts/run.sh"), original.readAll()));
        ASSERT_TRUE(writeExecutable(root() + QStringLiteral("/scripts/setup.sh"), "#!/bin/sh\nexit 0\n"));
        // The quotes around $@ and $a keep an argument with spaces in one piece, on one line of
        // output.
        ASSERT_TRUE(writeExecutable(root() + QStringLiteral("/build/src/larkspur"),
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done\n"));
    }

    // Links in the path are resolved, because the temporary folder may be reached through one and
    // the expected paths are compared letter for letter.
    QString root() const { return QDir(tree.path()).canonicalPath(); }
    QString caller() const { return root() + QStringLiteral("/home"); }

    // The arguments the program received when run.sh was started from caller() with `arguments`.
    QStringList passedOn(const QStringList& arguments)
    {
        // After -c and its command, bash takes the next argument as $0 and the rest as $@. So $0
        // is the folder to change to, and $@ is run.sh with its arguments, which need no quoting
        // of their own. With exec the exit code is that of run.sh.
        QStringList command { QStringLiteral("-c"), QStringLiteral("cd \"$0\" && exec bash \"$@\""), caller(),
            root() + QStringLiteral("/scripts/run.sh") };
        command += arguments;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A BUILD_DIR set in the developer's shell must not reach the script and change the
        // outcome.
        environment.remove(QStringLiteral("BUILD_DIR"));
        const lark::test::ProgramRun run = runProgram(QStringLiteral("bash"), command, environment);
        EXPECT_EQ(run.exitCode, 0) << run.describe().toStdString();
        // Skipping empty parts drops the piece after the last line break. An empty argument would
        // vanish too, so the cases use none.
        return run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir tree;
};

TEST_F(RunScript, PassesOptionsAndTheirValuesOnAndMakesOnlyTheCatalogueAbsolute)
{
    const QString home = caller();
    struct Case
    {
        QStringList given;
        QStringList expected;
    };
    // "Mine.lkp" alone is the catalogue and gets the caller's folder in front, but after --to-csv
    // it is that option's value and stays as given, as does cards.pdf after --pdf. A path that is
    // already absolute is unchanged. After "--" even "-odd.lkp" counts as a catalogue.
    const Case cases[] = {
        { { QStringLiteral("--report"), QStringLiteral("list") },
            { QStringLiteral("--report"), QStringLiteral("list") } },
        { { QStringLiteral("Mine.lkp") }, { home + QStringLiteral("/Mine.lkp") } },
        { { QStringLiteral("--report"), QStringLiteral("justtitlereport"), QStringLiteral("--pdf"),
              QStringLiteral("cards.pdf"), QStringLiteral("--pages"), QStringLiteral("1-3"),
              QStringLiteral("Cards/Baseball.lkp") },
            { QStringLiteral("--report"), QStringLiteral("justtitlereport"), QStringLiteral("--pdf"),
                QStringLiteral("cards.pdf"), QStringLiteral("--pages"), QStringLiteral("1-3"),
                home + QStringLiteral("/Cards/Baseball.lkp") } },
        { { QStringLiteral("--report=customreport"), QStringLiteral("--fields"),
              QStringLiteral("TITLE,ARTIST"), QStringLiteral("--sort"), QStringLiteral("TITLE"),
              QStringLiteral("--from"), QStringLiteral("A"), QStringLiteral("--to"), QStringLiteral("M"),
              QStringLiteral("/abs/Mine.lkp") },
            { QStringLiteral("--report=customreport"), QStringLiteral("--fields"),
                QStringLiteral("TITLE,ARTIST"), QStringLiteral("--sort"), QStringLiteral("TITLE"),
                QStringLiteral("--from"), QStringLiteral("A"), QStringLiteral("--to"), QStringLiteral("M"),
                QStringLiteral("/abs/Mine.lkp") } },
        { { QStringLiteral("--to-csv"), QStringLiteral("Mine.lkp"), QStringLiteral("--replace") },
            { QStringLiteral("--to-csv"), QStringLiteral("Mine.lkp"), QStringLiteral("--replace") } },
        { { QStringLiteral("--"), QStringLiteral("-odd.lkp") },
            { QStringLiteral("--"), home + QStringLiteral("/-odd.lkp") } },
        { { QStringLiteral("--help") }, { QStringLiteral("--help") } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(passedOn(c.given), c.expected) << c.given.join(QLatin1Char(' ')).toStdString();
}

} // namespace
