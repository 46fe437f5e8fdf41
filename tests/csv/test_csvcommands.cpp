// The menu's CSV export and import through the scripted runtime: their
// dialogs, the names they derive and share, the progress window, the question
// before a replacement and the checks after a failure.

#include "catalogue/sharedcatalogue.h"
#include "csv/csvcommands.h"
#include "csv/csvtesting.h"
#include "csv/csvwriter.h"
#include "csv/progress.h"
#include "support/scriptedruntime.h"

#include <QFile>

using namespace lark;
using namespace lark::test;

namespace {

// Fixture for both commands. Each test scripts its dialog answers on rt first, then calls toCsv()
// or fromCsv(), which run to the end against that runtime, and finally reads back rt's log, the
// files in the folder and conversionNames().
class CsvCommandTest : public ConversionFolder
{
protected:
    void SetUp() override
    {
        ConversionFolder::SetUp();
        // The names outlive a single test because the commands reach them through a global
        // function. Without this reset, a dialog's start would still hold the previous test's
        // file, and the checks for blank names would depend on test order.
        conversionNames() = ConversionNames {};
    }
    void TearDown() override
    {
        // A failed ASSERT can leave a test early with the shared catalogue still open, so it is
        // closed here, before the base class finishes with the folder that holds its file.
        sharedCatalogue().close();
        ConversionFolder::TearDown();
    }

    // The one box shown: "Error: ..." with no title and no icon.
    void expectErrorBox(const QString& text)
    {
        const auto boxes = rt.messages();
        // Guards the boxes[0] reads below. A fatal failure here returns only from this helper, so
        // the calling test carries on with its next statement.
        ASSERT_EQ(boxes.size(), 1u) << rt.transcript().toStdString();
        EXPECT_EQ(boxes[0].text, QStringLiteral("Error: ") + text);
        EXPECT_TRUE(boxes[0].caption.isEmpty());
        EXPECT_EQ(boxes[0].icon, MessageIcon::None);
        EXPECT_EQ(boxes[0].buttons, Buttons(Button::Ok));
    }

    ScriptedRuntime rt;
    // Declared after rt, so it is built once rt exists and destroyed before it. Swapping the two
    // members would leave a destroyed runtime installed for a moment.
    ScopedRuntime installed { rt };
};

TEST_F(CsvCommandTest, ToCsvWritesTheCsvBesideTheCatalogue)
{
    const std::vector<CardRecord> records = sampleRecords();
    makeCatalogue(path("Baseball.lkp"), records);
    rt.answerOpenFile(path("Baseball.lkp"));
    toCsv();

    const auto dialogs = rt.fileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].caption, QStringLiteral("Select File to Convert to .CSV"));
    EXPECT_EQ(dialogs[0].text, QStringLiteral("Larkspur|*.lkp|ALL|*.*"));
    EXPECT_TRUE(dialogs[0].start.isEmpty()) << "blank at program start";
    EXPECT_EQ(rt.windowsShown(), QStringList({ "CONVERTPROGRESS" }));
    EXPECT_EQ(rt.exclamationSounds(), int(records.size())) << "once for every record read";
    EXPECT_TRUE(rt.messages().empty()) << "no completion message";

    // The file must be exactly one csvLine per record, in catalogue order, with no heading line
    // before them and nothing after.
    QByteArray expected;
    for (const CardRecord& record : records)
        expected += csvLine(record);
    EXPECT_EQ(bytesOf(path("Baseball.CSV")), expected);
    EXPECT_EQ(conversionNames().sourceName, path("Baseball.lkp"));
    EXPECT_EQ(conversionNames().catalogueName, path("Baseball.lkp"));
    // The target keeps the folder and base name and takes an upper-case extension. On an export
    // the catalogue is the source and the CSV the target; an import swaps the two roles.
    EXPECT_EQ(conversionNames().targetName, path("Baseball.CSV"));
    EXPECT_EQ(conversionNames().csvFile, path("Baseball.CSV"));
}

