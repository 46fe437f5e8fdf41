// Fitting the main window to its screen: the factor a client area takes, the
// trigger at start-up, the enlarged coordinates (the fraction cut off), which
// coordinates each control gets, the order they are set in, and the sound
// afterwards.

#include "support/session.h"

#include "mainwindow/captions.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <span>

using namespace lark;
using namespace lark::test;

namespace {

constexpr std::nullopt_t kKept = std::nullopt; // a coordinate the enlargement leaves alone

std::string describe(const std::optional<int>& value)
{
    return value ? std::to_string(*value) : std::string("kept");
}

std::string describe(const Placement& p)
{
    return describe(p.x) + ", " + describe(p.y) + ", " + describe(p.width) + ", " + describe(p.height);
}

bool samePlacement(const Placement& a, const Placement& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The controls a start-up placed, in order, from the view's log.
QStringList placedInOrder(const RecordingView& view)
{
    QStringList placed;
    for (const QString& line : view.log) {
        if (line.startsWith(QStringLiteral("place ")))
            placed << line.mid(6);
    }
    return placed;
}

struct TriggerCase
{
    const char* name;
    int widthUnits; // the room for the sheet
    int heightUnits;
    int factor; // kUnscaledFactor: left alone
};

class ScreenFitTrigger : public ::testing::TestWithParam<TriggerCase>
{
};

TEST_P(ScreenFitTrigger, EnlargesByTheLargestFactorThatFitsAndSoundsOnlyThen)
{
    const TriggerCase& c = GetParam();
    Session s;
    s.view.widthUnits = c.widthUnits;
    s.view.heightUnits = c.heightUnits;
    s.start();

    const bool enlarged = c.factor != kUnscaledFactor;
    const QStringList placed = placedInOrder(s.view);
    EXPECT_EQ(placed.size(), enlarged ? qsizetype(resolutionPlaces().size()) : 0);
    EXPECT_EQ(s.rt.exclamationSounds(), enlarged ? 1 : 0) << s.rt.transcript().toStdString();
    EXPECT_EQ(s.rt.beeps(), 0);
    EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
    if (!enlarged)
        return;
    // The sheet got the factor's size, and with its margins it fits the room.
    const Placement& sheet = s.view.placements.at(Control::Sheet);
    EXPECT_EQ(sheet.width, scaledUnits(417, c.factor));
    EXPECT_EQ(sheet.height, scaledUnits(249, c.factor));
    EXPECT_LE(2 * *sheet.x + *sheet.width, c.widthUnits);
    EXPECT_LE(2 * *sheet.y + *sheet.height, c.heightUnits);
    // Right after the window opened, before anything else of the start-up touches it.
    const qsizetype opened = s.view.log.indexOf(QStringLiteral("open"));
    const qsizetype firstPlace = s.view.log.indexOf(QStringLiteral("place SHEET"));
    ASSERT_GE(opened, 0);
    EXPECT_EQ(firstPlace, opened + 1) << s.view.log.join(u'\n').toStdString();
    EXPECT_EQ(s.view.log.at(firstPlace + placed.size()), QStringLiteral("setEnabled UNDO 0"));
}

// The sheet with its margins needs 423 by 255 units as drawn, 443 by 267 at
// 1.05, 633 by 381 at 1.50 and 654 by 393 at 1.55.
const TriggerCase kTriggerCases[] = {
    { "Narrow", 300, 1000, kUnscaledFactor },
    { "ExactlyTheLayout", 429, 1000, kUnscaledFactor },
    // Wider than the layout, but 1.05 needs 443 units across.
    { "OneUnitWider", 430, 1000, kUnscaledFactor },
    { "OneUnitShortOfTheFirstStepAcross", 442, 1000, kUnscaledFactor },
    { "OneUnitShortOfTheFirstStepDown", 1000, 266, kUnscaledFactor },
    { "TheFirstStep", 443, 267, 1050 },
    { "TheLargestExactly", 654, 393, 1550 },
    { "OneUnitShortAcross", 653, 393, 1500 },
    { "OneUnitShortDown", 654, 392, 1500 },
    { "WideButLow", 1100, 300, 1150 },
    { "NarrowButHigh", 560, 1000, 1300 },
    { "WideScreen", 1100, 700, 1550 },
    // Not even the layout as drawn fits: it stays as drawn (the window scrolls).
    { "SmallerThanTheLayout", 400, 200, kUnscaledFactor },
};

INSTANTIATE_TEST_SUITE_P(Widths, ScreenFitTrigger, ::testing::ValuesIn(kTriggerCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenFit, TheFactorIsTheLargestStepWithWhichTheSheetFits)
{
    EXPECT_EQ(fittingFactor({ 423, 255 }), kUnscaledFactor);
    EXPECT_EQ(fittingFactor({ 0, 0 }), kUnscaledFactor);
    // Each step is taken where exactly its own sheet fits, never the one above.
    for (int factor = 1050; factor <= kResolutionFactor; factor += kFactorStep) {
        SCOPED_TRACE(factor);
        const QSize needed(2 * scaledUnits(3, factor) + scaledUnits(417, factor),
            2 * scaledUnits(3, factor) + scaledUnits(249, factor));
        EXPECT_EQ(fittingFactor(needed), factor);
        EXPECT_EQ(fittingFactor(needed + QSize(1000, 1000)), kResolutionFactor);
        EXPECT_LT(fittingFactor(needed - QSize(0, 1)), factor);
        EXPECT_LT(fittingFactor(needed - QSize(1, 0)), factor);
    }
}

TEST(ScreenFit, ScaledUnitsCutTheFractionOff)
{
    EXPECT_EQ(scaledUnits(0), 0);
    EXPECT_EQ(scaledUnits(3), 4); // 4.65
    EXPECT_EQ(scaledUnits(19), 29); // 29.45
    EXPECT_EQ(scaledUnits(20), 31); // exactly 31
    EXPECT_EQ(scaledUnits(235), 364); // 364.25
    EXPECT_EQ(scaledUnits(249), 385); // 385.95
    EXPECT_FALSE(widerThanLayout(429));
    EXPECT_TRUE(widerThanLayout(430));
    // Other factors, held exactly too.
    EXPECT_EQ(scaledUnits(249, 1250), 311); // 311.25
    EXPECT_EQ(scaledUnits(20, 1050), 21); // exactly 21
    EXPECT_EQ(scaledUnits(417, 1000), 417);
}

// The enlarged window: each row is what one control is given. kKept marks a
// coordinate that must not be set at all.
struct ScaledCase
{
    Control control;
    Placement expected;
};

const ScaledCase kScaledCases[] = {
    { Control::Sheet, { 4, 4, 646, 385 } },
    // The radios move but keep their size; A stands at 29, Z at 344 times 1.55.
    { Control::LetterA, { 29, 364, kKept, kKept } },
    { letterRadio(2), { 49, 364, kKept, kKept } },
    { Control::LetterZ, { 533, 364, kKept, kKept } },
    // The buttons: 317 plus each step of 38.75, cut after the sum.
    { Control::New, { 317, 34, kKept, kKept } },
    { Control::Duplicate, { 355, 34, kKept, kKept } },
    { Control::Delete, { 394, 34, kKept, kKept } },
    { Control::Save, { 433, 34, kKept, kKept } },
    { Control::Undo, { 472, 34, kKept, kKept } },
    { Control::Find, { 510, 34, kKept, kKept } },
    { Control::NotesButton, { 549, 34, kKept, kKept } },
    { Control::StatisticsButton, { 588, 34, kKept, kKept } },
    { Control::AddPic, { 320, 69, kKept, kKept } },
    { Control::NotesPic, { 553, 69, kKept, kKept } },
    { Control::StatisticsPic, { 585, 69, kKept, kKept } },
    { Control::CardList, { 13, 32, 286, 232 } },
    { Control::PanelUse, { 308, 89, 330, 268 } },
    { Control::Image, { 201, 271, kKept, kKept } },
    { Control::ListByBrand, { 23, 279, kKept, kKept } },
    { Control::TotalLabel, { 23, 302, kKept, kKept } },
    { Control::TotalEntries, { 124, 302, kKept, kKept } },
    { Control::ImageButton, { 23, 325, kKept, kKept } },
    { Control::AddButton, { 108, 325, kKept, kKept } },
    // A prompt keeps its width and gets the entries' height of 12, enlarged.
    { prompt(1), { 314, 100, kKept, 18 } },
    { Control::CardName, { 370, 97, 232, 18 } },
    { prompt(2), { 314, 127, kKept, 18 } },
    { Control::Category, { 370, 124, 155, 18 } },
    { prompt(10), { 491, 230, kKept, 18 } },
    { Control::CardDate, { 550, 227, 77, 18 } },
    { prompt(16), { 491, 334, kKept, 18 } },
    { Control::BuyDate, { 550, 331, 77, 18 } },
};

void expectPlacements(const RecordingView& view, std::span<const ScaledCase> cases)
{
    for (const ScaledCase& c : cases) {
        const QString name = controlName(c.control);
        SCOPED_TRACE(name.toStdString());
        const auto it = view.placements.find(c.control);
        ASSERT_NE(it, view.placements.end()) << "not placed";
        EXPECT_TRUE(samePlacement(it->second, c.expected))
            << "placed at " << describe(it->second) << ", expected " << describe(c.expected);
    }
}

TEST(ScreenFit, EnlargedCoordinatesOfTheWideWindow)
{
    Session s;
    s.view.widthUnits = 654;
    s.view.heightUnits = 393;
    s.start();
    expectPlacements(s.view, kScaledCases);
}

// A 1280 by 720 screen takes 1.25: the same rules with that factor.
const ScaledCase kSmallerCases[] = {
    { Control::Sheet, { 3, 3, 521, 311 } }, // 3.75, 3.75, 521.25, 311.25
    { Control::LetterA, { 23, 293, kKept, kKept } },
    { Control::LetterZ, { 430, 293, kKept, kKept } },
    // 256 plus each step of 31.25, cut after the sum.
    { Control::New, { 256, 27, kKept, kKept } },
    { Control::Duplicate, { 287, 27, kKept, kKept } },
    { Control::Delete, { 318, 27, kKept, kKept } },
    { Control::StatisticsButton, { 474, 27, kKept, kKept } },
    { Control::StatisticsPic, { 472, 56, kKept, kKept } },
    { Control::PanelUse, { 248, 72, 266, 216 } },
    { prompt(1), { 253, 81, kKept, 15 } },
    { Control::CardName, { 298, 78, 187, 15 } },
    { Control::BuyDate, { 443, 267, 62, 15 } },
};

TEST(ScreenFit, EnlargedCoordinatesAtASmallerFactor)
{
    Session s;
    s.view.widthUnits = 527; // exactly the sheet at 1.25 with its margins
    s.view.heightUnits = 317;
    s.start();
    expectPlacements(s.view, kSmallerCases);
    EXPECT_EQ(s.rt.exclamationSounds(), 1);
}

TEST(ScreenFit, SetsItsControlsOnceEachInTheirOrderAndNothingElse)
{
    QStringList expected { controlName(Control::Sheet) };
    for (int letter = 1; letter <= 26; ++letter)
        expected << controlName(letterRadio(letter));
    for (Control c : { Control::New, Control::Duplicate, Control::Delete, Control::Save, Control::Undo,
             Control::Find, Control::NotesButton, Control::StatisticsButton, Control::AddPic,
             Control::CopyPic, Control::DeletePic, Control::SavePic, Control::UndoPic, Control::FindPic,
             Control::NotesPic, Control::StatisticsPic, Control::CardList, Control::PanelUse, Control::Image,
             Control::ListByBrand, Control::TotalLabel, Control::TotalEntries, Control::ImageButton,
             Control::AddButton })
        expected << controlName(c);
    // Row by row: each entry after its prompt, the slot of the prompt as the entry area numbers it.
    const std::pair<int, Control> rows[] = {
        { 1, Control::CardName },
        { 2, Control::Category },
        { 3, Control::Brand },
        { 6, Control::Theme },
        { 4, Control::Location },
        { 7, Control::CardNumber },
        { 5, Control::Series },
        { 8, Control::Value },
        { 9, Control::Team },
        { 10, Control::CardDate },
        { 11, Control::Acquired },
        { 17, Control::Custom1 },
        { 12, Control::Drafted },
        { 18, Control::Custom2 },
        { 13, Control::Condition },
        { 14, Control::BuyPrice },
        { 15, Control::Position },
        { 16, Control::BuyDate },
    };
    for (const auto& [slot, entry] : rows)
        expected << controlName(prompt(slot)) << controlName(entry);

    Session s;
    s.view.widthUnits = 700;
    s.view.heightUnits = 400;
    s.start();
    EXPECT_EQ(placedInOrder(s.view), expected);
    // Neither the window nor the letter group is placed, and no other control gets a size.
    EXPECT_FALSE(s.view.placements.contains(Control::Letter));
    EXPECT_FALSE(s.view.placements.contains(Control::Window));
}

TEST(ScreenFit, EveryEntryGrowsAndEveryPromptKeepsItsWidth)
{
    std::set<Control> prompts;
    std::set<Control> entries;
    for (const ScaledPlace& place : resolutionPlaces()) {
        SCOPED_TRACE(controlName(place.control).toStdString());
        if (isPrompt(place.control)) {
            prompts.insert(place.control);
            EXPECT_FALSE(place.placement.width);
            EXPECT_EQ(place.placement.height, 18);
        } else if (isEntry(place.control)) {
            entries.insert(place.control);
            EXPECT_EQ(place.placement.height, 18);
            EXPECT_TRUE(place.placement.width);
        }
        EXPECT_TRUE(place.placement.x && place.placement.y) << "every control moves";
    }
    EXPECT_EQ(prompts.size(), 18u);
    EXPECT_EQ(entries.size(), 18u);
}

} // namespace
