// The field captions: prompts, report menu texts, the custom report's list, and
// the label editor's effects on the live captions and the settings file.

#include "catalogue/labelslots.h"
#include "catalogue/settings.h"
#include "mainwindow/captions.h"
#include "support/scriptedruntime.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lark;

namespace {

// Each test gets its own copy by value, so it can rename single slots while the rest keep their
// known default captions.
LabelSlots defaults()
{
    LabelSlots slots;
    slots.setDefaults();
    slots.resetToDefaults();
    return slots;
}

// ---- The prompts before the entries ----

TEST(FieldComma, EachPromptIsTheCaptionAndAColon)
{
    LabelSlots slots = defaults();
    // Slots count from 1 and the returned prompts from 0, so the caption of slot 2 is checked in
    // prompts[1], and that of slot 10 in prompts[9].
    slots.caption(2) = QString();
    slots.caption(3) = QStringLiteral("Maker Co."); // nine characters
    slots.caption(10) = QStringLiteral("Date of Release"); // fifteen
    slots.caption(4) = QStringLiteral("R&D");
    const auto prompts = fieldComma(slots);
    EXPECT_EQ(prompts[0], QStringLiteral("Card Name:"));
    // A blank caption still gets its colon; the prompt is never empty.
    EXPECT_EQ(prompts[1], QStringLiteral(":"));
    EXPECT_EQ(prompts[2], QStringLiteral("Maker Co.:"));
    // Nine characters and the colon make ten, so the longest caption of an ordinary slot fills the
    // prompt width exactly. Slot 10 does the same below with fifteen and one.
    EXPECT_EQ(prompts[2].size(), kPromptWidth);
    EXPECT_EQ(prompts[9], QStringLiteral("Date of Release:"));
    EXPECT_EQ(prompts[9].size(), kDatePromptWidth);
    EXPECT_EQ(prompts[3], QStringLiteral("R&D:"));
    EXPECT_EQ(prompts[17], QStringLiteral("Custom2:"));
    // fieldComma leaves the ampersand single. Doubling it is a separate step for display, where Qt
    // takes a lone & as the mark of a shortcut key.
    EXPECT_EQ(escapeAmpersands(prompts[3]), QStringLiteral("R&&D:"));
}

TEST(EscapeAmpersands, EveryAmpersandIsDoubled)
{
    // A pair that is already doubled is doubled again, so && becomes four. Escaping the same text
    // twice would therefore show extra ampersands; it must be done once only.
    EXPECT_EQ(escapeAmpersands(QStringLiteral("A&B && C&")), QStringLiteral("A&&B &&&& C&&"));
    EXPECT_EQ(escapeAmpersands(QStringLiteral("Plain")), QStringLiteral("Plain"));
}

// ---- The report menu texts ----

TEST(FieldPrintMenu, SixteenTextsInMenuOrderFollowTheirSlots)
{
    LabelSlots slots = defaults();
    // Every slot gets a caption that carries its own number, so a menu text built from the wrong
    // slot shows up in the comparison.
    for (int slot = 1; slot <= kLabelSlotCount; ++slot)
        slots.caption(slot) = QStringLiteral("c%1").arg(slot);
    struct Row
    {
        const char* control;
        const char* text;
    };
    // The order is the menu's, not that of the slots: the second to fourth rows use slots 1, 3 and
    // 2. Slots 6 and 11 to 14 have no menu text.
    const Row expected[] = {
        { "PRINTTITLELIST", "Print c1 List" },
        { "JUSTTITLEREPORT", "Print Sorted by c1 - Short Report" },
        { "JUSTARTISTREPORT", "Print Sorted by c3 - Short Report" },
        { "JUSTCATEGORYREPORT", "Print Sorted by c2 - Short Report" },
        { "JUSTRATINGREPORT", "Print Sorted by c7 - Short Report" },
        { "JUSTLOCATIONREPORT", "Print Sorted by c4 - Short Report" },
        { "JUSTDATEREPORT", "Print Sorted by c10 - Short Report" },
        { "JUSTMEDIAREPORT", "Print Sorted by c5 - Short Report" },
        { "JUSTLABELREPORT", "Print Sorted by c9 - Short Report" },
        { "JUSTCUSTOM1REPORT", "Print Sorted by c17 - Short Report" },
        { "JUSTCUSTOM2REPORT", "Print Sorted by c18 - Short Report" },
        { "JUSTLENTTOREPORT", "Print Sorted by c15 - Short Report" },
        { "JUSTLENTDATEREPORT", "Print Sorted by c16 - Short Report" },
        { "JUSTVALUEREPORT", "Print Sorted by c8 - Short Report" },
        { "TITLEREPORT", "Print Sorted by c1 - All Fields Included" },
        { "TITLEREVIEWREPORT", "Print Sorted by c1 - Notes Included" },
    };
    const auto texts = fieldPrintMenu(slots);
    // Stops the test on a different count, because the loop below uses the index of texts to read
    // expected and could run past its end.
    ASSERT_EQ(texts.size(), std::size(expected));
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_STREQ(texts[i].control, expected[i].control) << i;
        EXPECT_EQ(texts[i].text, QString::fromLatin1(expected[i].text)) << expected[i].control;
    }
}