TEST_F(CsvCommandTest, TheProgressWindowRunsTheConversionInTicks)
{
    // The 600 copies make the catalogue long enough to need several ticks. With the few sample
    // records in front, the counts shown run 250, 500 and then the full size.
    std::vector<CardRecord> records = sampleRecords();
    for (int i = 0; i < 600; ++i)
        records.push_back(sampleRecords()[1]);
    makeCatalogue(path("cards.lkp"), records);
    rt.answerOpenFile(path("cards.lkp"));
    QString title;
    std::vector<qint32> shown;
    int closes = 0;
    // The callback plays the window: it runs inside toCsv() and drives the model through a real
    // ProgressSession. The locals it captures by reference are therefore still alive, and the
    // title is copied out while the model is at hand.
    rt.answerWindow<ConversionProgress>([&](ConversionProgress& model) {
        title = model.title;
        ProgressSession session(
            rt, model, [&] { shown.push_back(model.count); }, [&] { ++closes; });
        session.opened();
        // Runs the zero-interval timer until the conversion reports its end. Returning Completed
        // before that would leave records unconverted.
        rt.runTimers();
        return WindowResult::Completed;
    });
    toCsv();

    EXPECT_EQ(title, QStringLiteral("Converting File"));
    ASSERT_EQ(shown.size(), 3u) << "two full ticks of 250, then the rest and the end";
    EXPECT_EQ(shown[0], 250);
    EXPECT_EQ(shown.back(), qint32(records.size()));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(rt.exclamationSounds(), int(records.size()));
    // The 600 copies plus the original at index 1 give 601. The pattern starts with the line break
    // before the name, so it counts whole lines; it can match the original because another record
    // comes before it.
    EXPECT_EQ(bytesOf(path("cards.CSV")).count("\r\n\"Tobias Wrenfield\","), 601);
}

TEST_F(CsvCommandTest, CancellingTheDialogDoesNothing)
{
    // One cancel is queued for each command, so each must ask once and stop there.
    rt.cancelFileDialog();
    toCsv();
    rt.cancelFileDialog();
    fromCsv();
    EXPECT_EQ(rt.fileDialogs().size(), 2u);
    EXPECT_TRUE(rt.windowsShown().isEmpty());
    EXPECT_TRUE(rt.messages().empty());
    EXPECT_TRUE(entries().isEmpty());
    // A cancelled dialog must not touch the remembered names, which decide where the next dialog
    // starts.
    EXPECT_TRUE(conversionNames().sourceName.isEmpty());
}

TEST_F(CsvCommandTest, FromCsvMakesAKeyedCatalogueBesideTheCsv)
{
    QByteArray csv;
    for (const CardRecord& record : sampleRecords())
        csv += csvLine(record);
    writeFile(path("Hockey.csv"), csv);
    rt.answerOpenFile(path("Hockey.csv"));
    fromCsv();

    const auto dialogs = rt.fileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].caption, QStringLiteral("Select File to Convert from .CSV"));
    EXPECT_EQ(dialogs[0].text, QStringLiteral("Comma-Delimited|*.CSV|ALL|*.*"));
    EXPECT_EQ(rt.windowsShown(), QStringList({ "CONVERTPROGRESS" }));
    // The sound belongs to the export, which plays it per record read; the import stays silent.
    EXPECT_EQ(rt.exclamationSounds(), 0);
    EXPECT_TRUE(rt.messages().empty());
    // Reading the new catalogue back must give records equal to those the CSV was built from, so
    // nothing is lost between csvLine and the import.
    EXPECT_EQ(recordsOf(path("Hockey.LKP")), sampleRecords());
    EXPECT_EQ(conversionNames().targetName, path("Hockey.LKP"));
    EXPECT_EQ(conversionNames().catalogueName, path("Hockey.LKP"));
    EXPECT_EQ(conversionNames().csvFile, path("Hockey.csv"));
}

