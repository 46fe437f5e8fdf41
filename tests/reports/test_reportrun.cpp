// The report run on the main window's catalogue file object, its windows
// answered by the scripted runtime.

#include "catalogue/errorcheck.h"
#include "catalogue/labelslots.h"
#include "catalogue/sharedcatalogue.h"
#include "reports/preview.h"
#include "reports/reportrun.h"
#include "reports/shortreports.h"
#include "runtime/errorstate.h"
#include "runtime/faultvfs.h"
#include "support/reportfixture.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace lark;
using namespace lark::report;
using lark::test::allTexts;

namespace {

// The catalogue, its use count, the label slots and the fault counters are shared by the whole
// process, so SetUp() puts them into a known state and TearDown() clears up after a failed test
// too. The run itself is real; the scripted runtime answers its windows.
class ReportRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        faults::reset();
        catalogueUseCount() = 0;
        sharedCatalogue().close();
        labelSlots().setDefaults();
        labelSlots().resetToDefaults();
        // The answer is read from previewAnswer when the window is shown, so a test can still
        // change it after SetUp().
        rt.alwaysAnswerWindow<ReportPreview>([this](ReportPreview& preview) {
            ++previews;
            // The pages are copied, because the tests look at them after the run has ended.
            previewed = *preview.pages;
            return previewAnswer;
        });
        rt.alwaysAnswerWindow<PrintReport>([this](PrintReport& print) {
            printed.push_back(print.pages->size());
            return WindowResult::Completed;
        });
    }
    void TearDown() override
    {
        // Closed here, while the file still exists: dir deletes the folder later, when the members
        // are destroyed.
        sharedCatalogue().close();
        catalogueUseCount() = 0;
        faults::reset();
    }

    void useCatalogue(const std::vector<CardRecord>& cards)
    {
        // Writes the file and sets the name but opens nothing. Opening is left to the run, or to a
        // test that plays the main window.
        sharedCatalogue().name = test::makeCatalogue(dir.filePath(QStringLiteral("cards.lkp")), cards);
    }
    void answerPrompt(bool all, int from = 0, int to = 0, int result = WindowResult::Completed)
    {
        // Captured by value, since the answer is given during the run, long after these parameters
        // are gone. Tests call this once for each prompt they expect.
        rt.answerWindow<PrintPagesPrompt>([=](PrintPagesPrompt& prompt) {
            prompt.allPages = all;
            prompt.fromPage = from;
            prompt.toPage = to;
            return result;
        });
    }
    int run(const char* procedure = "JUSTTITLEREPORT")
    {
        return runReport(
            shortReportDefinition(*findShortReport(QString::fromLatin1(procedure)), labelSlots()),
            sharedCatalogue());
    }

    QTemporaryDir dir;
    ScriptedRuntime rt;
    ScopedRuntime installed { rt };
    // answerProgress() is handed this object and the run fills it in, so it has to live as long as
    // the runtime's answers are in use.
    test::ProgressScript progress;
    int previewAnswer = WindowResult::Cancelled;
    int previews = 0;
    Pages previewed;
    std::vector<size_t> printed;
};

// ---- A completed run ----

TEST_F(ReportRunTest, ACompletedRunPreviewsEveryPageAndPrintsWhenAskedTo)
{
    // 40 cards make a page of 33 and one of 7. At 25 entries a tick the scan needs two ticks, 25
    // and then 15.
    useCatalogue(test::numberedCards(40));
    answerProgress(rt, progress);
    answerPrompt(true);
    // Completed from the preview is the request to print; the default, Cancelled, leaves without
    // printing.
    previewAnswer = WindowResult::Completed;

    EXPECT_EQ(run(), WindowResult::Completed);
    // The order matters: the page range is asked for after the progress window is up and before
    // the preview is shown.
    EXPECT_EQ(
        rt.windowsShown(), QStringList({ "PROGRESSWINDOW", "PRINTPAGES", "REPORTPREVIEW", "PRINTREPORT" }));
    EXPECT_EQ(progress.title, QStringLiteral("Generating Report"));
    ASSERT_EQ(previewed.size(), 2u);
    EXPECT_EQ(printed, std::vector<size_t>({ 2u }));
    EXPECT_EQ(progress.ticks, 2); // 25 entries a tick
    EXPECT_EQ(globalResponse(), 1);
    EXPECT_EQ(catalogueUseCount(), 0);
    EXPECT_FALSE(sharedCatalogue().isOpen()) << "the last user closes the file; the main window reloads it";
}

