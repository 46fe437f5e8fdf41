// The main window's start-up: the first start with and without the example
// catalogue, an existing "Newfile.lkp", the current catalogue from the settings
// file or the command line, and catalogues that cannot be opened.

#include "support/listfixture.h"
#include "support/session.h"

#include "mainwindow/filecommands.h"
#include "mainwindow/window.h"
#include "runtime/faultvfs.h"
#include "runtime/formats.h"
#include "windows/notices.h"
#include "windows/splash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::test;

namespace {

// Start-up reads its files from the session's own folder. A test picks a branch of the first start
// by putting a file at this path, or leaving it out, before it calls `start()`.
QString example(const Session& s)
{
    return s.path(QStringLiteral("Example.lkp"));
}
// The fallback catalogue in the same folder. Asking for the path creates nothing, so the tests can
// also use it to check that no such file was made.
QString newfile(const Session& s)
{
    return s.path(QStringLiteral("Newfile.lkp"));
}

// Covers the branch where neither file exists. The expectations inside the two answers run in the
// middle of `start()`, which is how the order splash, window, notice is checked; the rest look at
// the state it leaves behind.
TEST(FirstStart, WithoutExampleCreatesNewfileHoldingOnlyItsHeaderRecord)
{
    Session s;
    // The splash closes before the window opens; the notice comes after it.
    s.rt.answerWindow<SplashWindow>([&](SplashWindow&) {
        EXPECT_FALSE(s.view.opened);
        return 1;
    });
    s.rt.answerWindow<NewFileOpenedNotice>([&](NewFileOpenedNotice&) {
        EXPECT_TRUE(s.view.opened);
        EXPECT_EQ(s.view.caption, windowCaption(titleString(), newfile(s)));
        return 1;
    });
    // The answers have to be registered by now, because both windows are shown from inside this
    // call.
    s.start();

    EXPECT_EQ(s.rt.timesShown<NewFileOpenedNotice>(), 1);
    EXPECT_FALSE(s.w->state.newFile);
    EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
    EXPECT_EQ(s.w->state.cataloguePath, newfile(s));
    // The path is held twice, in the running state and in the settings file. Both must agree, or
    // the next start would open another catalogue.
    EXPECT_EQ(readCurrentFile(s.settings), newfile(s));
    EXPECT_TRUE(s.view.status.isEmpty()) << s.view.status.toStdString();
    EXPECT_EQ(s.view.rows, QStringList());

    // Closed first, so that the records are read back from the disk by path and not through the
    // catalogue start-up left open.
    s.file.close();
    const auto records = recordsIn(newfile(s));
    ASSERT_EQ(records.size(), 1u);
    // Positions count from 1 while the vector counts from 0: the header is position 1 at index 0,
    // and the first card of a filled catalogue is at index 1.
    EXPECT_EQ(records[0].position, 1);
    // The expected header is built after start-up from the runtime's date and time, so this holds
    // only while the scripted clock still gives the values it gave when the file was made.
    EXPECT_EQ(records[0].record, headerRecord(s.rt.today(), s.rt.timeOfDay()));
}

TEST(FirstStart, OpensExampleUnchangedWithoutNotice)
{
    Session s;
    const std::vector<CardRecord> cards = { card("Rookie 1987", "Acme", "Rookies"), card("Zebra") };
    makeCatalogue(example(s), cards);
    // Taken before start-up, so that the comparison below shows whether opening the catalogue
    // changed it.
    const auto before = recordsIn(example(s));

    s.start();

    EXPECT_EQ(s.rt.timesShown<NewFileOpenedNotice>(), 0);
    EXPECT_FALSE(QFileInfo::exists(newfile(s)));
    EXPECT_EQ(s.w->state.cataloguePath, example(s));
    EXPECT_EQ(readCurrentFile(s.settings), example(s));
    EXPECT_EQ(s.view.caption, windowCaption(titleString(), example(s)));
    EXPECT_TRUE(s.file.isOpen());
    EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();

    s.file.close();
    const auto after = recordsIn(example(s));
    // Stops the test on a different count; the loop indexes both vectors and would otherwise run
    // past the end of the shorter one.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].position, before[i].position);
        EXPECT_EQ(after[i].record, before[i].record);
    }
}

