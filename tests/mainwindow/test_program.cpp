// The program entry, run as collectors run it: --help and --version answer
// without a display, and with no display the window's form says so in one
// line and ends with a non-zero status. The About box and the splash name the
// same version as --version.

#include "windows/about.h"
#include "windows/splash.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Outcome
{
    int status = -1;
    QString out;
    QString err;
};

// Runs the program with no display at all, no runtime folder (as cron runs it)
// and configuration and data folders of its own, in `folder` or a new one.
Outcome runProgram(const QStringList& arguments, const QString& folder = {})
{
    QTemporaryDir config;
    const QString home = folder.isEmpty() ? config.path() : folder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR" })
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home);
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(home);
    program.start(QStringLiteral(LARKSPUR_PROGRAM), arguments);
    EXPECT_TRUE(program.waitForFinished(30000)) << "the program did not end";
    Outcome run;
    run.status = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.out = QString::fromLocal8Bit(program.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(program.readAllStandardError());
    return run;
}

TEST(Program, VersionAndHelpNeedNoDisplay)
{
    const Outcome version = runProgram({ QStringLiteral("--version") });
    EXPECT_EQ(version.status, 0) << version.err.toStdString();
    EXPECT_EQ(version.out, QStringLiteral("Larkspur %1\n").arg(QStringLiteral(LARKSPUR_VERSION)));

    const Outcome help = runProgram({ QStringLiteral("--help") });
    EXPECT_EQ(help.status, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("[CATALOGUE]"))) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("--report"))) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("--to-csv"))) << help.out.toStdString();
}

TEST(Program, AboutBoxAndSplashNameTheVersionThatVersionPrints)
{
    const Outcome version = runProgram({ QStringLiteral("--version") });
    ASSERT_EQ(version.status, 0) << version.err.toStdString();
    const QString full = version.out.trimmed().section(QLatin1Char(' '), 1);
    ASSERT_EQ(full.count(QLatin1Char('.')), 2) << full.toStdString(); // major.minor.patch
    const QString release = full.section(QLatin1Char('.'), 0, 1);
    EXPECT_EQ(lark::aboutHeading(), QStringLiteral("Larkspur v") + release);
    EXPECT_EQ(lark::splashVersionText(), QStringLiteral("Version ") + release);
}

TEST(Program, WithoutADisplayTheWindowSaysSoInOneLine)
{
    for (const QStringList& arguments : { QStringList {}, QStringList { QStringLiteral("Cards.lkp") } }) {
        const Outcome run = runProgram(arguments);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.err.count(u'\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("no display"))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

// Cron mails whatever a job prints on standard error: every batch form that
// succeeds prints nothing there, with no display and no XDG_RUNTIME_DIR.
TEST(Program, ABatchRunThatSucceedsPrintsNothingOnStandardError)
{
    QTemporaryDir folder;
    {
        QFile csv(folder.filePath(QStringLiteral("cards.csv")));
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write("Card Name\n\"Tobias Wrenfield\",\"72680\",12.50\n");
    }
    struct Row
    {
        const char* name;
        QStringList arguments;
        const char* output; // expected in the file named, or on standard output
    };
    const Row rows[] = {
        { "--from-csv", { QStringLiteral("--from-csv"), QStringLiteral("cards.csv") }, "cards.LKP" },
        { "--to-csv", { QStringLiteral("--to-csv"), QStringLiteral("cards.LKP") }, "cards.CSV" },
        { "--report list", { QStringLiteral("--report"), QStringLiteral("list") }, "short-by-card-name" },
        { "--report to PDF",
            { QStringLiteral("--report"), QStringLiteral("justtitlereport"), QStringLiteral("--pdf"),
                QStringLiteral("cards.pdf"), QStringLiteral("cards.LKP") },
            "cards.pdf" },
    };
    for (const Row& row : rows) {
        const Outcome run = runProgram(row.arguments, folder.path());
        EXPECT_EQ(run.status, 0) << row.name << ": " << run.err.toStdString();
        EXPECT_EQ(run.err.toStdString(), "") << row.name;
        const QString output = QString::fromLatin1(row.output);
        EXPECT_TRUE(QFile::exists(folder.filePath(output)) || run.out.contains(output))
            << row.name << ": " << run.out.toStdString();
    }

    // A failure still says what went wrong, and nothing else for a conversion.
    const Outcome failed
        = runProgram({ QStringLiteral("--to-csv"), QStringLiteral("none.lkp") }, folder.path());
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err,
        QStringLiteral("Error: File Not Found\nThe catalogue %1 does not exist\n")
            .arg(folder.filePath(QStringLiteral("none.lkp"))));
}

// A batch run that fails prints its own message alone: nothing of what Qt
// says as its platform starts without XDG_RUNTIME_DIR (as under cron).
TEST(Program, AFailingBatchRunPrintsOnlyItsOwnMessage)
{
    QTemporaryDir folder;
    struct Row
    {
        const char* name;
        QStringList arguments;
        int status;
        QString err; // %1: the folder
    };
    const Row rows[] = {
        { "a report of a missing catalogue",
            { QStringLiteral("--report"), QStringLiteral("short-by-card-name"), QStringLiteral("--pdf"),
                QStringLiteral("out.pdf"), QStringLiteral("missing.lkp") },
            1, QStringLiteral("Cannot open catalogue missing.lkp: no such file\n") },
        { "a report with no catalogue, none used before",
            { QStringLiteral("--report"), QStringLiteral("short-by-value"), QStringLiteral("--pdf"),
                QStringLiteral("values.pdf"), QStringLiteral("--pages"), QStringLiteral("1-3") },
            2,
            QStringLiteral("No catalogue was named, and none was used before: name the catalogue the report "
                           "is made from after the options.\nUsage: larkspur --report NAME --pdf OUT.pdf "
                           "[--pages FROM-TO] CATALOGUE\n") },
        { "a spreadsheet export of a missing catalogue",
            { QStringLiteral("--export-sheet"), QStringLiteral("missing.lkp") }, 1,
            QStringLiteral("Error: File Not Found (%1/missing.lkp)\n") },
    };
    for (const Row& row : rows) {
        const Outcome run = runProgram(row.arguments, folder.path());
        EXPECT_EQ(run.status, row.status) << row.name;
        EXPECT_EQ(run.err.toStdString(),
            QString(row.err).replace(QStringLiteral("%1"), folder.path()).toStdString())
            << row.name;
        EXPECT_TRUE(run.out.isEmpty()) << row.name << ": " << run.out.toStdString();
        EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("out.pdf")))) << row.name;
    }
}

TEST(Program, MistakesOnTheCommandLineAreAnswered)
{
    const Outcome two = runProgram({ QStringLiteral("a.lkp"), QStringLiteral("b.lkp") });
    EXPECT_EQ(two.status, 2);
    EXPECT_TRUE(two.err.contains(QStringLiteral("one catalogue"))) << two.err.toStdString();

    const Outcome unknown = runProgram({ QStringLiteral("--no-such-option") });
    EXPECT_NE(unknown.status, 0);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("no-such-option"))) << unknown.err.toStdString();
}

} // namespace