TEST_F(ReportRunTest, LeavingThePreviewWithoutPrintPrintsNothing)
{
    useCatalogue(test::numberedCards(3));
    answerProgress(rt, progress);
    answerPrompt(true);
    // Leaving the preview is no cancel of the run, so the result is still Completed.
    EXPECT_EQ(run(), WindowResult::Completed);
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(printed.empty());
}

TEST_F(ReportRunTest, TheRunUsesTheMainWindowsOpenFileAndClosesItAtTheEnd)
{
    useCatalogue(test::numberedCards(3));
    ASSERT_TRUE(sharedCatalogue().open());
    answerProgress(rt, progress);
    answerPrompt(true);
    EXPECT_EQ(run(), WindowResult::Completed);
    EXPECT_TRUE(rt.messages().empty())
        << "\"File Already Open\" counts as opened: " << rt.transcript().toStdString();
    // "Card 0" matches entries such as "Card 0001" but not the header's "Card Name", so the count
    // is that of the listed cards.
    EXPECT_EQ(allTexts(previewed).filter(QStringLiteral("Card 0")).size(), 3);
    EXPECT_FALSE(sharedCatalogue().isOpen());
}

TEST_F(ReportRunTest, ARunBesideAnotherUserLeavesTheFileOpen)
{
    useCatalogue(test::numberedCards(3));
    ASSERT_TRUE(sharedCatalogue().open());
    // Stands for another user of the file. The run adds itself to the count and takes itself off
    // again; the count is then 1, not 0, so the file stays open.
    catalogueUseCount() = 1;
    answerProgress(rt, progress);
    answerPrompt(true);
    run();
    EXPECT_EQ(catalogueUseCount(), 1);
    EXPECT_TRUE(sharedCatalogue().isOpen());
}

// ---- The page-range prompt ----

TEST_F(ReportRunTest, AllPagesPassesMinusOneAndARangeItsNumbers)
{
    struct Row
    {
        const char* name;
        bool all;
        int from;
        int to;
        PageChoice choice;
    };
    // With All Pages the typed 5 and 7 are ignored and -1, -1 is passed. A typed 0 to 0 is passed
    // unchanged, and the renderer takes that for all pages as well.
    const Row rows[] = {
        { "All Pages", true, 5, 7, { true, -1, -1 } },
        { "Range 2 to 3", false, 2, 3, { true, 2, 3 } },
        { "Range as typed", false, 0, 0, { true, 0, 0 } },
    };
    for (const Row& row : rows) {
        answerPrompt(row.all, row.from, row.to);
        const PageChoice choice = printPages(rt);
        EXPECT_EQ(choice.printOk, row.choice.printOk) << row.name;
        EXPECT_EQ(choice.from, row.choice.from) << row.name;
        EXPECT_EQ(choice.to, row.choice.to) << row.name;
    }
    // After a cancel printOk is the part of the answer that counts, so the page numbers are not
    // looked at.
    answerPrompt(true, 0, 0, WindowResult::Cancelled);
    EXPECT_FALSE(printPages(rt).printOk);
}

