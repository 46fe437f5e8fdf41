// The helper of the kill test: the main window on the scripted runtime, started
// on the catalogue named on the command line, edits and saves its cards round
// and round (with an undo now and then) until it is killed.
//
//     reliability_saver CATALOGUE BACKUPFOLDER
//
// It prints "ready" once the catalogue is open, then "saved N" after each save.

#include "support/editfixture.h"

#include "catalogue/backup.h"
#include "catalogue/settings.h"
#include "mainwindow/mainwindow.h"

#include <QGuiApplication>

#include <cstdio>

using namespace lark;
using namespace lark::test;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: reliability_saver CATALOGUE BACKUPFOLDER\n");
        return 2;
    }
    setBackupFolder(QString::fromLocal8Bit(argv[2]));

    Session s;
    writeCurrentFile(s.settings, QString::fromLocal8Bit(argv[1]));
    s.start();
    const int cards = s.view.listRowCount();
    if (!s.file.isOpen() || cards == 0) {
        std::fprintf(stderr, "the catalogue did not open: %s\n", qPrintable(s.view.status));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    for (int round = 1;; ++round) {
        // A click on another line saves the card edited before it.
        clickLine(s, round % cards + 1);
        if (round % 7 == 0) {
            press(s, Control::Undo);
        } else {
            enter(s, Control::Team);
            type(s, Control::Team, QStringLiteral("Round %1").arg(round));
        }
        if (!s.rt.messages().empty()) {
            std::fprintf(stderr, "%s\n", qPrintable(s.rt.transcript()));
            return 1;
        }
        std::printf("saved %d\n", round);
        std::fflush(stdout);
    }
}
