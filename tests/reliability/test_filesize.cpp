// The batch import, export and report under a file-size limit (RLIMIT_FSIZE,
// as `ulimit -f` sets it, or a disk quota): the program ends with a clear error
// and a non-zero status, never by the signal the system sends for such a
// write, and the file of the target's name stays as it was.

#include "reliability.h"
#include "support/session.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace lark;
using namespace lark::test;

namespace {

struct BatchForm
{
    const char* name;
    QStringList arguments; // in the folder of the files below
    const char* target;
    const char* failure; // how its error begins on standard error
    const char* reason; // why, in the system's words, beside the file named; null: not checked
};

void PrintTo(const BatchForm& value, std::ostream* out)
{
    *out << value.name;
}

const BatchForm kForms[] = {
    { "import", { "--from-csv", "cards.CSV", "--replace" }, "cards.LKP", "Error: ", nullptr },
    { "export", { "--to-csv", "cards.lkp", "--replace" }, "cards.CSV", "Error: ", "File too large" },
    { "report", { "--report", "justtitlereport", "--pdf", "cards.pdf", "cards.lkp" }, "cards.pdf",
        "Can't write ", "File too large" },
    { "sheet", { "--export-sheet", "cards.lkp", "--out", "sheet.csv", "--replace" }, "sheet.csv",
        "Error: ", "File too large" },
};

struct Outcome
{
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QString errors;
};

// The program on its batch form in `folder`, its writes limited to `limit`
// bytes a file (none: no limit). The child starts with the system's default
// for SIGXFSZ, whatever this test process does with it.
Outcome runProgram(const QString& folder, const QStringList& arguments, std::optional<rlim_t> limit)
{
    QProcess program;
    program.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* variable : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        env.insert(QString::fromLatin1(variable), folder + QStringLiteral("/home"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.setChildProcessModifier([limit] {
        std::signal(SIGXFSZ, SIG_DFL);
        if (limit) {
            rlimit l {};
            getrlimit(RLIMIT_FSIZE, &l);
            l.rlim_cur = *limit;
            setrlimit(RLIMIT_FSIZE, &l);
        }
    });
    program.start(QStringLiteral(LARKSPUR_PROGRAM), arguments);
    Outcome run;
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
    }
    run.exitStatus = program.exitStatus();
    run.exitCode = program.exitCode();
    run.errors = QString::fromLocal8Bit(program.readAllStandardError());
    return run;
}

class FileSizeLimit : public ::testing::TestWithParam<BatchForm>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.filePath(QStringLiteral("home")));
        makeCatalogue(dir.filePath(QStringLiteral("cards.lkp")), numberedCards(40));
        writeFile(dir.filePath(QStringLiteral("cards.CSV")), "\"the CSV of last week\"\r\n");
        makeCatalogue(dir.filePath(QStringLiteral("cards.LKP")), numberedCards(2));
        writeFile(dir.filePath(QStringLiteral("cards.pdf")), "%PDF-1.4 the report of last week\n");
        writeFile(dir.filePath(QStringLiteral("sheet.csv")), "Card Name\r\nthe sheet of last week\r\n");
    }

    QTemporaryDir dir;
};

TEST_P(FileSizeLimit, EndsWithAClearErrorAndKeepsTheTarget)
{
    const BatchForm& form = GetParam();
    const QString target = dir.filePath(QString::fromLatin1(form.target));
    if (QString::fromLatin1(form.name) == QStringLiteral("import")) {
        // The import reads the CSV that the export would write.
        const Outcome exported = runProgram(dir.path(), kForms[1].arguments, std::nullopt);
        ASSERT_EQ(exported.exitCode, 0) << exported.errors.toStdString();
    }

    for (rlim_t limit : { rlim_t(0), rlim_t(2048) }) {
        SCOPED_TRACE(testing::Message() << "limit " << limit << " bytes");
        const QByteArray before = readFile(target);
        const QStringList files = filesIn(dir.path());
        const Outcome run = runProgram(dir.path(), form.arguments, limit);
        EXPECT_EQ(run.exitStatus, QProcess::NormalExit) << "ended by a signal";
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.errors.startsWith(QLatin1String(form.failure))) << run.errors.toStdString();
        if (form.reason) {
            EXPECT_TRUE(run.errors.contains(QLatin1String(form.reason))) << run.errors.toStdString();
            EXPECT_TRUE(run.errors.contains(QLatin1String(form.target)))
                << "the file is named: " << run.errors.toStdString();
        }
        EXPECT_EQ(readFile(target), before);
        EXPECT_EQ(filesIn(dir.path()), files) << "a piece of the output was left behind";
    }
    // Without the limit the same command writes its file.
    const QByteArray before = readFile(target);
    const Outcome run = runProgram(dir.path(), form.arguments, std::nullopt);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_NE(readFile(target), before);
}

INSTANTIATE_TEST_SUITE_P(BatchForms, FileSizeLimit, ::testing::ValuesIn(kForms),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