TEST_F(ReportRunTest, ARangeOfTwoToThreePreviewsThosePages)
{
    // 132 cards fill four pages, so there are pages to leave out on both sides of the range.
    useCatalogue(test::numberedCards(33 * 4));
    answerProgress(rt, progress);
    answerPrompt(false, 2, 3);
    run();
    ASSERT_EQ(previewed.size(), 2u);
    EXPECT_EQ(test::pageTexts(previewed[0]).last(), QStringLiteral("2"));
    EXPECT_EQ(test::pageTexts(previewed[1]).last(), QStringLiteral("3"));
    // The four header texts come first, so index 4 is the page's first entry. It is card 34
    // because page 1, though not kept, used up 33.
    EXPECT_EQ(test::pageTexts(previewed[0])[4], QStringLiteral("Card 0034"));
}

TEST_F(ReportRunTest, ARangeWithNoPageSaysSoAndPreviewsNothing)
{
    useCatalogue(test::numberedCards(10));
    answerProgress(rt, progress);
    // A reversed range keeps no page. The run still counts as completed, but it tells the user
    // instead of opening an empty preview.
    answerPrompt(false, 3, 2);
    EXPECT_EQ(run(), WindowResult::Completed);
    EXPECT_EQ(previews, 0);
    ASSERT_EQ(rt.messages().size(), 1u);
    EXPECT_EQ(rt.messages()[0].text, QStringLiteral("No page of the report lies in the range 3-2."));
    EXPECT_FALSE(sharedCatalogue().isOpen());
}

// ---- Cancelling ----

TEST_F(ReportRunTest, CancelInThePromptOrMidRunPrintsNothingAndKeepsTheUseCount)
{
    struct Row
    {
        const char* name;
        bool mainWindowHoldsTheFile;
        // Zero cancels before the first tick, and a positive number cancels after that many.
        int cancelAfterTicks; // -1: cancel the prompt
    };
    const Row rows[] = {
        { "prompt, file closed", false, -1 },
        { "prompt, file open", true, -1 },
        { "at once", false, 0 },
        { "after two ticks", true, 2 },
    };
    for (const Row& row : rows) {
        // A runtime of its own for each row, so that answers, timers and messages of one row
        // cannot leak into the next. It replaces the fixture's while the row runs.
        ScriptedRuntime local;
        ScopedRuntime scoped(local);
        int shown = 0;
        // Counts the call and then returns 1; the comma keeps both in one expression.
        local.alwaysAnswerWindow<ReportPreview>([&](ReportPreview&) { return ++shown, 1; });
        local.alwaysAnswerWindow<PrintReport>([&](PrintReport&) { return ++shown, 1; });
        // Closed first, because useCatalogue() puts the new catalogue at the same path as the row
        // before.
        sharedCatalogue().close();
        // 200 cards need eight ticks of 25, so cancelling after two stops the scan well before its
        // end.
        useCatalogue(test::numberedCards(200));
        if (row.mainWindowHoldsTheFile) {
            ASSERT_TRUE(sharedCatalogue().open());
        }
        test::ProgressScript script;
        script.cancelAfterTicks = row.cancelAfterTicks;
        answerProgress(local, script);
        local.answerWindow<PrintPagesPrompt>([&](PrintPagesPrompt&) {
            return row.cancelAfterTicks < 0 ? WindowResult::Cancelled : WindowResult::Completed;
        });

        EXPECT_EQ(run(), WindowResult::Cancelled) << row.name;
        EXPECT_EQ(shown, 0) << row.name << ": nothing previewed or printed";
        EXPECT_EQ(catalogueUseCount(), 0) << row.name;
        // A timer left running would go on scanning for a run that no longer exists.
        EXPECT_TRUE(local.runningTimers().empty()) << row.name;
        // The -1 of a cancelled prompt becomes 0: the scan must not have ticked at all.
        EXPECT_EQ(script.ticks, std::max(0, row.cancelAfterTicks)) << row.name;
    }
}

// ---- No entry ----

