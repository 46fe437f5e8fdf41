// The Collection Summary window as the collector uses it: opened with its
// shortcut from the real main window, the grouping changed with the keyboard,
// a column sorted by a click on its heading, a card double-clicked into the
// main window, every control reached by Tab and named, and the charts saved
// and read back.

#include "catalogue/sharedcatalogue.h"
#include "reports/preview.h"
#include "reports/reportwindows.h"
#include "runtime/formats.h"
#include "support/modalwindows.h"
#include "support/ownlayer.h"
#include "support/realwindow.h"
#include "windows/qt/summarydialog.h"

#include <QAccessible>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

using namespace lark;
using namespace lark::test;

// The summary reads on connections of its own, one a thread, as it does in the program.
const auto* const ownLayer = ::testing::AddGlobalTestEnvironment(new test::SqliteOwnLayer);

namespace {

CardRecord teamCard(const QString& name, const QString& team, const QString& brand, qint64 value)
{
    CardRecord r = card(name, brand);
    r.team = team;
    r.value = value;
    return r;
}

// Values and counts whose text sorts otherwise than their size: $9.00 < $10.00 < $100.00.
std::vector<CardRecord> teams()
{
    std::vector<CardRecord> cards { teamCard("Ace", "Cubs", "Acme", 10000),
        teamCard("Bat", "Sox", "Bolt", 900), teamCard("Cap", "Jays", "Acme", 1000) };
    for (int i = 0; i < 9; ++i)
        cards.push_back(teamCard(QStringLiteral("Sox %1").arg(i), "Sox", "Bolt", 0));
    return cards;
}

class SummaryDialogTest : public RealWindowTest
{
protected:
    // Runs `act` on the real window once the main window's shortcut opens it.
    void openWithShortcut(std::function<void(SummaryDialog&, SummaryWindow&)> act)
    {
        rt.answerWindow<SummaryWindow>([this, act](SummaryWindow& window) {
            SummaryDialog dialog(rt, window, view.get());
            whenModalShown([&](QWidget*) {
                EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
                act(dialog, window);
                if (dialog.isVisible())
                    dialog.reject();
            });
            return dialog.exec() == QDialog::Accepted ? WindowResult::Completed : WindowResult::Cancelled;
        });
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        QTest::keyClick(view.get(), Qt::Key_T, Qt::ControlModifier);
        settle();
        EXPECT_EQ(rt.timesShown<SummaryWindow>(), 1);
        rt.clearLog();
    }

    static QStringList column(const SummaryDialog& dialog, SummaryColumn c)
    {
        QStringList cells;
        const QAbstractItemModel* model = dialog.table()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            cells << model->index(row, int(c)).data().toString();
        return cells;
    }