TEST(FieldPrintMenu, DefaultsBlanksAndAmpersands)
{
    LabelSlots slots = defaults();
    slots.caption(3) = QString();
    slots.caption(9) = QStringLiteral("R&D");
    const auto texts = fieldPrintMenu(slots);
    // Looks a text up by its control, so these checks don't depend on menu order. An unknown
    // control gives "(none)", which fails the comparison and shows in the output.
    const auto textOf = [&](const char* control) {
        for (const MenuText& t : texts) {
            if (QLatin1String(t.control) == QLatin1String(control))
                return t.text;
        }
        return QStringLiteral("(none)");
    };
    EXPECT_EQ(textOf("PRINTTITLELIST"), QStringLiteral("Print Card Name List"));
    EXPECT_EQ(textOf("JUSTDATEREPORT"), QStringLiteral("Print Sorted by Card Date - Short Report"));
    // The blank caption leaves the spaces on both sides of it, hence two in a row.
    EXPECT_EQ(textOf("JUSTARTISTREPORT"), QStringLiteral("Print Sorted by  - Short Report"));
    EXPECT_EQ(textOf("JUSTLABELREPORT"), QStringLiteral("Print Sorted by R&D - Short Report"));
    EXPECT_EQ(
        escapeAmpersands(textOf("JUSTLABELREPORT")), QStringLiteral("Print Sorted by R&&D - Short Report"));
}

// ---- The custom report's sort list ----

TEST(TempFieldQueue, SixteenCaptionsInOrderWithoutTheMoneyFields)
{
    const auto rows = buildTempFieldQueue(defaults());
    QStringList fields;
    std::vector<int> slots;
    for (const TempFieldRow& row : rows) {
        fields << row.field;
        slots.push_back(row.slot);
    }
    // Sorted by caption, not by slot. "Card #" precedes "Card Date" because # has a lower
    // character code than D.
    EXPECT_EQ(fields,
        QStringList(
            { "Aquired", "Brand", "Buy Date", "Card #", "Card Date", "Card Name", "Category", "Condition",
                "Custom1", "Custom2", "Drafted", "Location", "Position", "Series", "Team", "Theme" }));
    // Checked by slot number, since a caption can be renamed and says nothing certain about which
    // slot a row came from.
    EXPECT_EQ(std::count(slots.begin(), slots.end(), 8), 0);
    EXPECT_EQ(std::count(slots.begin(), slots.end(), 14), 0);
}