// Lost settings, or an example held elsewhere, must never empty the collector's
// own "Newfile.lkp": an existing one is opened as it is.
TEST(FirstStart, ExistingNewfileWithCardsIsOpenedWithEveryCard)
{
    Session s;
    makeCatalogue(newfile(s), { card("Ace", "Acme"), card("Bat", "Bolt"), card("Cap") });
    // The raw bytes are a stricter measure than the records: even a rewrite that kept the same
    // cards in another layout would show.
    const QByteArray before = bytesOf(newfile(s));

    s.start();

    EXPECT_EQ(s.rt.timesShown<NewFileOpenedNotice>(), 0);
    EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
    EXPECT_EQ(s.w->state.cataloguePath, newfile(s));
    EXPECT_EQ(readCurrentFile(s.settings), newfile(s));
    EXPECT_TRUE(s.file.isOpen());

    s.file.close();
    EXPECT_EQ(bytesOf(newfile(s)), before);
    const auto records = recordsIn(newfile(s));
    // Three cards and the header record make four.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1].record.cardName, "Ace");
    EXPECT_EQ(records[2].record.cardName, "Bat");
    EXPECT_EQ(records[3].record.cardName, "Cap");
}

// The example's presence alone does not decide the branch: a file that is there but cannot be used
// as a catalogue leads to the same result as no example.
TEST(FirstStart, ExampleThatIsNoCatalogueGivesANewfile)
{
    Session s;
    QFile junk(example(s));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a catalogue at all\n");
    junk.close();

    s.start();

    EXPECT_EQ(s.w->state.cataloguePath, newfile(s));
    EXPECT_EQ(s.rt.timesShown<NewFileOpenedNotice>(), 1);
    // The unusable file is left as it was, neither overwritten nor turned into a catalogue.
    EXPECT_EQ(bytesOf(example(s)), QByteArray("not a catalogue at all\n"));
    s.file.close();
    EXPECT_EQ(recordsIn(newfile(s)).size(), 1u);
}

// A disk that refuses to write: each failed step of making "Newfile.lkp" is
// reported, and start-up carries on to the window.
TEST(FirstStart, NewfileThatCannotBeMadeReportsEachStepAndCarriesOn)
{
    Session s;
    // Armed after the session is built, so that the session's own set-up does not meet the fault.
    faults::failAt(faults::Op::Write, 1);
    s.start();
    // The fault setting does not belong to the session and would outlive it, so it is cleared
    // before the first expectation and before another test can run into it.
    faults::reset();

    QStringList captions;
    for (const RuntimeCall& call : s.rt.messages())
        captions << call.caption;
    // The order counts as well as the texts: a failed step does not end the sequence, so creating,
    // opening and adding the first record each give their own message.
    EXPECT_EQ(captions, QStringList({ "Can't Create File", "Can't Open New File", "Can't Add First Record" }))
        << s.rt.transcript().toStdString();
    EXPECT_TRUE(s.view.opened);
    // Even after the failures the path is taken as current and the notice is still shown once.
    EXPECT_EQ(s.w->state.cataloguePath, newfile(s));
    EXPECT_EQ(s.rt.timesShown<NewFileOpenedNotice>(), 1);
}

TEST(StartUp, CatalogueFromTheSettingsFile)
{
    Session s;
    const QString cards = s.path(QStringLiteral("Cards/Baseball.lkp"));
    // The folder has to exist before the catalogue can be made in it. Being a subfolder, it also
    // keeps this path apart from the two default ones.
    ASSERT_TRUE(QDir().mkpath(s.path(QStringLiteral("Cards"))));
    makeCatalogue(cards, { card("Ace") });
    ASSERT_TRUE(writeCurrentFile(s.settings, cards));

    s.start();

    EXPECT_EQ(s.w->state.cataloguePath, cards);
    EXPECT_TRUE(s.file.isOpen());
    EXPECT_EQ(s.file.fullName(), cards);
    EXPECT_EQ(s.view.caption, windowCaption(titleString(), cards));
    // A catalogue named in the settings bypasses the first start, so neither default file appears.
    EXPECT_FALSE(QFileInfo::exists(example(s)));
    EXPECT_FALSE(QFileInfo::exists(newfile(s)));
    EXPECT_EQ(s.rt.timesShown<NewFileOpenedNotice>(), 0);
}

