// Fitting the main window to a wide screen: the trigger at start-up, the
// enlarged coordinates (1.55, the fraction cut off), which coordinates each
// control gets, the order they are set in, and the sound afterwards.

#include "session.h"

#include "mainwindow/screenfit.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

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
    int widthUnits;
    bool enlarged;
};

class ScreenFitTrigger : public ::testing::TestWithParam<TriggerCase>
{
};

TEST_P(ScreenFitTrigger, EnlargesOnlyAWindowWiderThanTheLayoutAndSoundsAfterwards)
{
    const TriggerCase& c = GetParam();
    Session s;
    s.view.widthUnits = c.widthUnits;
    s.start();

    const QStringList placed = placedInOrder(s.view);
    EXPECT_EQ(placed.size(), c.enlarged ? qsizetype(resolutionPlaces().size()) : 0);
    EXPECT_EQ(s.rt.exclamationSounds(), c.enlarged ? 1 : 0) << s.rt.transcript().toStdString();
    EXPECT_EQ(s.rt.beeps(), 0);
    EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
    if (!c.enlarged)
        return;
    // Right after the window opened, before anything else of the start-up touches it.
    const qsizetype opened = s.view.log.indexOf(QStringLiteral("open"));
    const qsizetype firstPlace = s.view.log.indexOf(QStringLiteral("place SHEET"));
    ASSERT_GE(opened, 0);
    EXPECT_EQ(firstPlace, opened + 1) << s.view.log.join(u'\n').toStdString();
    EXPECT_EQ(s.view.log.at(firstPlace + placed.size()), QStringLiteral("setEnabled UNDO 0"));
}

const TriggerCase kTriggerCases[] = {
    { "Narrow", 300, false },
    { "ExactlyTheLayout", 429, false },
    { "OneUnitWider", 430, true },
    { "WideScreen", 1100, true },
};

INSTANTIATE_TEST_SUITE_P(Widths, ScreenFitTrigger, ::testing::ValuesIn(kTriggerCases),
    [](const auto& info) { return std::string(info.param.name); });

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
    { Control::Comment, { 549, 34, kKept, kKept } },
    { Control::SongsWindow, { 588, 34, kKept, kKept } },
    { Control::AddPic, { 320, 69, kKept, kKept } },
    { Control::ReviewPic, { 553, 69, kKept, kKept } },
    { Control::CastPic, { 585, 69, kKept, kKept } },
    { Control::QuenbyList, { 13, 32, 286, 232 } },
    { Control::PanelUse, { 308, 89, 330, 268 } },
    { Control::Image, { 201, 271, kKept, kKept } },
    { Control::ListByStars, { 23, 279, kKept, kKept } },
    { Control::TotalLabel, { 23, 302, kKept, kKept } },
    { Control::TotalEntries, { 124, 302, kKept, kKept } },
    { Control::ImageButton, { 23, 325, kKept, kKept } },
    { Control::AddButton, { 108, 325, kKept, kKept } },
    // A prompt keeps its width and gets the entries' height of 12, enlarged.
    { prompt(1), { 314, 100, kKept, 18 } },
    { Control::Title, { 370, 97, 232, 18 } },
    { prompt(2), { 314, 127, kKept, 18 } },
    { Control::Category, { 370, 124, 155, 18 } },
    { prompt(10), { 491, 230, kKept, 18 } },
    { Control::CopyDate, { 550, 227, 77, 18 } },
    { prompt(16), { 491, 334, kKept, 18 } },
    { Control::LendDate, { 550, 331, 77, 18 } },
};

TEST(ScreenFit, EnlargedCoordinatesOfTheWideWindow)
{
    Session s;
    s.view.widthUnits = 430;
    s.start();
    for (const ScaledCase& c : kScaledCases) {
        const QString name = controlName(c.control);
        SCOPED_TRACE(name.toStdString());
        const auto it = s.view.placements.find(c.control);
        ASSERT_NE(it, s.view.placements.end()) << "not placed";
        EXPECT_TRUE(samePlacement(it->second, c.expected))
            << "placed at " << describe(it->second) << ", expected " << describe(c.expected);
    }
}

TEST(ScreenFit, SetsItsControlsOnceEachInTheirOrderAndNothingElse)
{
    QStringList expected { controlName(Control::Sheet) };
    for (int letter = 1; letter <= 26; ++letter)
        expected << controlName(letterRadio(letter));
    for (Control c : { Control::New, Control::Duplicate, Control::Delete, Control::Save, Control::Undo,
             Control::Find, Control::Comment, Control::SongsWindow, Control::AddPic, Control::CopyPic,
             Control::DeletePic, Control::SavePic, Control::UndoPic, Control::FindPic, Control::ReviewPic,
             Control::CastPic, Control::QuenbyList, Control::PanelUse, Control::Image, Control::ListByStars,
             Control::TotalLabel, Control::TotalEntries, Control::ImageButton, Control::AddButton })
        expected << controlName(c);
    // Row by row: each entry after its prompt, the slot of the prompt as the entry area numbers it.
    const std::pair<int, Control> rows[] = {
        { 1, Control::Title },
        { 2, Control::Category },
        { 3, Control::Artist },
        { 6, Control::Rating },
        { 4, Control::Location },
        { 7, Control::Length },
        { 5, Control::Media },
        { 8, Control::Value },
        { 9, Control::Label },
        { 10, Control::CopyDate },
        { 11, Control::Engineer },
        { 17, Control::Custom1 },
        { 12, Control::Producer },
        { 18, Control::Custom2 },
        { 13, Control::Condition },
        { 14, Control::BuyPrice },
        { 15, Control::LentTo },
        { 16, Control::LendDate },
    };
    for (const auto& [slot, entry] : rows)
        expected << controlName(prompt(slot)) << controlName(entry);

    Session s;
    s.view.widthUnits = 430;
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