    static void clickHeading(SummaryDialog& dialog, SummaryColumn c)
    {
        QHeaderView* header = dialog.table()->horizontalHeader();
        const int section = int(c);
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
};

TEST_F(SummaryDialogTest, GroupingChangesWithTheKeyboardAndColumnsSortByValue)
{
    startWith(teams());
    openWithShortcut([&](SummaryDialog& dialog, SummaryWindow& window) {
        // Category first; Down moves to the next choice and the table follows.
        ASSERT_EQ(dialog.grouping()->currentText(), "Category");
        dialog.grouping()->setFocus();
        int team = -1;
        for (size_t i = 0; i < window.contents.choices.size(); ++i)
            if (window.contents.choices[i].name == "Team")
                team = int(i);
        ASSERT_GT(team, 0);
        for (int i = 0; i < team; ++i)
            QTest::keyClick(dialog.grouping(), Qt::Key_Down);
        EXPECT_EQ(window.contents.choice, team);
        EXPECT_EQ(dialog.table()->model()->headerData(0, Qt::Horizontal).toString(), "Team");
        // The most valuable first, as the summary orders them.
        EXPECT_EQ(column(dialog, SummaryColumn::Name), QStringList({ "Cubs", "Jays", "Sox" }));

        // A click on a heading sorts by that column's figures, a second turns the order round.
        for (SummaryColumn c : { SummaryColumn::Value, SummaryColumn::Cards }) {
            clickHeading(dialog, c);
            const bool up = dialog.table()->horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder;
            const QStringList expected = c == SummaryColumn::Value
                ? (up ? QStringList { "Sox", "Jays", "Cubs" } : QStringList { "Cubs", "Jays", "Sox" })
                : (up ? QStringList { "Cubs", "Jays", "Sox" } : QStringList { "Sox", "Cubs", "Jays" });
            EXPECT_EQ(column(dialog, SummaryColumn::Name), expected) << int(c) << " up " << up;
            clickHeading(dialog, c);
            QStringList reversed = column(dialog, SummaryColumn::Name);
            EXPECT_NE(reversed, expected) << int(c);
        }
        clickHeading(dialog, SummaryColumn::Value);
        const QStringList values = column(dialog, SummaryColumn::Value);
        EXPECT_TRUE(values == QStringList({ "$9.00", "$10.00", "$100.00" })
            || values == QStringList({ "$100.00", "$10.00", "$9.00" }))
            << values.join(' ').toStdString();

        // The totals count the cards with no value apart.
        EXPECT_EQ(dialog.totalValue(0)->text(), "12");
        EXPECT_EQ(dialog.totalValue(5)->text(), "9 cards");
        EXPECT_EQ(dialog.totalValue(0)->textFormat(), Qt::PlainText);
        EXPECT_TRUE(dialog.barChart()->accessibleDescription().contains("Cubs $100.00"))
            << dialog.barChart()->accessibleDescription().toStdString();
    });
}

// A double-click on one of the most valuable cards closes the window and the
// main window shows that card; Return does the same.
TEST_F(SummaryDialogTest, ACardDoubleClickedOrEnteredIsShownInTheMainWindow)
{
    startWith(teams());
    ASSERT_EQ(sharedCatalogue().record.cardName, "Ace");
    openWithShortcut([](SummaryDialog& dialog, SummaryWindow&) {
        QListWidget* top = dialog.topCards();
        ASSERT_EQ(top->count(), 3); // the cards without a value are not listed
        EXPECT_EQ(top->item(1)->text(), "2. Cap (Acme)  $10.00");
        const QRect rect = top->visualItemRect(top->item(2));
        QTest::mouseClick(top->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(top->viewport(), Qt::LeftButton, {}, rect.center());
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(sharedCatalogue().record.cardName, "Bat");

    rt.clearLog();
    openWithShortcut([](SummaryDialog& dialog, SummaryWindow&) {
        dialog.topCards()->setFocus();
        dialog.topCards()->setCurrentRow(1);
        QTest::keyClick(dialog.topCards(), Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(sharedCatalogue().record.cardName, "Cap");
}

TEST_F(SummaryDialogTest, EveryControlIsReachedByTabAndNamed)
{
    startWith(teams());
    openWithShortcut([](SummaryDialog& dialog, SummaryWindow&) {
        dialog.grouping()->setFocus();
        std::set<QWidget*> reached;
        for (int i = 0; i < 20; ++i) {
            QWidget* focus = dialog.focusWidget();
            ASSERT_NE(focus, nullptr);
            EXPECT_FALSE(focus->accessibleName().isEmpty()) << focus->metaObject()->className();
            reached.insert(focus);
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        for (QWidget* control : std::initializer_list<QWidget*> { dialog.grouping(), dialog.table(),
                 dialog.chartChoice(), dialog.barChart(), dialog.growthChart(), dialog.topCards(),
                 dialog.copyButton(), dialog.saveSheetButton(), dialog.saveChartButton(),
                 dialog.printButton(), dialog.closeButton() })
            EXPECT_EQ(reached.count(control), 1u) << control->accessibleName().toStdString();
    });
}

// A screen reader walking the totals hears each caption and then its figure.
TEST_F(SummaryDialogTest, TheTotalsReadAsCaptionThenFigure)
{
    startWith(teams());
    openWithShortcut([](SummaryDialog& dialog, SummaryWindow&) {
        auto* totals = dialog.findChild<QGroupBox*>();
        ASSERT_NE(totals, nullptr);
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(totals);
        ASSERT_NE(box, nullptr);
        QStringList heard;
        for (int i = 0; i < box->childCount(); ++i)
            heard << box->child(i)->text(QAccessible::Name);
        EXPECT_EQ(heard.mid(0, 4).join(" | ").toStdString(), "Cards: | 12 | Total Value: | $119.00");
    });
}

// An empty catalogue opens on zeros and no cards; the table copies as its
// headings alone, and a full one as its rows in the order shown.
TEST_F(SummaryDialogTest, OpensOnAnEmptyCatalogueAndCopiesTheTableAsShown)
{
    startWith({});
    openWithShortcut([](SummaryDialog& dialog, SummaryWindow&) {
        EXPECT_EQ(dialog.totalValue(0)->text(), "0");
        EXPECT_EQ(dialog.topCards()->count(), 0);
        EXPECT_EQ(dialog.table()->model()->rowCount(), 0);
        QTest::mouseClick(dialog.copyButton(), Qt::LeftButton);
        EXPECT_EQ(QApplication::clipboard()->text(), "Category\tCards\tValue\tBuy Price\tGain\tShare\n");
    });
}

TEST_F(SummaryDialogTest, TheTableCopiesInTheOrderItShows)
{
    startWith(teams());
    openWithShortcut([](SummaryDialog& dialog, SummaryWindow&) {
        dialog.grouping()->setCurrentText(QStringLiteral("Team"));
        dialog.table()->sortByColumn(int(SummaryColumn::Cards), Qt::DescendingOrder);
        QTest::mouseClick(dialog.copyButton(), Qt::LeftButton);
        const QStringList lines = QApplication::clipboard()->text().split('\n');
        ASSERT_EQ(lines.size(), 5); // the headings, three teams, the end of the last line
        EXPECT_EQ(lines[1], "Sox\t10\t$9.00\t$0.00\t$0.00\t7.6%");
        EXPECT_TRUE(lines[2].startsWith("Cubs\t1\t$100.00")) << lines[2].toStdString();
    });
}

// A name from the catalogue is drawn as written, never as markup.
TEST_F(SummaryDialogTest, NamesFromTheCatalogueAreNoMarkupInTheCharts)
{
    std::vector<CardRecord> cards { card("Ace", "Acme", "<b>Rookies</b>") };
    cards[0].value = 500;
    startWith(cards);
    openWithShortcut([](SummaryDialog& dialog, SummaryWindow&) {
        const auto axes = dialog.barChart()->chart()->axes(Qt::Horizontal);
        ASSERT_EQ(axes.size(), 1);
        auto* names = qobject_cast<QBarCategoryAxis*>(axes[0]);
        ASSERT_NE(names, nullptr);
        EXPECT_EQ(names->categories(), QStringList({ "&lt;b&gt;Rookies&lt;/b&gt;" }));
        EXPECT_EQ(dialog.table()->model()->index(0, 0).data().toString(), "<b>Rookies</b>");
    });
}

// The value axes reach the largest bar and the higher of the two lines, so no
// line runs off the top of its chart.
TEST_F(SummaryDialogTest, ChartAxesHoldEveryBarAndBothLines)
{
    std::vector<CardRecord> cards = teams();
    cards[0].buyDate = QString::number(dayNumber(QDate(1990, 1, 5)));
    cards[0].buyPrice = 100; // Ace: worth $100.00, bought for $1.00
    cards[1].buyDate = QString::number(dayNumber(QDate(1991, 6, 5)));
    cards[1].buyPrice = 200;
    startWith(cards);
    openWithShortcut([](SummaryDialog& dialog, SummaryWindow&) {
        QApplication::processEvents(); // the buy months read after the window shows
        const auto top = [](QChartView* view) {
            const auto axes = view->chart()->axes(Qt::Vertical);
            auto* axis = axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes[0]);
            return axis ? axis->max() : -1.0;
        };
        EXPECT_GE(top(dialog.barChart()), 119.0); // the one group, "(none)", holds $119.00
        EXPECT_GE(top(dialog.growthChart()), 109.0); // the value by mid-1991; the buy price only $3.00
        EXPECT_TRUE(dialog.growthChart()->accessibleDescription().contains("from 1990-01 to 1991-06"))
            << dialog.growthChart()->accessibleDescription().toStdString();
    });
}

// The charts save as a PNG picture of their size and as an SVG drawing that
// says what it shows; a folder that is not there is told and nothing written.
TEST_F(SummaryDialogTest, ChartsSaveAsPngAndSvg)
{
    startWith(teams());
    QTemporaryDir out;
    openWithShortcut([&](SummaryDialog& dialog, SummaryWindow&) {
        const QString png = out.filePath(QStringLiteral("charts.png"));
        const QString svg = out.filePath(QStringLiteral("charts.svg"));
        for (const QString& path : { png, svg }) {
            rt.answerSaveFile(path);
            QTest::mouseClick(dialog.saveChartButton(), Qt::LeftButton);
        }
        QImage image;
        ASSERT_TRUE(image.load(png));
        EXPECT_GT(image.width(), 100);
        EXPECT_GT(image.height(), 100);
        QFile drawing(svg);
        ASSERT_TRUE(drawing.open(QIODevice::ReadOnly));
        const QByteArray text = drawing.readAll();
        EXPECT_TRUE(text.contains("<svg"));
        EXPECT_TRUE(text.contains("(none) $119.00")) << text.left(400).toStdString();
        EXPECT_TRUE(rt.messages().empty()) << rt.transcript().toStdString();

        rt.answerSaveFile(out.filePath(QStringLiteral("missing/charts.png")));
        QTest::mouseClick(dialog.saveChartButton(), Qt::LeftButton);
        ASSERT_EQ(rt.messages().size(), 1u);
        EXPECT_EQ(rt.messages()[0].caption, "Can't Save the Summary");
    });
    EXPECT_FALSE(QFileInfo::exists(out.filePath(QStringLiteral("missing"))));
}

// A grouping that reads on shows the progress window over the summary after
// half a second, while the event loop turns; its Cancel is there for the
// mouse and for a screen reader, and a click stops the reading: the grouping
// and table shown before stay.
TEST_F(SummaryDialogTest, CancelInTheProgressWindowKeepsTheGroupingShown)
{
    startWith(teams());
    openWithShortcut([&](SummaryDialog& dialog, SummaryWindow& window) {
        const QStringList shown = column(dialog, SummaryColumn::Name);
        const int choice = window.contents.choice;
        QString seen;
        bool clicked = false;
        // The reading is held until it is stopped.
        SummaryWork::setHold([](const std::atomic<bool>& stopping) {
            while (!stopping)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        rt.answerWindow<SummaryProgress>(showSummaryProgress);
        QTimer poll;
        int turns = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            SummaryProgressDialog* progress = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<SummaryProgressDialog*>(top); p && p->isVisible())
                    progress = p;
            if (!progress) {
                if (++turns > 1000) { // ten seconds
                    poll.stop();
                    ADD_FAILURE() << "no progress window";
                }
                return;
            }
            poll.stop();
            seen = progress->findChild<QLabel*>()->text();
            QPushButton* cancel = progress->cancelButton();
            EXPECT_TRUE(cancel->isVisible() && cancel->isEnabled());
            EXPECT_EQ(QApplication::activeModalWidget(), progress);
            QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(cancel);
            ASSERT_NE(reader, nullptr);
            EXPECT_EQ(reader->role(), QAccessible::Button);
            EXPECT_EQ(reader->text(QAccessible::Name), "Cancel");
            ASSERT_NE(reader->actionInterface(), nullptr);
            EXPECT_TRUE(
                reader->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
            QTest::mouseClick(cancel, Qt::LeftButton);
            clicked = true;
        });
        poll.start(10);
        dialog.grouping()->setCurrentText(QStringLiteral("Team"));
        SummaryWork::setHold(nullptr);
        EXPECT_TRUE(clicked);
        EXPECT_EQ(seen, "Grouping the cards by Team...");
        EXPECT_EQ(window.contents.choice, choice);
        EXPECT_EQ(dialog.grouping()->currentIndex(), choice);
        EXPECT_EQ(column(dialog, SummaryColumn::Name), shown);
        EXPECT_TRUE(rt.messages().empty()) << rt.transcript().toStdString();
        EXPECT_EQ(dialog.findChildren<SummaryProgressDialog*>().size(), 0); // closed and gone

        // Let go, the next grouping reads to its end, and no window stays behind.
        dialog.grouping()->setCurrentText(QStringLiteral("Team"));
        EXPECT_EQ(dialog.grouping()->currentText(), "Team");
        EXPECT_EQ(column(dialog, SummaryColumn::Name).size(), 3);
    });
}

QString run(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Print goes through the print preview with the table in the order it shows,
// the totals and both charts: the preview's Save as PDF writes them, read back
// as text and as a picture whose chart boxes hold ink. Print there goes to the
// printer; closing the preview prints nothing.
TEST_F(SummaryDialogTest, PrintsTheTableAsSortedAndTheChartsThroughThePreview)
{
    std::vector<CardRecord> cards = teams();
    cards[0].buyDate = QString::number(dayNumber(QDate(1990, 1, 5)));
    cards[0].buyPrice = 100;
    cards[1].buyDate = QString::number(dayNumber(QDate(1991, 6, 5)));
    cards[1].buyPrice = 200;
    startWith(cards);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("summary.pdf"));
    int pageCount = 0;
    openWithShortcut([&](SummaryDialog& dialog, SummaryWindow&) {
        QApplication::processEvents(); // the growth chart's months
        dialog.grouping()->setCurrentText(QStringLiteral("Team"));
        dialog.table()->sortByColumn(int(SummaryColumn::Cards), Qt::DescendingOrder);
        rt.answerWindow<report::ReportPreview>([&](report::ReportPreview& preview) {
            pageCount = int(preview.pages.size());
            rt.answerSaveFile(pdf);
            EXPECT_TRUE(report::savePagesAsPdf(rt, preview.pages));
            return int(WindowResult::Cancelled);
        });
        QTest::mouseClick(dialog.printButton(), Qt::LeftButton);
        EXPECT_EQ(rt.timesShown<report::ReportPreview>(), 1);
        EXPECT_EQ(rt.timesShown<report::PrintReport>(), 0);

        rt.answerWindow<report::ReportPreview>(
            [](report::ReportPreview&) { return int(WindowResult::Completed); });
        QString documentName;
        rt.answerWindow<report::PrintReport>([&](report::PrintReport& printing) {
            documentName = printing.documentName;
            return int(WindowResult::Completed);
        });
        QTest::mouseClick(dialog.printButton(), Qt::LeftButton);
        EXPECT_EQ(rt.timesShown<report::PrintReport>(), 1);
        EXPECT_EQ(documentName, "Collection Summary");
        EXPECT_TRUE(rt.messages().empty()) << rt.transcript().toStdString();
    });
    ASSERT_EQ(pageCount, 2); // the table, the charts
    const QString text
        = run(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    ASSERT_FALSE(text.isEmpty()) << "pdftotext could not read " << pdf.toStdString();
    for (const char* shown :
        { "Collection Summary", "Grouped by Team", "$119.00", "Page 1 of 2", "Page 2 of 2" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown;
    // By cards, the most first: Sox (10), then Cubs and Jays (1 each, by name).
    const qsizetype sox = text.indexOf(QStringLiteral("Sox ")), cubs = text.indexOf(QStringLiteral("Cubs ")),
                    jays = text.indexOf(QStringLiteral("Jays "));
    EXPECT_TRUE(sox >= 0 && sox < cubs && cubs < jays) << text.toStdString();

    // The charts' page at 40 dots an inch: ink in the top chart's box and the lower one's.
    const QString prefix = out.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-f"), QStringLiteral("2"),
            QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix });
    QImage page;
    ASSERT_TRUE(page.load(prefix + QStringLiteral(".png")));
    const auto inkIn = [&page](double topInches, double bottomInches) {
        int ink = 0;
        for (int y = int(topInches * 40); y < int(bottomInches * 40) && y < page.height(); ++y)
            for (int x = 40; x < page.width() - 40; ++x)
                if (qGray(page.pixel(x, y)) < 200)
                    ++ink;
        return ink;
    };
    const double chart = kSummaryChartHeight / 1000.0, top = kSummaryMargin / 1000.0;
    EXPECT_GT(inkIn(top, top + chart), 200);
    EXPECT_GT(inkIn(top + chart + 0.25, top + 2 * chart + 0.25), 200);
}

} // namespace