// The catalogue named is opened and listed while the splash shows (the
// double runs that work before the splash); the window opens after it and
// shows the cards with no second open or scan.
TEST(StartUp, CatalogueLoadsWhileTheSplashShows)
{
    Session s;
    const QString cards = s.path(QStringLiteral("Baseball.lkp"));
    makeCatalogue(cards, { card("Bat", "", "Rookies"), deadCard("Old"), card("Ace", "Acme") });
    ASSERT_TRUE(writeCurrentFile(s.settings, cards));
    // No count can be -1, so if the splash were never shown the expectation after start-up would
    // fail instead of passing unnoticed.
    int listedDuringSplash = -1;
    s.rt.answerWindow<SplashWindow>([&](SplashWindow&) {
        EXPECT_FALSE(s.view.opened);
        EXPECT_TRUE(s.file.isOpen());
        // Two of the three records are counted, since the dead card is left out. The value is
        // copied out here because the queue may have changed by the time `start()` returns.
        listedDuringSplash = s.w->state.allQueue.count();
        // An empty log shows that the loading so far has worked on the state alone and has not
        // touched the view.
        EXPECT_TRUE(s.view.log.isEmpty()) << s.view.log.join(u'\n').toStdString();
        return 1;
    });

    s.start();

    EXPECT_EQ(listedDuringSplash, 2);
    // Listed by name, not in file order: Bat was stored first, yet Ace leads.
    EXPECT_EQ(s.view.rows, QStringList({ "Ace (Acme)", "Bat ()" }));
    EXPECT_EQ(s.view.tabs, QStringList({ "ALL", "Rookies" }));
    EXPECT_EQ(s.view.line, 1);
    EXPECT_EQ(s.view.texts[Control::TotalEntries], "2");
    EXPECT_EQ(s.view.caption, windowCaption(titleString(), cards));
    EXPECT_TRUE(s.view.status.isEmpty()) << s.view.status.toStdString();
    // What was loaded during the splash is held only until the window has taken it over.
    EXPECT_FALSE(s.w->state.loaded.has_value());
    EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
    s.file.close();
    EXPECT_EQ(cardNamesIn(cards), QStringList({ "", "Bat", "Ace" })); // the dead card left the file once
}