TEST(TempFieldQueue, EqualCaptionsBothAppearAndUpperCaseComesFirst)
{
    LabelSlots slots = defaults();
    // Slot 17 now has the same caption as the slot that is called "Team" by default; neither row
    // may be dropped as a duplicate.
    slots.caption(17) = QStringLiteral("Team");
    slots.caption(2) = QStringLiteral("apple");
    slots.caption(5) = QStringLiteral("Apple");
    slots.caption(6) = QString();
    // It would sort between the blank row and "Apple", so the check of rows[1] would also catch it
    // if it were listed.
    slots.caption(8) = QStringLiteral("AAA money"); // never listed
    const auto rows = buildTempFieldQueue(slots);
    ASSERT_EQ(rows.size(), 16u);
    // Padded with blanks, the empty caption compares as all spaces, which are lower than any
    // letter, so it leads the list.
    EXPECT_EQ(rows[0], (TempFieldRow { QString(), 6 }));
    EXPECT_EQ(rows[1], (TempFieldRow { QStringLiteral("Apple"), 5 }));
    int teams = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        teams += rows[i].field == QStringLiteral("Team");
        if (i > 0) { // ascending, blank-padded
            // Compares the UTF-8 bytes after padding to fifteen characters. Equality has to be
            // allowed, as the two "Team" rows are the same.
            EXPECT_LE(rows[i - 1].field.leftJustified(15).toUtf8(), rows[i].field.leftJustified(15).toUtf8())
                << i;
        }
    }
    EXPECT_EQ(teams, 2);
    // Lower-case letters have higher codes than upper-case ones, so "apple" comes even after
    // "Theme".
    EXPECT_EQ(rows.back(), (TempFieldRow { QStringLiteral("apple"), 2 }));
}

// ---- The label editor ----

class CustomNamesTest : public ::testing::Test
{
protected:
    // Saves the captions and loads them back, so that the live slots and the file agree when a
    // test begins. Slots 1 and 3 differ from their defaults, which lets a test tell a stored
    // caption from a default one.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The captions in the file before the editor opens.
        LabelSlots stored = defaults();
        stored.caption(1) = QStringLiteral("Player");
        stored.caption(3) = QStringLiteral("Maker");
        ASSERT_TRUE(saveLabelSlots(stored, settings));
        loadLabelSlots(slots, settings);
    }
    // Reads the file into fresh slots, as a new run would, and leaves the live captions alone.
    // Comparing the two shows what was only changed in memory.
    LabelSlots atNextStart() const
    {
        LabelSlots next;
        loadLabelSlots(next, settings);
        return next;
    }

    // Must stay declared before settings, whose initializer asks it for the path. Members are
    // destroyed in reverse, so the folder also outlives the settings object.
    QTemporaryDir dir;
    SettingsFile settings { dir.filePath(QStringLiteral("Larkspur.ini")) };
    LabelSlots slots;
    ScriptedRuntime rt;
};

TEST_F(CustomNamesTest, OkWritesTheCaptionsAndABlankOneIsBlankUntilTheEndOfTheRun)
{
    // The answer is registered first and runs when customNames shows the window; its return value
    // stands for the button pressed.
    rt.answerWindow<CustomNames>([](CustomNames& editor) {
        EXPECT_EQ(editor.defaultName(1), QStringLiteral("Card Name"));
        EXPECT_EQ(editor.customName(1), QStringLiteral("Player"));
        EXPECT_TRUE(editor.setCustomName(1, QString()));
        EXPECT_TRUE(editor.setCustomName(2, QStringLiteral("Sport, Yr")));
        return WindowResult::Completed;
    });
    EXPECT_EQ(customNames(rt, slots, settings), WindowResult::Completed);
    EXPECT_EQ(rt.windowsShown(), QStringList({ "CUSTOMNAMES" }));

    EXPECT_EQ(slots.caption(1), QString());
    EXPECT_EQ(fieldPrompt(slots, 1), QStringLiteral(":"));
    EXPECT_EQ(fieldPrintMenu(slots)[1].text, QStringLiteral("Print Sorted by  - Short Report"));

    const LabelSlots next = atNextStart();
    // The blank did not survive the reload: slot 1 comes back as its default, not as the "Player"
    // stored before.
    EXPECT_EQ(next.caption(1), QStringLiteral("Card Name"));
    EXPECT_EQ(next.caption(2), QStringLiteral("Sport, Yr"));
    EXPECT_EQ(next.caption(3), QStringLiteral("Maker"));
}

TEST_F(CustomNamesTest, ResetThenCancelLeavesDefaultsOnScreenAndTheFileAsItWas)
{
    rt.answerWindow<CustomNames>([](CustomNames& editor) {
        // The reset changes the live slots at once. Cancel doesn't undo it; it only keeps the file
        // from being written.
        editor.resetToDefaults();
        EXPECT_EQ(editor.customName(1), QStringLiteral("Card Name"));
        return WindowResult::Cancelled;
    });
    EXPECT_EQ(customNames(rt, slots, settings), WindowResult::Cancelled);
    for (int slot = 1; slot <= kLabelSlotCount; ++slot)
        EXPECT_EQ(slots.caption(slot), defaultCaption(slot)) << slot;
    EXPECT_EQ(atNextStart().caption(1), QStringLiteral("Player"));
    EXPECT_EQ(atNextStart().caption(3), QStringLiteral("Maker"));
}

