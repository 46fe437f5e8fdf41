/*
 * Runs external programs for the packaging tests and lists file trees. Failures come back as
 * values in ProgramRun, so the calling test decides what they mean.
 */
#include "packagingtools.h"

#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>

namespace lark::test {

QString ProgramRun::describe() const
{
    // Both outputs go in with one arg() call, so a %3 printed by the program stays as it is and is
    // not replaced by the error text.
    return QStringLiteral("exit %1\n--- out:\n%2\n--- err:\n%3").arg(exitCode).arg(out, err);
}

ProgramRun runProgram(
    const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    ProgramRun run;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        // exitCode keeps its -1 here, and err holds Qt's reason in place of program output.
        run.err = process.errorString();
        return run;
    }
    run.started = true;
    // A program that reads its input meets the end of it at once and does not wait.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        process.kill();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

bool haveProgram(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

QStringList filesUnder(const QString& root)
{
    QStringList files;
    // System is what brings in links whose target is missing.
    QDirIterator it(
        root, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext())
        files << base.relativeFilePath(it.next());
    files.sort();
    return files;
}

QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(QString::fromLatin1(name));
    return environment;
}

} // namespace lark::test