// A path longer than the old 100-character name variables is held whole.
TEST(StartUp, CommandLineCatalogueBecomesCurrentWithItsWholePath)
{
    Session s;
    // This one folder name of 120 characters already exceeds the old limit, wherever the session's
    // folder lies.
    const QString folder = s.path(QString(120, u'd'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString named = folder + QStringLiteral("/My Cards.lkp");
    makeCatalogue(named, { card("Ace") });
    makeCatalogue(example(s), {});
    // The settings name a different catalogue that really exists, so the test shows the command
    // line winning over a usable choice and then replacing it in the settings.
    ASSERT_TRUE(writeCurrentFile(s.settings, example(s)));
    s.w->commandLineCatalogue = named;

    s.start();

    EXPECT_EQ(s.w->state.cataloguePath, named);
    EXPECT_EQ(readCurrentFile(s.settings), named);
    EXPECT_EQ(s.file.fullName(), named);
    EXPECT_TRUE(s.view.caption.endsWith(QStringLiteral(" (") + named + QStringLiteral(")")));
}

TEST(StartUp, CaptionIsTheFortyCharacterTitleAndThePath)
{
    EXPECT_EQ(titleString().size(), 40);
    EXPECT_TRUE(titleString().startsWith(QStringLiteral("'Larkspur' ")));
    // The quoted name takes 10 of the title's 40 characters, leaving 30 blanks; one more separates
    // title and path, which gives the 31 expected. The title's padding is kept, while the blanks
    // after the path are dropped.
    EXPECT_EQ(windowCaption(titleString(), QStringLiteral("/home/me/Mine.lkp  ")),
        QStringLiteral("'Larkspur'") + QString(31, u' ') + QStringLiteral("(/home/me/Mine.lkp)"));
}

TEST(StartUp, PromptsAndReportTextsFollowTheCaptionsInTheSettings)
{
    Session s;
    // Only the first caption is changed, and before start-up, which is when the prompts and report
    // texts are built from it.
    ASSERT_TRUE(
        s.settings.setValue(QStringLiteral("field1"), QStringLiteral("f1"), QStringLiteral("Player")));
    s.start();

    EXPECT_EQ(s.view.text(prompt(1)), "Player:");
    // The third caption was not set, so its default is used, both here and in the report text
    // below.
    EXPECT_EQ(s.view.text(prompt(3)), "Brand:");
    EXPECT_EQ(s.view.text(Control::PrintCardNameList), "Print Player List");
    EXPECT_EQ(s.view.text(Control::JustBrandReport), "Print Sorted by Brand - Short Report");
}

TEST(StartUp, EndsWithAllSelectedFocusOnNewAndWindowRedrawn)
{
    Session s;
    s.start();
    // Tabs count from 1, and "ALL" is the first. The view and the state each hold the current tab
    // and must agree.
    EXPECT_EQ(s.view.tab, 1);
    EXPECT_EQ(s.w->state.currentTab, 1);
    EXPECT_EQ(s.w->state.currentText, "ALL");
    EXPECT_EQ(s.view.focus, Control::New);
    // At least one redraw is required; the exact number is left open.
    EXPECT_GE(s.view.redraws, 1);
    EXPECT_FALSE(s.view.isEnabled(Control::Undo));
    EXPECT_FALSE(s.view.isEnabled(Control::CardUndo));
    EXPECT_EQ(s.view.checked[Control::ListByBrand], false);
    ASSERT_TRUE(s.view.shown.has_value());
}

// A catalogue that cannot be opened shows an empty list, no box, and says in
// the status bar which file and why; its name stays recorded.
struct BadCatalogue
{
    const char* name;
    // Puts the unusable thing at the given path, or nothing at all for the missing file. An
    // `ASSERT` inside it leaves only this function, not the test that called it.
    std::function<void(const QString& path)> make;
    const char* why; // part of the status text
};

TEST(StartUp, CatalogueThatCannotBeOpenedShowsWhyInTheStatusBar)
{
    const std::vector<BadCatalogue> cases = {
        { "missing", [](const QString&) {}, "File Not Found (2)" },
        { "not a database",
            [](const QString& path) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(QByteArray(4096, 'x'));
            },
            "" },
        { "a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }, "" },
    };
    for (const BadCatalogue& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each case, so that a file, folder or setting from the case before
        // cannot affect this one.
        Session s;
        const QString bad = s.path(QStringLiteral("Lost.lkp"));
        c.make(bad);
        ASSERT_TRUE(writeCurrentFile(s.settings, bad));

        s.start();

        EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
        EXPECT_TRUE(s.view.opened);
        EXPECT_FALSE(s.file.isOpen());
        EXPECT_TRUE(s.view.rows.isEmpty());
        EXPECT_TRUE(s.view.status.startsWith(QStringLiteral("Could not open ") + bad + QStringLiteral(": ")))
            << s.view.status.toStdString();
        // Something must follow the colon: the status has to give a reason in each case, whatever
        // its wording.
        EXPECT_GT(
            s.view.status.size(), (QStringLiteral("Could not open ") + bad + QStringLiteral(": ")).size());
        EXPECT_TRUE(s.view.status.contains(QString::fromLatin1(c.why))) << s.view.status.toStdString();
        // Unlike an unusable example on the first start, a recorded catalogue that fails to open
        // is not replaced: its name stays in the settings and no new file is made.
        EXPECT_EQ(readCurrentFile(s.settings), bad);
        EXPECT_FALSE(QFileInfo::exists(newfile(s)));
    }
}

} // namespace