TEST_F(ReportRunTest, NoEntryClosesTheProgressWindowAndShowsNothingElse)
{
    // The card has no value, so the value report finds nothing to list even though the catalogue
    // is not empty.
    std::vector<CardRecord> cards = { test::card(QStringLiteral("No value")) };
    useCatalogue(cards);
    // No answer is scripted for the prompt or for printing, since the run must end before it gets
    // that far.
    answerProgress(rt, progress);
    EXPECT_EQ(run("JUSTVALUEREPORT"), WindowResult::Cancelled);
    EXPECT_EQ(rt.windowsShown(), QStringList({ "PROGRESSWINDOW" }));
    EXPECT_EQ(catalogueUseCount(), 0);
    EXPECT_FALSE(sharedCatalogue().isOpen());
}

// ---- Progress ----

TEST_F(ReportRunTest, ProgressCountsAgainstTheRealNumberOfEntries)
{
    struct Row
    {
        int entries;
        int percentsShown; // redraws after the opening one: once per whole percent reached
    };
    // Among 120 entries one is worth less than a percent, so no percent is skipped and 20 of them
    // redraw nothing. Seven entries move about 14 percent at a time, which gives seven redraws.
    for (const Row row : { Row { 1000, 100 }, Row { 120, 100 }, Row { 7, 7 } }) {
        ScriptedRuntime local;
        ScopedRuntime scoped(local);
        local.alwaysAnswerWindow<ReportPreview>([](ReportPreview&) { return 2; });
        sharedCatalogue().close();
        useCatalogue(test::numberedCards(row.entries));
        test::ProgressScript script;
        // One place for each percent from 0 to 100, both ends included.
        QStringList titleAtPercent(101);
        // Notes which card is in the shared record at the moment of a redraw, which ties the
        // percentage to the scan's real position.
        script.onRedraw
            = [&](const ProgressWindow& w) { titleAtPercent[w.percent] = sharedCatalogue().record.cardName; };
        answerProgress(local, script);
        local.answerWindow<PrintPagesPrompt>([](PrintPagesPrompt&) { return 1; });
        run();

        ASSERT_FALSE(script.percents.empty());
        // The opening text is not padded, unlike the later ones such as " 24% Completed".
        EXPECT_EQ(script.percentTexts.first(), QStringLiteral("0% Completed")) << row.entries;
        EXPECT_EQ(script.percents.back(), 100) << row.entries;
        EXPECT_EQ(script.percentTexts.back(), QStringLiteral("100% Completed"));
        // The first redraw shows the opening 0 percent and is not counted.
        EXPECT_EQ(int(script.percents.size()) - 1, row.percentsShown) << row.entries;
        for (size_t i = 1; i < script.percents.size(); ++i)
            ASSERT_GT(script.percents[i], script.percents[i - 1])
                << "redrawn only when the percentage changes";
        EXPECT_EQ(titleAtPercent[100], test::numberedCards(row.entries).back().cardName)
            << "100% at the last";
        if (row.entries == 1000) {
            // 500 of 1000 is the first entry to reach 50 percent. The redraw comes while that card
            // is still in the record, and cards 501 to 509 cause none.
            EXPECT_EQ(titleAtPercent[50], QStringLiteral("Card 0500"));
            EXPECT_TRUE(script.percentTexts.contains(QStringLiteral(" 24% Completed")));
            EXPECT_TRUE(script.percentTexts.contains(QStringLiteral("  5% Completed")));
        }
    }
}

// ---- Failures ----

