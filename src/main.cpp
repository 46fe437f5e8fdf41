// The program entry: `larkspur [CATALOGUE]` runs the main window; the batch
// forms run a report or a conversion without one. The command line is read
// before any window system is touched, so --help, --version and the batch
// forms work over ssh or from cron.

#include "catalogue/backup.h"
#include "catalogue/errorcheck.h"
#include "catalogue/settings.h"
#include "csv/batch.h"
#include "csv/qt/registercsvwindows.h"
#include "csv/sheetbatch.h"
#include "csv/summarysheet.h"
#include "mainwindow/qt/customnamesdialog.h"
#include "mainwindow/qt/finddialog.h"
#include "mainwindow/qt/runmainwindow.h"
#include "reports/batch.h"
#include "reports/qt/previewdialog.h"
#include "reports/qt/registerreportwindows.h"
#include "runtime/qt/qtruntime.h"
#include "runtime/texts.h"
#include "runtime/translations.h"
#include "windows/qt/registerwindows.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <optional>

namespace {

void nameTheProgram()
{
    QCoreApplication::setApplicationName(QStringLiteral("Larkspur"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LARKSPUR_VERSION));
}

void describeCommandLine(QCommandLineParser& parser)
{
    parser.setApplicationDescription(lark::CommandLineText::tr(
        "Larkspur, a catalogue for collectors of sports trading cards.\n"
        "Without options it opens CATALOGUE, or the catalogue used last.\n"
        "The reports and conversions run without a window and exit with 0 when done, 1 when\n"
        "they failed, 2 for a wrong command line, and 3 when --from-csv made the catalogue\n"
        "but could not read some values (listed on standard error)."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("catalogue"),
        lark::CommandLineText::tr("The catalogue (.lkp) to open; it becomes the current one."),
        lark::CommandLineText::tr("[CATALOGUE]"));
    lark::report::addReportBatchOptions(parser);
    parser.addOptions(lark::csvBatchOptions());
    parser.addOptions(lark::sheetBatchOptions());
    parser.addOptions(lark::summaryBatchOptions());
}

bool isBatch(const QCommandLineParser& parser)
{
    return lark::report::isReportBatch(parser) || parser.isSet(QStringLiteral("to-csv"))
        || parser.isSet(QStringLiteral("from-csv")) || lark::isSheetBatch(parser)
        || lark::isSummaryBatch(parser);
}

// Whether a window can be opened: a platform chosen, or an X or Wayland display named.
bool haveDisplay()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// What Qt itself reports while a batch form runs (a missing XDG_RUNTIME_DIR when
// its platform starts, say) is not the collector's business: standard error
// carries the program's own messages alone, nothing when the run succeeds (so
// cron mails no one) and only the program's message when it fails. A fatal
// message still goes out, as the last word before the program ends.
class QuietDiagnostics
{
public:
    QuietDiagnostics() { m_previous = qInstallMessageHandler(&QuietDiagnostics::drop); }
    ~QuietDiagnostics() { qInstallMessageHandler(m_previous); }
    QuietDiagnostics(const QuietDiagnostics&) = delete;
    QuietDiagnostics& operator=(const QuietDiagnostics&) = delete;

private:
    static void drop(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
    }

    QtMessageHandler m_previous = nullptr;
};

int runBatch(int argc, char** argv, const QCommandLineParser& parser, const QString& settingsPath)
{
    const QuietDiagnostics diagnostics;
    int status = 0;
    if (lark::report::isReportBatch(parser)) {
        // No window opens: Qt's offscreen platform serves the fonts and the PDF writer.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        nameTheProgram();
        const lark::ProgramTranslations translations;
        status = lark::report::runReportBatch(parser, settingsPath);
    } else {
        // A conversion draws nothing: no window system is started at all.
        QCoreApplication app(argc, argv);
        nameTheProgram();
        const lark::ProgramTranslations translations;
        status = lark::isSummaryBatch(parser) ? lark::runSummaryBatchFromCommandLine(parser, settingsPath)
            : lark::isSheetBatch(parser)
            ? lark::runSheetBatchFromCommandLine(parser, settingsPath).value_or(lark::kBatchUsage)
            : lark::runCsvBatchFromCommandLine(parser).value_or(lark::kBatchUsage);
    }
    return status;
}

int runWindow(int argc, char** argv, const QString& catalogue)
{
    QApplication app(argc, argv);
    nameTheProgram();
    const lark::ProgramTranslations translations;
    QGuiApplication::setDesktopFileName(
        QStringLiteral("org.example.Larkspur")); // the launcher's icon on Wayland
    lark::QtRuntime runtime;
    lark::ScopedRuntime installed(runtime);
    lark::installStoreHaltHook();
    lark::registerStandardWindows(runtime);
    lark::registerCaptionWindows(runtime);
    lark::registerFindWindow(runtime);
    lark::report::registerReportWindows(runtime);
    lark::report::registerPreviewWindow(runtime);
    lark::registerCsvWindows(runtime);
    lark::runMainWindow(catalogue);
    return 0;
}

// The window form's mistakes, told while the command line's translations are
// installed: a status to end with, or none when the window can open.
std::optional<int> windowFormFault(const QCommandLineParser& parser)
{
    if (parser.positionalArguments().size() > 1) {
        std::fprintf(stderr, "larkspur: %s\n",
            qPrintable(lark::CommandLineText::tr("give one catalogue at most (see larkspur --help)")));
        return 2;
    }
    if (!haveDisplay()) {
        std::fprintf(stderr, "larkspur: %s\n",
            qPrintable(lark::CommandLineText::tr("no display to open the window on (DISPLAY is not set)")));
        return 1;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    // A write past the file-size limit fails with an error the program reports, instead of ending it.
    std::signal(SIGXFSZ, SIG_IGN);
    QCommandLineParser parser;
    {
        // Reading the command line needs no window system.
        QCoreApplication reader(argc, argv);
        nameTheProgram();
        const lark::ProgramTranslations translations;
        describeCommandLine(parser);
        parser.process(reader); // answers --help, --version and mistakes, and ends
        if (!isBatch(parser)) {
            if (const std::optional<int> status = windowFormFault(parser))
                return *status;
        }
    }

    const QString settingsPath = lark::defaultSettingsPath();
    lark::programSettings().setPath(settingsPath);
    lark::setBackupFolder(lark::defaultBackupFolder());
    if (isBatch(parser))
        return runBatch(argc, argv, parser, settingsPath);

    const QStringList positional = parser.positionalArguments();
    const QString catalogue = positional.isEmpty()
        ? QString()
        : QDir::cleanPath(QFileInfo(positional.first()).absoluteFilePath());
    return runWindow(argc, argv, catalogue);
}
