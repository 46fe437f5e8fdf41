#pragma once
// What the packaging tests share: running the desktop's tools and listing a tree.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace lark::test {

struct ProgramRun
{
    bool started = false;
    int exitCode = -1;
    QString out;
    QString err;
    QString describe() const; // exit code and both outputs, for a failing test's message
};

// Runs `program` to its end (at most a minute) and collects what it printed.
ProgramRun runProgram(const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// Whether `program` is on the PATH; the tests that need it skip without it.
bool haveProgram(const QString& program);

// The files (and links) under `root`, relative to it, sorted.
QStringList filesUnder(const QString& root);

// The environment without a display: no X, no Wayland, no Qt platform chosen.
QProcessEnvironment withoutDisplay();

} // namespace lark::test