TEST_F(ReportRunTest, AReadErrorMidRunWarnsAndPreviewsWhatWasMade)
{
    std::vector<CardRecord> cards = test::numberedCards(3000);
    // Long notes make the file large: 3000 times 1500 is 4.5 million characters, far more than a
    // cache of 8 pages can hold.
    for (CardRecord& c : cards)
        c.notes = QString(1500, QLatin1Char('n'));
    useCatalogue(cards);
    // The main window holds the file open, with a page cache too small to keep
    // it, so every pass over it reads the file.
    const auto openUncached = [] {
        ASSERT_TRUE(sharedCatalogue().open());
        // The cache size belongs to one connection and is lost when the file is closed. The run
        // closes it at its end, so this is repeated before the second run.
        ASSERT_EQ(sqlite3_exec(sharedCatalogue().handle(), "PRAGMA cache_size=8", nullptr, nullptr, nullptr),
            SQLITE_OK);
    };

    // How many reads a whole run takes, then a run that fails late in its scan.
    openUncached();
    answerProgress(rt, progress);
    answerPrompt(true);
    // Reset after opening, so that the count covers the run's own reads.
    faults::reset();
    run();
    const int reads = faults::count(faults::Op::Read);
    // With too few reads, nine tenths of them might not fall inside the scan.
    ASSERT_GT(reads, 100);
    const QRegularExpression entry(QStringLiteral("^Card \\d{4}$"));
    // The pattern matches whole entry names, so headers are left out. A full first run proves that
    // 3000 is the number to fall short of.
    ASSERT_EQ(allTexts(previewed).filter(entry).size(), 3000);
    // The preview results of the first run are cleared, or they could pass for those of the
    // second.
    previews = 0;
    previewed.clear();

    openUncached();
    test::ProgressScript second;
    answerProgress(rt, second);
    answerPrompt(true);
    faults::reset();
    // If the first run took 1000 reads, the failure is set at 900: late enough for pages to exist,
    // early enough for cards to be missing.
    faults::failAt(faults::Op::Read, reads * 9 / 10);
    // A read error ends the scan but not the run: after one warning, the pages made so far go
    // through the prompt and the preview as usual.
    EXPECT_EQ(run(), WindowResult::Completed);

    ASSERT_EQ(rt.messages().size(), 1u) << rt.transcript().toStdString();
    EXPECT_EQ(rt.messages()[0].caption, QStringLiteral("Record Retrieval Error"));
    EXPECT_TRUE(rt.messages()[0].text.contains(QStringLiteral("record from the Quenby file")));
    EXPECT_EQ(previews, 1);
    const int listed = int(allTexts(previewed).filter(entry).size());
    EXPECT_GT(listed, 0);
    EXPECT_LT(listed, 3000);
    EXPECT_EQ(catalogueUseCount(), 0);
}

TEST_F(ReportRunTest, AMissingCatalogueIsCreatedEmptyAndReportsNothing)
{
    // Just the name is set. Opening a catalogue that does not exist creates it, so the run finds
    // no entry and ends as it does for an empty one.
    sharedCatalogue().name = dir.filePath(QStringLiteral("new.lkp"));
    answerProgress(rt, progress);
    EXPECT_EQ(run(), WindowResult::Cancelled);
    EXPECT_TRUE(QFile::exists(sharedCatalogue().name));
    EXPECT_EQ(rt.windowsShown(), QStringList({ "PROGRESSWINDOW" }));
}

TEST_F(ReportRunTest, ACatalogueThatCannotBeOpenedHaltsBeforeCountingItself)
{
    sharedCatalogue().name = dir.filePath(QStringLiteral("cards.lkp"));
    QFile junk(sharedCatalogue().name);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes of x do not begin with the header of an SQLite database, so the file exists but
    // cannot be opened as a catalogue.
    junk.write(QByteArray(4096, 'x'));
    // Closed before the run, so that the bytes are on disk when the catalogue is opened.
    junk.close();
    try {
        run();
        ADD_FAILURE() << "the run should have halted";
    } catch (const Halted&) {
    }
    EXPECT_TRUE(rt.halted());
    // The file is opened before the run adds itself to the count and before any window is shown,
    // so a halt at that point leaves neither behind.
    EXPECT_EQ(catalogueUseCount(), 0);
    EXPECT_TRUE(rt.windowsShown().isEmpty());
}

} // namespace