// A sheet saved from a spreadsheet: the catalogue is made, then one box says how
// many values could not be read and which.
TEST_F(CsvCommandTest, FromCsvNamesTheValuesItCouldNotReadInABox)
{
    // In record 2 the unquoted comma splits $1,234.50 into "$1" in column 3 and "234.50" in column
    // 4. In record 3 the three commas after the first three values and the 28 added ones make 31,
    // which puts "extra" in column 32, one past the last.
    writeFile(path("sheet.csv"),
        "Card Name,Buy Date,Buy Price\n\"Ace\",03/15/1998,$1,234.50\n\"King|Queen\",72000,12.50,"
            + QByteArray(28, ',') + "extra\n");
    rt.answerOpenFile(path("sheet.csv"));
    fromCsv();

    const auto boxes = rt.messages();
    ASSERT_EQ(boxes.size(), 1u) << rt.transcript().toStdString();
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Values Not Read"));
    EXPECT_EQ(boxes[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(boxes[0].buttons, Buttons(Button::Ok));
    EXPECT_EQ(boxes[0].text.toStdString(),
        QStringLiteral(
            "3 values of %1 could not be read as their columns ask; %2 was made all the same:\n"
            "  record 2, column 2 (Buy Date): 03/15/1998\n"
            "  record 2, column 3 (Buy Price): $1\n"
            "  record 3, column 32: extra\n"
            "Numbers are read without a currency sign, thousands separators or quotes, dates as day "
            "numbers, and a card has at most 31 values.")
            .arg(path("sheet.csv"), path("sheet.LKP"))
            .toStdString());
    const std::vector<CardRecord> made = recordsOf(path("sheet.LKP"));
    // The heading line becomes a record like the other two, yet its words under the date and price
    // columns are not counted among the unread values.
    ASSERT_EQ(made.size(), 3u) << "the import completes";
    EXPECT_EQ(made[1].buyPrice, 0) << "a value that does not start with a number reads 0";
    // The tail of the split price lands in the next column, which is text and so takes it without
    // complaint.
    EXPECT_EQ(made[1].givenTo, QStringLiteral("234.50"));
    EXPECT_EQ(made[2].cardName, QStringLiteral("King|Queen"));
    // Prices are held in hundredths: 12.50 is stored as 1250.
    EXPECT_EQ(made[2].buyPrice, 1250);
}

TEST_F(CsvCommandTest, BothCommandsStartFromTheFileChosenLast)
{
    writeFile(path("a.CSV"), "\"A\"\r\n");
    rt.answerOpenFile(path("a.CSV"));
    fromCsv();
    rt.cancelFileDialog();
    toCsv();
    const auto dialogs = rt.fileDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    // The start is the file picked in the import's dialog, not the catalogue made from it, even
    // though the export looks for another type.
    EXPECT_EQ(dialogs[1].start, path("a.CSV"));
}

TEST_F(CsvCommandTest, AnExistingTargetIsReplacedOnlyWhenTheUserAgrees)
{
    const std::vector<CardRecord> records = sampleRecords();
    makeCatalogue(path("cards.lkp"), records);
    struct Row
    {
        const char* name;
        Button answer;
        bool replaced;
    };
    // Each row runs an export and then an import with the same answer. The import reads the CSV
    // the export has just left, so its expected record count depends on the export step before it.
    const Row rows[] = { { "No keeps it", Button::No, false }, { "Yes replaces it", Button::Yes, true } };
    for (const Row& row : rows) {
        // Export: the CSV beside the chosen catalogue.
        writeFile(path("cards.CSV"), "old\r\n");
        // Drops the boxes and windows of the step before, so that boxes[0] and the window count
        // below belong to this command alone.
        rt.clearLog();
        rt.answerOpenFile(path("cards.lkp"));
        rt.answerMessage(row.answer, QStringLiteral("Convert To .CSV"));
        toCsv();
        auto boxes = rt.messages();
        ASSERT_EQ(boxes.size(), 1u) << row.name;
        EXPECT_EQ(
            boxes[0].text, path("cards.CSV") + QStringLiteral(" already exists.|Do you want to replace it?"));
        EXPECT_EQ(boxes[0].icon, MessageIcon::Question);
        // With No as the default, pressing Enter without reading keeps the existing file.
        EXPECT_EQ(boxes[0].defaultButton, Button::No);
        EXPECT_EQ(bytesOf(path("cards.CSV")) != "old\r\n", row.replaced) << row.name;
        // The question comes before the progress window, so a No means no window is shown at all.
        EXPECT_EQ(rt.windowsShown().size(), row.replaced ? 1 : 0) << row.name;

        // Import: the catalogue beside the chosen CSV.
        makeCatalogue(path("cards.LKP"), { headerRecord(1, 1) });
        rt.clearLog();
        rt.answerOpenFile(path("cards.CSV"));
        rt.answerMessage(row.answer, QStringLiteral("Convert From .CSV"));
        fromCsv();
        boxes = rt.messages();
        ASSERT_EQ(boxes.size(), 1u) << row.name;
        EXPECT_EQ(
            boxes[0].text, path("cards.LKP") + QStringLiteral(" already exists.|Do you want to replace it?"));
        const auto now = recordsOf(path("cards.LKP"));
        EXPECT_EQ(now.size(), row.replaced ? records.size() : 1u) << row.name;
        // The three are cards.lkp, cards.CSV and cards.LKP. This count needs a file system that
        // tells upper from lower case, as the first and last differ only in that.
        EXPECT_EQ(entries().size(), 3) << row.name << ": nothing left beside them";
    }
}

TEST_F(CsvCommandTest, TheCatalogueOpenInTheMainWindowExportsButIsNeverReplaced)
{
    makeCatalogue(path("Main.lkp"), sampleRecords());
    sharedCatalogue().name = path("Main.lkp");
    ASSERT_TRUE(sharedCatalogue().open());

    // The window denies others writing, not reading.
    rt.answerOpenFile(path("Main.lkp"));
    toCsv();
    EXPECT_TRUE(rt.messages().empty()) << rt.transcript().toStdString();
    QByteArray exported;
    for (const CardRecord& record : sampleRecords())
        exported += csvLine(record);
    EXPECT_EQ(bytesOf(path("Main.CSV")), exported);

    rt.clearLog();
    rt.answerOpenFile(path("Main.CSV"));
    // The import derives Main.LKP as its target, so the open file is given that name. The shared
    // catalogue still has Main.lkp as its name, and the import must refuse all the same.
    QFile::rename(path("Main.lkp"), path("Main.LKP"));
    fromCsv();
    // not asked whether to replace it
    expectErrorBox(
        QStringLiteral("Access Denied|Can't write the catalogue %1: it is open in this Larkspur window")
            .arg(path("Main.LKP")));
    sharedCatalogue().close();
    EXPECT_EQ(recordsOf(path("Main.LKP")), sampleRecords());
    // The log was cleared after the export, so this shows that the import was refused before its
    // progress window opened.
    EXPECT_TRUE(rt.windowsShown().isEmpty());
}

TEST_F(CsvCommandTest, FailuresAreShownAsErrorBoxes)
{
    struct Row
    {
        const char* name;
        QString chosen;
        QByteArray csv; // written to `chosen` when not empty
        std::function<void()> command;
        QString text;
    };
    // The byte in the last message counts from 1: "A" with its quotes and line break fills bytes 1
    // to 5, so the quote of record 2 opens at byte 6.
    const Row rows[] = {
        { "a missing catalogue", path("gone.lkp"), {}, toCsv,
            QStringLiteral("File Not Found|The catalogue %1 does not exist").arg(path("gone.lkp")) },
        { "a missing CSV", path("gone.CSV"), {}, fromCsv,
            QStringLiteral("File Not Found|The CSV file %1 does not exist").arg(path("gone.CSV")) },
        { "a CSV cut short", path("short.CSV"), "\"A\"\r\n\"B, with notes that never end", fromCsv,
            QStringLiteral(
                "The file ends inside a quoted value of record 2, column 1 (Card Name), whose quote "
                "opens at byte 6: a closing quote is missing|Can't read the CSV file %1: it ends inside a "
                "quoted value")
                .arg(path("short.CSV")) },
    };
    for (const Row& row : rows) {
        // An empty csv means the chosen file is never made, which is what the two missing-file
        // rows need.
        if (!row.csv.isEmpty())
            writeFile(row.chosen, row.csv);
        rt.clearLog();
        rt.answerOpenFile(row.chosen);
        row.command();
        SCOPED_TRACE(row.name);
        expectErrorBox(row.text);
    }
    // The import that failed partway must leave no short.LKP behind.
    EXPECT_EQ(entries(), QStringList({ "short.CSV" }));
}

TEST(ProgressSession, TicksUntilTheConversionEndsThenClosesOnce)
{
    ScriptedRuntime rt;
    ConversionProgress model;
    int batches = 3;
    // The tick returns true while work is left. From 3 batches it leaves 2, 1 and 0, so the third
    // call returns false and ends the run with a count of 30.
    model.tick = [&] {
        model.count += 10;
        return --batches > 0;
    };
    int redraws = 0;
    int closes = 0;
    {
        ProgressSession session(
            rt, model, [&] { ++redraws; }, [&] { ++closes; });
        session.opened();
        session.opened();
        ASSERT_EQ(rt.runningTimers().size(), 1u) << "one timer however often it is opened";
        EXPECT_EQ(rt.timerInterval(session.timerId()), 0) << "as fast as the loop turns";
        rt.runTimers();
        EXPECT_TRUE(session.finished());
    }
    EXPECT_EQ(model.count, 30);
    // The last tick redraws too, so the window shows the final count before it closes.
    EXPECT_EQ(redraws, 3);
    // Checked after the session is destroyed: the destructor must not ask for a second close.
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(rt.runningTimers().empty());
}

TEST(ProgressSession, ItsTimerGoesWithTheWindow)
{
    ScriptedRuntime rt;
    ConversionProgress model;
    // This conversion never ends, so only destroying the session can stop its timer.
    model.tick = [] { return true; };
    {
        // Both callbacks are empty, and the tick fired below must still go through without a
        // redraw function to call.
        ProgressSession session(rt, model, {}, {});
        session.opened();
        rt.fireTimer(session.timerId());
    }
    EXPECT_TRUE(rt.runningTimers().empty());
}

} // namespace