TEST_F(CustomNamesTest, WhatWasTypedBeforeCancelStaysUntilTheEndOfTheRun)
{
    rt.answerWindow<CustomNames>([](CustomNames& editor) {
        editor.setCustomName(4, QStringLiteral("Shelf"));
        return WindowResult::Cancelled;
    });
    customNames(rt, slots, settings);
    // setCustomName goes straight to the live slots, so the typed text is there although the
    // window was cancelled.
    EXPECT_EQ(slots.caption(4), QStringLiteral("Shelf"));
    EXPECT_EQ(atNextStart().caption(4), QStringLiteral("Location"));
}

TEST_F(CustomNamesTest, ResetToDefaultsThenOkWritesTheDefaults)
{
    rt.answerWindow<CustomNames>([](CustomNames& editor) {
        editor.resetToDefaults();
        return WindowResult::Completed;
    });
    customNames(rt, slots, settings);
    EXPECT_EQ(atNextStart().caption(1), QStringLiteral("Card Name"));
    // The fallback "f1" would come back if the key were absent, so this proves the default was
    // really written. The reload above can't, since a blank entry also loads as "Card Name".
    EXPECT_EQ(settings.value(QStringLiteral("field1"), QStringLiteral("f1")), QStringLiteral("Card Name"));
}

TEST_F(CustomNamesTest, EntriesHoldTheirSlotsWidthInCharacters)
{
    CustomNames editor(slots);
    // Ten characters are one too many for slot 1. The entry is refused whole, not cut to nine, and
    // the earlier caption stays.
    EXPECT_FALSE(editor.setCustomName(1, QStringLiteral("Ten chars!")));
    EXPECT_EQ(slots.caption(1), QStringLiteral("Player"));
    EXPECT_TRUE(editor.setCustomName(1, QStringLiteral("Nine char")));
    // Nine characters outside the BMP are eighteen UTF-16 units, and fit.
    const QString nineBalls
        = QString::fromUcs4(U"\U0001F3C8\U0001F3C8\U0001F3C8\U0001F3C8\U0001F3C8\U0001F3C8"
                            U"\U0001F3C8\U0001F3C8\U0001F3C8");
    EXPECT_TRUE(editor.setCustomName(2, nineBalls));
    EXPECT_EQ(slots.caption(2), nineBalls);
    EXPECT_FALSE(editor.setCustomName(2, nineBalls + QStringLiteral("x")));
    EXPECT_TRUE(editor.setCustomName(10, QStringLiteral("Date of Release")));
    // Slot 10 is wider: fifteen characters fit and the sixteenth is refused.
    EXPECT_FALSE(editor.setCustomName(10, QStringLiteral("Date of Releases")));
    EXPECT_EQ(slots.caption(10), QStringLiteral("Date of Release"));
    EXPECT_EQ(fieldPrompt(slots, 10), QStringLiteral("Date of Release:"));
}

TEST_F(CustomNamesTest, OkWithAFolderThatCannotBeWrittenKeepsTheCaptionsAndSaysSoOnce)
{
    // A plain file takes the name that the settings path needs for its folder, so writing there
    // fails whatever rights the test runs with.
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsFile unwritable(dir.filePath(QStringLiteral("blocked/Larkspur.ini")));
    // The window opens twice here, so the answer has to serve more than one showing.
    rt.alwaysAnswerWindow<CustomNames>([](CustomNames& editor) {
        editor.setCustomName(1, QStringLiteral("Kept"));
        return WindowResult::Completed;
    });
    customNames(rt, slots, unwritable);
    customNames(rt, slots, unwritable);
    EXPECT_EQ(slots.caption(1), QStringLiteral("Kept"));
    // Two failed saves give a single message. The assertion also guards the index below, and the
    // transcript is printed if the count is wrong.
    ASSERT_EQ(rt.messages().size(), 1u) << rt.transcript().toStdString();
    EXPECT_EQ(rt.messages()[0].caption, QStringLiteral("Larkspur Settings"));
}

} // namespace
