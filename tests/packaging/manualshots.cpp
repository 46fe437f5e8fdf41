// The manual's pictures of the windows, drawn offscreen from the real windows
// over the example catalogue:
//
//     LARKSPUR_MANUAL_SHOTS=docs/manual/images build/tests/packaging/test_manual_shots
//
// Without LARKSPUR_MANUAL_SHOTS the test skips.

#include "catalogue/cataloguefile.h"
#include "catalogue/labelslots.h"
#include "catalogue/settings.h"
#include "catalogue/sharedcatalogue.h"
#include "mainwindow/captions.h"
#include "mainwindow/find.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/qt/customnamesdialog.h"
#include "mainwindow/qt/finddialog.h"
#include "mainwindow/qt/mainview.h"
#include "mainwindow/window.h"
#include "reports/customoptions.h"
#include "reports/preview.h"
#include "reports/qt/customoptionsdialog.h"
#include "reports/qt/previewdialog.h"
#include "reports/qt/printpagesdialog.h"
#include "reports/qt/progressdialog.h"
#include "reports/reportwindows.h"
#include "reports/shortreports.h"
#include "runtime/qt/pictures.h"
#include "runtime/qt/svgicon.h"
#include "runtime/weblinks.h"
#include "support/scriptedruntime.h"
#include "windows/about.h"
#include "windows/editors.h"
#include "windows/help.h"
#include "windows/notices.h"
#include "windows/qt/aboutdialog.h"
#include "windows/qt/helpdialog.h"
#include "windows/qt/noticedialog.h"
#include "windows/qt/summarydialog.h"
#include "windows/qt/textfielddialog.h"
#include "windows/qt/viewgraphicdialog.h"
#include "windows/summarywindow.h"
#include "windows/viewgraphic.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lark;

namespace {

// Gives the picture tests a writable copy of the example catalogue in a temporary folder, and a
// scripted runtime. A test fills the data a window shows, builds the window over it and passes it
// to save(), which writes the PNG. The shared catalogue outlives a test, so TearDown closes it and
// clears its name, or the next test would start with this one's path.
class ManualShots : public ::testing::Test
{
protected:
    // A skip or a failed ASSERT here keeps the test body from running, but TearDown still runs, so
    // close() is also reached when no catalogue was opened.
    void SetUp() override
    {
        target = qEnvironmentVariable("LARKSPUR_MANUAL_SHOTS");
        if (target.isEmpty())
            GTEST_SKIP() << "LARKSPUR_MANUAL_SHOTS is not set";
        ASSERT_TRUE(QDir().mkpath(target));
        ASSERT_TRUE(dir.isValid());
        catalogue = dir.filePath(QStringLiteral("Baseball.lkp"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(LARKSPUR_EXAMPLE_CATALOGUE), catalogue));
        // QFile::copy carries the example's permissions over, so a read-only source tree would
        // otherwise give a read-only catalogue.
        QFile::setPermissions(catalogue, QFile::ReadOwner | QFile::WriteOwner);
        slots.setDefaults();
        slots.resetToDefaults();
    }
    void TearDown() override
    {
        sharedCatalogue().close();
        sharedCatalogue().name.clear();
    }

    // Shows the window only if the test has not done so already, then grabs it and closes it. The
    // name becomes the file name, so "find" ends up as find.png in the target folder. A failed
    // write is an EXPECT, so the remaining pictures of the same test are still drawn.
    void save(QWidget& window, const char* name)
    {
        if (!window.isVisible())
            window.show();
        // Showing and resizing leave events in the queue; they are handled here so that the grab
        // sees the finished layout.
        QApplication::processEvents();
        const QString file = QDir(target).filePath(QLatin1String(name) + QStringLiteral(".png"));
        EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
        window.close();
    }

