// The collection summary window's logic on the scripted runtime: the command
// over the main window's catalogue, the card chosen there shown in the main
// window, the table's order and text, the charts' figures, and the
// spreadsheet written out of the window.

#include "catalogue/labelslots.h"
#include "mainwindow/lists.h"
#include "mainwindow/window.h"
#include "runtime/errorstate.h"
#include "runtime/formats.h"
#include "support/ownlayer.h"
#include "support/session.h"
#include "windows/summarywindow.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace lark;
using namespace lark::test;

// The summary reads on connections of its own, one a thread, as it does in the program.
const auto* const ownLayer = ::testing::AddGlobalTestEnvironment(new test::SqliteOwnLayer);

namespace {

CardRecord priced(const QString& name, const QString& category, qint64 value, qint64 buyPrice = 0)
{
    CardRecord r = card(name, {}, category);
    r.value = value;
    r.buyPrice = buyPrice;
    return r;
}

std::vector<CardRecord> smallCollection()
{
    return { priced("Ace", "Rookies", 900, 500), priced("Bat", "Stars", 1000, 2000),
        priced("Cap", "Rookies", 0, 300), priced("Dot", "Stars", 5000) };
}

qint32 positionOf(const std::vector<ValuableCard>& cards, const QString& name)
{
    for (const ValuableCard& c : cards)
        if (c.name == name)
            return c.position;
    return 0;
}

class SummaryCommandTest : public ::testing::Test
{
protected:
    void start(const std::vector<CardRecord>& cards)
    {
        makeCatalogue(s.path(QStringLiteral("Example.lkp")), cards);
        s.start();
        s.rt.clearLog();
    }
    void choose(const QString& name)
    {
        s.rt.answerWindow<SummaryWindow>([name](SummaryWindow& window) {
            window.cardToShow = positionOf(window.contents.topCards, name);
            return window.cardToShow != 0 ? WindowResult::Completed : WindowResult::Cancelled;
        });
        s.view.choose(Control::CollectionSummary);
    }
    Session s;
};

// The window opens on the catalogue's figures: Category first, the totals of
// what the groups add up to, the most valuable cards.
TEST_F(SummaryCommandTest, OpensOnTheFiguresOfTheOpenCatalogue)
{
    start(smallCollection());
    SummaryContents seen;
    s.rt.answerWindow<SummaryWindow>([&](SummaryWindow& window) {
        seen = window.contents;
        return WindowResult::Cancelled;
    });
    s.view.choose(Control::CollectionSummary);
    ASSERT_EQ(s.rt.timesShown<SummaryWindow>(), 1);
    EXPECT_EQ(seen.choices.at(size_t(seen.choice)).name, "Category");
    ASSERT_EQ(seen.groups.size(), 2u);
    EXPECT_EQ(seen.groups[0].name, "Stars"); // the most valuable first
    EXPECT_EQ(seen.groups[0].figures.value, 6000);
    EXPECT_EQ(seen.totals.figures.cards, 4);
    EXPECT_EQ(seen.totals.figures.value, 6900);
    EXPECT_EQ(seen.totals.figures.buyPrice, 2800);
    EXPECT_EQ(seen.totals.figures.gain, 900 - 500 + 1000 - 2000);
    EXPECT_EQ(seen.totals.figures.cardsWithBoth, 2);
    EXPECT_EQ(seen.totals.figures.cardsWithoutValue, 1);
    ASSERT_EQ(seen.topCards.size(), 3u); // a card without a value is none of the most valuable
    EXPECT_EQ(seen.topCards[0].name, "Dot");
    ASSERT_TRUE(seen.totals.mostValuable);
    EXPECT_EQ(seen.totals.mostValuable->name, "Dot");
    EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
}

// A card chosen in the window is shown as a click on its line shows it:
// under the list shown when it lists the card, else under "ALL".
TEST_F(SummaryCommandTest, TheCardChosenIsShownInTheMainWindow)
{
    start(smallCollection());
    choose(QStringLiteral("Bat"));
    EXPECT_EQ(s.file.record.cardName, "Bat");
    EXPECT_EQ(activeQueue(*s.w).at(s.view.selectedListLine()).pointer, s.w->state.currentPointer);

    // Under the "Rookies" tab, Dot is not listed: the window goes to "ALL".
    s.view.selectTab(2);
    s.view.send({ Control::Sheet, EventKind::NewSelection, 2, {} });
    ASSERT_EQ(s.w->state.binding, ListBinding::ShowTab);
    choose(QStringLiteral("Dot"));
    EXPECT_EQ(s.w->state.binding, ListBinding::ShowAll);
    EXPECT_EQ(s.view.selectedTab(), kAllTabNumber);
    EXPECT_EQ(s.file.record.cardName, "Dot");
}

// An edit on the screen is saved before the summary reads the file, so the
// summary counts it.
TEST_F(SummaryCommandTest, TheDisplayedCardIsSavedFirst)
{
    start(smallCollection());
    s.view.send({ Control::Value, EventKind::Selected, 0, {} });
    s.view.send({ Control::Value, EventKind::Edited, 0, QStringLiteral("$70.00") });
    s.view.send({ Control::Value, EventKind::Accepted, 0, QStringLiteral("$70.00") });
    qint64 total = 0;
    s.rt.answerWindow<SummaryWindow>([&](SummaryWindow& window) {
        total = window.contents.totals.figures.value;
        return WindowResult::Cancelled;
    });
    s.view.choose(Control::CollectionSummary);
    EXPECT_EQ(total, 6900 - 900 + 7000); // Ace was shown, its value typed over
}

TEST_F(SummaryCommandTest, AnUnreadableCatalogueIsToldAndNoWindowOpens)
{
    start(smallCollection());
    s.file.close(); // nothing can be read from a closed file
    s.view.choose(Control::CollectionSummary);
    EXPECT_EQ(s.rt.timesShown<SummaryWindow>(), 0);
    ASSERT_EQ(s.rt.messages().size(), 1u) << s.rt.transcript().toStdString();
    EXPECT_EQ(s.rt.messages()[0].caption, "Can't Show the Summary");
}

// The growth chart's months are read as the window opens, beside the groups,
// and taken from the groups when they are the buy months.
TEST_F(SummaryCommandTest, GrowthIsReadByBuyMonth)
{
    std::vector<CardRecord> cards = smallCollection();
    cards[0].buyDate = QString::number(dayNumber(QDate(1990, 2, 14)));
    cards[1].buyDate = QString::number(dayNumber(QDate(1989, 12, 1)));
    cards[2].buyDate = QString::number(dayNumber(QDate(1990, 2, 28)));
    start(cards);
    for (bool byMonth : { false, true }) {
        SCOPED_TRACE(byMonth);
        SummaryContents contents;
        contents.choices = summaryChoices(s.slots);
        for (size_t i = 0; i < contents.choices.size() && byMonth; ++i)
            if (contents.choices[i].grouping.part == SummaryGrouping::Part::Month)
                contents.choice = int(i);
        ASSERT_TRUE(readSummary(s.file, contents)) << describeError().toStdString();
        const std::vector<GrowthPoint> growth = summaryGrowth(contents.months);
        ASSERT_EQ(growth.size(), 2u); // Dot has no buy date
        EXPECT_EQ(growth[0].month, "1989-12");
        EXPECT_EQ(growth[0].value, 1000);
        EXPECT_EQ(growth[1].month, "1990-02");
        EXPECT_EQ(growth[1].value, 1900);
        EXPECT_EQ(growth[1].buyPrice, 2800);
        EXPECT_EQ(contents.groups.size(), byMonth ? 3u : 2u);
    }
}

// Holds every thread of a reading once it holds the catalogue, until the
// reading is stopped or the test releases it, so that a reading lasts as long
// as the test needs.
class HeldReading
{
public:
    HeldReading()
    {
        SummaryWork::setHold([this](const std::atomic<bool>& stopping) {
            while (!m_released && !stopping)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }
    ~HeldReading() { SummaryWork::setHold(nullptr); }
    HeldReading(const HeldReading&) = delete;
    HeldReading& operator=(const HeldReading&) = delete;
    void release() { m_released = true; }

private:
    std::atomic<bool> m_released { false };
};

// A grouping shows the progress window while it reads, and goes on until it
// ends or the collector cancels; cancelled, the grouping shown stays and
// nothing is told. A window that does not wait leaves the reading to end.
TEST_F(SummaryCommandTest, AGroupingShowsItsProgressAndCancelKeepsTheGroupingShown)
{
    enum class Window
    {
        GoesOn,
        Cancelled,
        Unanswered, // a window that gave no way to answer: the reading goes on
    };
    std::vector<CardRecord> cards;
    for (int i = 0; i < 600; ++i)
        cards.push_back(priced(QStringLiteral("Card %1").arg(i), i % 3 ? "Stars" : "Rookies", 100 + i));
    start(cards);
    SummaryContents before;
    before.choices = summaryChoices(s.slots);
    ASSERT_TRUE(readSummary(s.file, before));
    int team = -1;
    for (size_t i = 0; i < before.choices.size(); ++i)
        if (before.choices[i].name == "Team")
            team = int(i);
    ASSERT_GT(team, 0);
    for (const Window window : { Window::GoesOn, Window::Cancelled, Window::Unanswered }) {
        SCOPED_TRACE(int(window));
        s.rt.clearLog();
        SummaryContents contents = before;
        HeldReading held;
        if (window == Window::Unanswered)
            held.release();
        QString text;
        std::atomic<int> endsTold { 0 };
        if (window != Window::Unanswered)
            s.rt.answerWindow<SummaryProgress>([&](SummaryProgress& progress) {
                text = progress.text;
                EXPECT_FALSE(progress.ended()); // held
                if (window == Window::Cancelled) {
                    progress.stop();
                    return int(WindowResult::Cancelled);
                }
                progress.whenEnded([&] { ++endsTold; });
                held.release();
                while (!progress.ended())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                EXPECT_EQ(endsTold, 1);
                return int(WindowResult::Completed);
            });
        const SummaryReading read = regroupShowingProgress(s.rt, s.file, contents, team);

        EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
        if (window == Window::Cancelled) {
            EXPECT_EQ(read, SummaryReading::Cancelled);
            EXPECT_EQ(contents.choice, before.choice);
            ASSERT_EQ(contents.groups.size(), before.groups.size());
            EXPECT_EQ(contents.groups[0].name, before.groups[0].name);
            EXPECT_EQ(contents.totals.figures.value, before.totals.figures.value);
            EXPECT_EQ(errorCode(), 0) << describeError().toStdString();
        } else {
            EXPECT_EQ(read, SummaryReading::Done);
            EXPECT_EQ(contents.choice, team);
            ASSERT_EQ(contents.groups.size(), 1u); // no card has a team
            EXPECT_EQ(contents.groups[0].figures.cards, 600);
        }
        if (window != Window::Unanswered) {
            EXPECT_EQ(s.rt.timesShown<SummaryProgress>(), 1);
            EXPECT_EQ(text, "Grouping the cards by Team...");
        }
    }
}

// Cancelled as the window opens, no window opens and nothing is told; the
// next opening is not hindered by the last one.
TEST_F(SummaryCommandTest, ACancelledOpeningOpensNoWindowAndTheNextOneIsWhole)
{
    start(smallCollection());
    {
        HeldReading held;
        QString text;
        s.rt.answerWindow<SummaryProgress>([&](SummaryProgress& progress) {
            text = progress.text;
            progress.stop();
            return int(WindowResult::Cancelled);
        });
        s.view.choose(Control::CollectionSummary);
        EXPECT_EQ(text, "Reading the collection summary...");
    }
    EXPECT_EQ(s.rt.timesShown<SummaryWindow>(), 0);
    EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
    qint64 total = 0;
    s.rt.answerWindow<SummaryWindow>([&](SummaryWindow& window) {
        total = window.contents.totals.figures.value;
        return WindowResult::Cancelled;
    });
    s.view.choose(Control::CollectionSummary);
    EXPECT_EQ(s.rt.timesShown<SummaryWindow>(), 1);
    EXPECT_EQ(total, 6900);
}

// ---- The table ----

SummaryGroup group(const char* name, qint64 cards, qint64 value, qint64 buyPrice = 0, qint64 gain = 0)
{
    SummaryGroup g;
    g.name = QString::fromUtf8(name);
    g.figures.cards = cards;
    g.figures.value = value;
    g.figures.buyPrice = buyPrice;
    g.figures.gain = gain;
    return g;
}

struct SortCase
{
    const char* name;
    SummaryColumn column;
    bool ascending;
    QStringList order;
};

class SummarySortTest : public ::testing::TestWithParam<SortCase>
{
};

// Numbers sort by what they are, never as their text: $9.00 comes before
// $10.00, 9 cards before 10; equal figures by name.
TEST_P(SummarySortTest, SortsByTheFiguresThemselves)
{
    std::vector<SummaryGroup> groups { group("Beta", 10, 1000, 50, -5), group("", 9, 900, 200, 30),
        group("Alpha", 100, 900, 1000, 400) };
    sortSummaryGroups(groups, GetParam().column, GetParam().ascending);
    QStringList names;
    for (const SummaryGroup& g : groups)
        names << g.name;
    EXPECT_EQ(names, GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(Columns, SummarySortTest,
    ::testing::Values(SortCase { "NameUp", SummaryColumn::Name, true, { "", "Alpha", "Beta" } },
        SortCase { "NameDown", SummaryColumn::Name, false, { "Beta", "Alpha", "" } },
        SortCase { "CardsUp", SummaryColumn::Cards, true, { "", "Beta", "Alpha" } },
        SortCase { "CardsDown", SummaryColumn::Cards, false, { "Alpha", "Beta", "" } },
        SortCase { "ValueUpTiesByName", SummaryColumn::Value, true, { "", "Alpha", "Beta" } },
        SortCase { "ValueDownTiesByName", SummaryColumn::Value, false, { "Beta", "", "Alpha" } },
        SortCase { "BuyPrice", SummaryColumn::BuyPrice, true, { "Beta", "", "Alpha" } },
        SortCase { "GainBelowZeroFirst", SummaryColumn::Gain, true, { "Beta", "", "Alpha" } },
        SortCase { "ShareAsTheValue", SummaryColumn::Share, false, { "Beta", "", "Alpha" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SummaryTable, CopiesAsTabSeparatedLinesThatPasteAsCells)
{
    const std::vector<SummaryGroup> groups { group("Tab\there", 2, 150000, 0, 0), group("", 1, 0) };
    const QString text
        = summaryTableText({ "Team", "Cards", "Value", "Buy Price", "Gain", "Share" }, groups, 150000);
    EXPECT_EQ(text,
        "Team\tCards\tValue\tBuy Price\tGain\tShare\n"
        "Tab here\t2\t$1,500.00\t$0.00\t$0.00\t100.0%\n"
        "(none)\t1\t$0.00\t$0.00\t$0.00\t0.0%\n");
}

// ---- Printed ----

std::vector<const report::TextItem*> textsOf(const report::Page& page)
{
    std::vector<const report::TextItem*> texts;
    for (const report::DrawItem& item : page.items)
        if (const auto* t = std::get_if<report::TextItem>(&item))
            texts.push_back(t);
    return texts;
}

const report::TextItem* textNamed(const report::Page& page, const QString& text)
{
    for (const report::TextItem* t : textsOf(page))
        if (t->text == text)
            return t;
    return nullptr;
}

SummaryPrintout printoutOf(int groupCount, bool charts)
{
    SummaryPrintout p;
    p.totals = { { "Cards:", "12" }, { "Total Value:", "$119.00" } };
    p.grouping = "Team";
    p.headings = QStringList { "Team", "Cards", "Value", "Buy Price", "Gain", "Share" };
    for (int i = 0; i < groupCount; ++i)
        p.groups.push_back(
            group(QStringLiteral("Group %1").arg(i, 3, 10, QLatin1Char('0')).toUtf8(), 1, 100));
    p.wholeValue = 100 * groupCount;
    if (charts) {
        p.barChart = QImage(400, 200, QImage::Format_RGB32); // wider than its box's shape
        p.growthChart = QImage(100, 200, QImage::Format_RGB32); // taller
    }
    return p;
}

// The pages hold the title, the totals and the table in the order given, its
// headings atop every page it runs onto, nothing below the foot, then the two
// charts in their boxes, shaped as drawn; every page numbered.
TEST(SummaryPrint, PagesHoldTheTotalsTheTableInItsOrderAndTheCharts)
{
    struct Case
    {
        int groups;
        bool charts;
        int tablePages;
    };
    for (const Case c : { Case { 3, true, 1 }, Case { 0, false, 1 }, Case { 120, true, 4 } }) {
        SCOPED_TRACE(c.groups);
        const SummaryPrintout printout = printoutOf(c.groups, c.charts);
        const report::Pages pages = summaryPages(printout);
        const int count = c.tablePages + (c.charts ? 1 : 0);
        ASSERT_EQ(int(pages.size()), count);

        ASSERT_NE(textNamed(pages[0], "Collection Summary"), nullptr);
        EXPECT_EQ(textNamed(pages[0], "Collection Summary")->box.top(), kSummaryMargin);
        EXPECT_NE(textNamed(pages[0], "Grouped by Team"), nullptr);
        const report::TextItem* total = textNamed(pages[0], "$119.00");
        ASSERT_NE(total, nullptr);
        EXPECT_EQ(total->box.top(), textNamed(pages[0], "Total Value:")->box.top()); // beside its label

        QStringList names;
        for (int i = 0; i < c.tablePages; ++i) {
            const report::TextItem* heading = textNamed(pages[size_t(i)], "Buy Price");
            ASSERT_NE(heading, nullptr) << "page " << i + 1;
            EXPECT_EQ(heading->align, report::Align::Right);
            for (const report::TextItem* t : textsOf(pages[size_t(i)])) {
                EXPECT_LE(t->box.bottom(), report::kPageHeight - kSummaryMargin) << t->text.toStdString();
                if (t->text.startsWith("Group ")) {
                    EXPECT_GT(t->box.top(), heading->box.top());
                    names << t->text;
                }
            }
            EXPECT_NE(
                textNamed(pages[size_t(i)], QStringLiteral("Page %1 of %2").arg(i + 1).arg(count)), nullptr);
        }
        QStringList expected;
        for (const SummaryGroup& g : printout.groups)
            expected << g.name;
        EXPECT_EQ(names, expected); // each once, in the order given

        if (!c.charts)
            continue;
        std::vector<QRect> boxes;
        for (const report::DrawItem& item : pages.back().items)
            if (const auto* picture = std::get_if<report::PictureItem>(&item)) {
                EXPECT_FALSE(picture->image.isNull());
                boxes.push_back(picture->rect);
                // Its shape kept: width over height as the image's, to a thousandth of an inch.
                EXPECT_NEAR(double(picture->rect.width()) / picture->rect.height(),
                    double(picture->image.width()) / picture->image.height(), 0.01);
            }
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].width(), kSummaryPrintWidth); // the wide chart fills the width
        EXPECT_EQ(boxes[1].height(), kSummaryChartHeight); // the tall one the height
        EXPECT_LT(boxes[0].bottom(), boxes[1].top());
        for (const QRect& box : boxes)
            EXPECT_TRUE(QRect(0, 0, report::kPageWidth, report::kPageHeight - kSummaryMargin).contains(box));
    }
}

// ---- The charts ----

TEST(SummaryCharts, BarsAreTheLargestGroupsAndOneForTheRest)
{
    std::vector<SummaryGroup> groups;
    for (int i = 1; i <= 14; ++i)
        groups.push_back(
            group(qPrintable(QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0'))), 15 - i, i * 100));
    const std::vector<SummaryBar> byValue = summaryBars(groups, true);
    ASSERT_EQ(byValue.size(), 12u);
    EXPECT_EQ(byValue[0].name, "G14");
    EXPECT_EQ(byValue[0].amount, 1400);
    EXPECT_EQ(byValue[10].name, "G04");
    EXPECT_EQ(byValue[11].name, "Other");
    EXPECT_EQ(byValue[11].amount, 100 + 200 + 300); // G01 .. G03
    const std::vector<SummaryBar> byCount = summaryBars(groups, false);
    EXPECT_EQ(byCount[0].name, "G01");
    EXPECT_EQ(byCount[11].amount, 3 + 2 + 1);

    groups.resize(12); // twelve groups fit: no "Other"
    const std::vector<SummaryBar> all = summaryBars(groups, true);
    ASSERT_EQ(all.size(), 12u);
    EXPECT_EQ(all.back().name, "G01");
    EXPECT_TRUE(summaryBars({}, true).empty());
}

TEST(SummaryCharts, GrowthSumsTheMonthsInOrderLeavingOutUndatedCards)
{
    const std::vector<GrowthPoint> growth = summaryGrowth(
        { group("1990-02", 1, 500, 100), group("", 5, 99999, 99999), group("1989-12", 2, 300, 200) });
    ASSERT_EQ(growth.size(), 2u);
    EXPECT_EQ(growth[0].month, "1989-12");
    EXPECT_EQ(growth[0].buyPrice, 200);
    EXPECT_EQ(growth[1].month, "1990-02");
    EXPECT_EQ(growth[1].buyPrice, 300);
    EXPECT_EQ(growth[1].value, 800);
    EXPECT_TRUE(summaryGrowth({ group("", 3, 100) }).empty());
    EXPECT_EQ(growthChartDescription(growth),
        "A line chart of how the collection grew, month by month from 1989-12 to 1990-02: by then the cards "
        "bought had cost $3.00 and are worth $8.00.");
}

TEST(SummaryCharts, DescriptionsNameTheBarsAndTheirFigures)
{
    const std::vector<SummaryBar> bars { { "Stars", 6000 }, { "", 900 } };
    EXPECT_EQ(barChartDescription(bars, "Category", true),
        "A bar chart of the value by Category, the largest first: Stars $60.00; (none) $9.00.");
    EXPECT_EQ(barChartDescription({ { "Stars", 1 } }, "Team", false),
        "A bar chart of the cards by Team, the most first: Stars 1 cards.");
}

// ---- The spreadsheet ----

class SummarySheetTest : public SummaryCommandTest
{
protected:
    SummaryContents contents()
    {
        SummaryContents c;
        c.choices = summaryChoices(s.slots);
        EXPECT_TRUE(readSummary(s.file, c)) << describeError().toStdString();
        return c;
    }
    QTemporaryDir out;
};

TEST_F(SummarySheetTest, SavesTheGroupsAndTheirTotalAsASpreadsheet)
{
    start(smallCollection());
    const QString path = out.filePath(QStringLiteral("summary.csv"));
    s.rt.answerSaveFile(path);
    EXPECT_EQ(saveSummarySheet(s.rt, contents(), s.slots), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF)).split("\r\n");
    ASSERT_EQ(lines.size(), 5); // heading, two groups, all cards, and the end of the last line
    EXPECT_EQ(lines[0].toStdString(), "Category,Cards,Value,Buy Price,Gain,Share");
    EXPECT_EQ(lines[1].toStdString(), "Stars,2,60.00,20.00,-10.00,87.0");
    EXPECT_EQ(lines[3].toStdString(), "All cards,4,69.00,28.00,-6.00,100.0");
    EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
}

// A link at the chosen name is replaced by the file; what it pointed at stays.
TEST_F(SummarySheetTest, ReplacesALinkNeverWritingThroughIt)
{
    start(smallCollection());
    const QString target = out.filePath(QStringLiteral("kept.txt"));
    const QString link = out.filePath(QStringLiteral("summary.csv"));
    {
        QFile kept(target);
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write("keep me");
    }
    ASSERT_TRUE(QFile::link(target, link));
    s.rt.answerSaveFile(link);
    EXPECT_EQ(saveSummarySheet(s.rt, contents(), s.slots), link);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep me");
}

// A folder that is not there, or the catalogue itself: a box says why, and
// nothing is written.
TEST_F(SummarySheetTest, AFileThatCannotBeWrittenIsToldAndLosesNothing)
{
    start(smallCollection());
    const QByteArray catalogue = bytesOf(s.path(QStringLiteral("Example.lkp")));
    for (const QString& path : { out.filePath(QStringLiteral("missing/summary.csv")), s.file.name }) {
        SCOPED_TRACE(path.toStdString());
        s.rt.clearLog();
        s.rt.answerSaveFile(path);
        EXPECT_TRUE(saveSummarySheet(s.rt, contents(), s.slots).isEmpty());
        ASSERT_EQ(s.rt.messages().size(), 1u) << s.rt.transcript().toStdString();
        EXPECT_EQ(s.rt.messages()[0].caption, "Can't Save the Summary");
    }
    EXPECT_FALSE(QFileInfo::exists(out.filePath(QStringLiteral("missing"))));
    s.file.close();
    EXPECT_EQ(bytesOf(s.path(QStringLiteral("Example.lkp"))), catalogue);
}

} // namespace
