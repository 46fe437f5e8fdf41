#pragma once
// The real Qt main window for the tests that drive it as the collector does:
// QTest's mouse and key clicks on the real widgets (offscreen), with real focus,
// completers and shortcuts, the window's logic on the scripted runtime. Each
// case has a working folder of its own (the first start looks for its
// catalogues there) and a settings file of its own; the shared catalogue file
// object is closed and emptied again when the case ends.

#include "catalogue/cardrecord.h"
#include "catalogue/labelslots.h"
#include "catalogue/settings.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/qt/mainview.h"
#include "support/catalogues.h"
#include "support/scriptedruntime.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class QLineEdit;

namespace lark::test {

class RealWindowTest : public ::testing::Test
{
public:
    void SetUp() override;
    void TearDown() override;

    QString path(const QString& name) const; // in the working folder
    QString example() const; // the working folder's current catalogue, "Example.lkp"

    // The window started on the example catalogue holding `cards` (after its
    // header record), active, so that its shortcuts work as on a desktop.
    void startWith(const std::vector<CardRecord>& cards);
    // What the event loop would run next: the window's queued events, the
    // logic's posted ones, `settleRounds` times over.
    void settle();

    // The collector's hand on the window; each settles afterwards.
    void clickLine(int line); // scrolled into view first, as the collector would
    void clickTab(int tab);
    void clickTab(const QString& caption);
    void press(Control button);
    // A click into the entry, its text selected with the keyboard, then typed over.
    void typeInto(Control entry, const QString& text);

    // What the window shows.
    QLineEdit* line(Control entry) const;
    QStringList lines() const; // as the list view reads them from its model
    QStringList tabs() const;

    // Set before SetUp runs: saves keep their backups in a folder of their own
    // (otherwise none are kept), and how many rounds a settle takes.
    bool keepBackups = false;
    int settleRounds = 1;

    // Made afresh by each SetUp, so a case that tears down and sets up again starts afresh.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QTemporaryDir> backups;
    QString previousFolder;
    ScriptedRuntime rt;
    ScopedRuntime installed { rt };
    SettingsFile settings;
    LabelSlots slots;
    std::unique_ptr<QtMainView> view;
    std::unique_ptr<MainWindow> w;
};

} // namespace lark::test