    QString target;
    QTemporaryDir dir;
    QString catalogue;
    ScriptedRuntime rt;
    // Declared after rt because it is built from it: members are destroyed in reverse order, so
    // this goes before the runtime does.
    ScopedRuntime installed { rt };
    LabelSlots slots;
};

TEST_F(ManualShots, MainWindow)
{
    SettingsFile settings;
    // Settings live in the temporary folder, which keeps the user's own out of the picture.
    settings.setPath(dir.filePath(QStringLiteral("Larkspur.ini")));
    QtMainView view(rt);
    MainWindow w(view, rt, sharedCatalogue(), settings, slots);
    // Has to be set before startUp(), which is handed the window with the catalogue already named.
    w.commandLineCatalogue = catalogue;
    startUp(w);
    // A maximised window would not keep the size set next, so the normal state comes first.
    view.showNormal();
    view.resize(view.dialogUnits().size(429, 290));
    save(view, "mainwindow");
}

TEST_F(ManualShots, SmallWindows)
{
    FindPrompt prompt { QStringLiteral("Rookie"), true };
    FindDialog find(rt, prompt);
    save(find, "find");

    CardRecord record;
    record.cardName = QStringLiteral("Benny Calloway");
    record.brand = QStringLiteral("Halcyon");
    buildKeys(record);
    record.notes = QStringLiteral("Printed off-centre, which makes it a talking point.\r\n"
                                  "Factory crease near the top edge.\r\nStill one of my favourites.");
    TextFieldDialog notes(CommentWindow::definition(), record);
    save(notes, "notes");

    CustomNames names(slots);
    CustomNamesDialog customNames(rt, names);
    save(customNames, "customnames");

    report::PrintPagesPrompt pages;
    report::PrintPagesDialog printPages(pages);
    save(printPages, "printpages");

    report::ProgressWindow progress;
    progress.title = QStringLiteral("Generating Report");
    progress.percent = 24;
    progress.percentText = QStringLiteral(" 24% Completed");
    report::ProgressDialog progressDialog(progress);
    save(progressDialog, "progress");

    AboutDialog about(rt, AboutWindow { QString::fromLatin1(kDefaultMakerPage) });
    save(about, "about");

    NoticeDialog newFile(NewFileOpenedNotice::layout());
    save(newFile, "newfile");

    const QString picture = dir.filePath(QStringLiteral("card.png"));
    // The viewer takes a path, not an image, so a picture has to exist on disk first; the
    // program's icon serves, drawn at 180.
    ASSERT_TRUE(renderSvg(QString::fromLatin1(kProgramIconFile), 180).save(picture));
    ViewGraphicDialog viewer(ViewGraphicWindow { picture });
    save(viewer, "viewgraphic");

    sharedCatalogue().name = catalogue;
    // This is a reference, so customKey is written into the state that the options are then built
    // over.
    report::CustomReportState& state = report::customReportState();
    state.customKey = QStringLiteral("Category");
    report::CustomOptions options(state, sharedCatalogue(), slots, buildTempFieldQueue(slots));
    for (int field : { 0, 1, 10 })
        options.setChecked(field, true);
    report::CustomOptionsDialog customOptions(options);
    save(customOptions, "customreport");

    HelpDialog help(rt, HelpManual::builtIn());
    help.resize(860, 560);
    help.start(HelpWindow { HelpStart::Search, QStringLiteral("duplicate") });
    // Stands in for pressing Enter in the search field, once start() has opened the search with
    // its word.
    Q_EMIT help.searchField()->returnPressed();
    save(help, "help");
}

TEST_F(ManualShots, Summary)
{
    CatalogueFile file(catalogue);
    ASSERT_TRUE(file.open(OpenMode::ReadOnly));
    SummaryWindow window;
    // The window only points at the file and the slots, so both must outlive the dialog; the file
    // is closed after the picture is saved.
    window.file = &file;
    window.slots = &slots;
    window.contents.choices = summaryChoices(slots);
    ASSERT_TRUE(readSummary(file, window.contents));
    SummaryDialog dialog(rt, window);
    dialog.resize(1000, 800);
    save(dialog, "summary");
    file.close();
}

// The value report of the example catalogue, as its run hands it to the preview.
TEST_F(ManualShots, Preview)
{
    sharedCatalogue().name = catalogue;
    rt.answerWindow<report::ProgressWindow>([this](report::ProgressWindow& window) {
        bool closed = false;
        window.redraw = [] {};
        window.close = [&closed] { closed = true; };
        window.opened();
        // No event loop runs here, so the report's timers are fired by hand. The front one is
        // looked up afresh on every turn, since firing can change the list, and the loop also ends
        // when no timer is left, so a run that never closes its window cannot hang the test.
        while (!closed && !rt.runningTimers().empty())
            rt.fireTimer(rt.runningTimers().front());
        return WindowResult::Completed;
    });
    rt.answerWindow<report::PrintPagesPrompt>(
        [](report::PrintPagesPrompt&) { return WindowResult::Completed; });
    report::Pages pages;
    rt.answerWindow<report::ReportPreview>([&pages](report::ReportPreview& preview) {
        // Copies the pages out while the report's preview is being answered, so that a dialog can
        // be built over them after the run.
        pages = *preview.pages;
        return WindowResult::Cancelled;
    });
    report::justValueReport(sharedCatalogue(), labelSlots());
    // Also catches a run that never reached the preview, as pages then stays empty.
    ASSERT_FALSE(pages.empty());
    report::PreviewDialog preview(rt, pages);
    preview.resize(720, 560);
    preview.show();
    preview.acrossBox()->setValue(2);
    save(preview, "preview");
}

} // namespace
