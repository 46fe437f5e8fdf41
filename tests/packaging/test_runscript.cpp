// scripts/run.sh, run in a copy of the tree whose setup step only prints build
// progress (and fails when told to) and whose program prints the folder it was
// started in and the arguments it was given, one a line.

#include "packagingtools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using lark::test::runProgram;

// Creates the parent folders, writes the text over whatever was there and adds the owner's execute
// bit to the permissions the file already has. Returns false when the file cannot be opened or
// made executable.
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
    void SetUp() override
    {
        ASSERT_TRUE(tree.isValid());
        ASSERT_TRUE(QDir().mkpath(caller()));
        QFile original(QStringLiteral(LARKSPUR_TEST_SOURCE_DIR "/scripts/run.sh"));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        ASSERT_TRUE(writeExecutable(root() + QStringLiteral("/scripts/run.sh"), original.readAll()));
        // Writes to both output streams, so a leak from either can be told apart. It fails, with
        // code 2, only when its first argument is --program-only and BUILD_FAILS is not empty;
        // other calls succeed.
        ASSERT_TRUE(writeExecutable(root() + QStringLiteral("/scripts/setup.sh"),
            "#!/bin/sh\n"
            "echo \"[ 50%] Building CXX object for $*\"\n"
            "echo \"a warning of the build\" >&2\n"
            "if [ \"$1\" = --program-only ] && [ -n \"$BUILD_FAILS\" ]; then echo \"error: it broke\"; exit "
            "2; fi\n"));
        // Called with "--report list" from home, this prints three lines: the home folder,
        // --report and list. printf is used because echo could take an argument such as -n as its
        // own option.
        ASSERT_TRUE(writeExecutable(root() + QStringLiteral("/build/src/larkspur"),
            "#!/bin/sh\npwd\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done\n"));
    }

    // The tests compare paths as text, and the temporary folder may be reached through a symbolic
    // link, so the links are resolved here once for every expected path.
    QString root() const { return QDir(tree.path()).canonicalPath(); }
    QString caller() const { return root() + QStringLiteral("/home"); }

    // run.sh started from caller() with `arguments`.
    lark::test::ProgramRun runScript(const QStringList& arguments, bool buildFails = false)
    {
        // With bash -c, the first word after the command text becomes $0 and the rest become "$@".
        // Here $0 is the caller's folder and "$@" is the path of run.sh followed by the arguments,
        // so quoting keeps spaces intact. If cd fails, the script is not started and the exit code
        // is not zero.
        QStringList command { QStringLiteral("-c"), QStringLiteral("cd \"$0\" && exec bash \"$@\""), caller(),
            root() + QStringLiteral("/scripts/run.sh") };
        command += arguments;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A BUILD_DIR set in the shell that starts the tests must not leak in, as the tests expect
        // the build folder inside the tree.
        environment.remove(QStringLiteral("BUILD_DIR"));
        if (buildFails)
            environment.insert(QStringLiteral("BUILD_FAILS"), QStringLiteral("1"));
        return runProgram(QStringLiteral("bash"), command, environment);
    }

    // The folder the program was started in, then the arguments it received;
    // standard output holds nothing else.
    QStringList passedOn(const QStringList& arguments)
    {
        const lark::test::ProgramRun run = runScript(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.describe().toStdString();
        // Skipping empty parts drops the piece after the last newline. It would drop an empty
        // argument too, so the cases hold none.
        return run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir tree;
};

// The batch forms run in the caller's folder with their arguments as given, so
// that every relative path means that folder; the window runs in the build
// folder (beside the example catalogue) with its catalogue made absolute.
TEST_F(RunScript, RunsTheBatchFormsInTheCallersFolderAndMakesTheWindowsCatalogueAbsolute)
{
    const QString home = caller();
    const QString build = root() + QStringLiteral("/build");
    // The arguments given to run.sh, the folder the program should report and the arguments it
    // should receive.
    struct Case
    {
        QStringList given;
        QString folder;
        QStringList expected;
    };
    // Two cases open the window: a bare Mine.lkp, which becomes home/Mine.lkp, and -odd.lkp after
    // "--", where the "--" is passed on as well and only the name gains the folder. The others
    // start with an option and must come through unchanged, including --report=customreport
    // written as one word, an option after the catalogue, and --help with no file at all.
    const Case cases[] = {
        { { QStringLiteral("--report"), QStringLiteral("list") }, home,
            { QStringLiteral("--report"), QStringLiteral("list") } },
        { { QStringLiteral("Mine.lkp") }, build, { home + QStringLiteral("/Mine.lkp") } },
        { { QStringLiteral("--report"), QStringLiteral("justtitlereport"), QStringLiteral("--pdf"),
              QStringLiteral("cards.pdf"), QStringLiteral("--pages"), QStringLiteral("1-3"),
              QStringLiteral("Cards/Baseball.lkp") },
            home,
            { QStringLiteral("--report"), QStringLiteral("justtitlereport"), QStringLiteral("--pdf"),
                QStringLiteral("cards.pdf"), QStringLiteral("--pages"), QStringLiteral("1-3"),
                QStringLiteral("Cards/Baseball.lkp") } },
        { { QStringLiteral("--report=customreport"), QStringLiteral("--fields"),
              QStringLiteral("TITLE,ARTIST"), QStringLiteral("--sort"), QStringLiteral("TITLE"),
              QStringLiteral("--from"), QStringLiteral("A"), QStringLiteral("--to"), QStringLiteral("M"),
              QStringLiteral("/abs/Mine.lkp") },
            home,
            { QStringLiteral("--report=customreport"), QStringLiteral("--fields"),
                QStringLiteral("TITLE,ARTIST"), QStringLiteral("--sort"), QStringLiteral("TITLE"),
                QStringLiteral("--from"), QStringLiteral("A"), QStringLiteral("--to"), QStringLiteral("M"),
                QStringLiteral("/abs/Mine.lkp") } },
        { { QStringLiteral("--to-csv"), QStringLiteral("Mine.lkp"), QStringLiteral("--replace") }, home,
            { QStringLiteral("--to-csv"), QStringLiteral("Mine.lkp"), QStringLiteral("--replace") } },
        { { QStringLiteral("--from-csv"), QStringLiteral("Mine.csv") }, home,
            { QStringLiteral("--from-csv"), QStringLiteral("Mine.csv") } },
        { { QStringLiteral("--import-sheet"), QStringLiteral("sheet.csv"), QStringLiteral("--into"),
              QStringLiteral("Mine.lkp") },
            home,
            { QStringLiteral("--import-sheet"), QStringLiteral("sheet.csv"), QStringLiteral("--into"),
                QStringLiteral("Mine.lkp") } },
        { { QStringLiteral("--export-sheet"), QStringLiteral("Mine.lkp"), QStringLiteral("--out"),
              QStringLiteral("out.csv") },
            home,
            { QStringLiteral("--export-sheet"), QStringLiteral("Mine.lkp"), QStringLiteral("--out"),
                QStringLiteral("out.csv") } },
        { { QStringLiteral("--"), QStringLiteral("-odd.lkp") }, build,
            { QStringLiteral("--"), home + QStringLiteral("/-odd.lkp") } },
        { { QStringLiteral("--help") }, home, { QStringLiteral("--help") } },
    };
    // For Mine.lkp the expected list is the build folder, then home/Mine.lkp. EXPECT lets the
    // later cases run after a mismatch, and the message shows the arguments concerned.
    for (const Case& c : cases)
        EXPECT_EQ(passedOn(c.given), QStringList { c.folder } + c.expected)
            << c.given.join(QLatin1Char(' ')).toStdString();
}

// Build progress never reaches standard output (it is in the build folder's
// log); a failed build shows the end of that log on standard error and starts
// nothing.
TEST_F(RunScript, KeepsBuildProgressOffStandardOutputAndShowsAFailedBuild)
{
    const lark::test::ProgramRun built = runScript({ QStringLiteral("--report"), QStringLiteral("list") });
    EXPECT_EQ(built.exitCode, 0) << built.describe().toStdString();
    EXPECT_FALSE(built.out.contains(QStringLiteral("Building"))) << built.out.toStdString();
    EXPECT_TRUE(QFile::exists(root() + QStringLiteral("/build/run-build.log")));

    const lark::test::ProgramRun failed
        = runScript({ QStringLiteral("--report"), QStringLiteral("list") }, true);
    // Only a failure is asked for, not the setup step's own code 2.
    EXPECT_NE(failed.exitCode, 0);
    EXPECT_TRUE(failed.out.isEmpty()) << "the program ran: " << failed.out.toStdString();
    EXPECT_TRUE(failed.err.contains(QStringLiteral("the build failed"))) << failed.err.toStdString();
    EXPECT_TRUE(failed.err.contains(QStringLiteral("error: it broke"))) << failed.err.toStdString();
}

} // namespace
