#pragma once
// The label-slot captions in the main window (the prompts, the report menu
// texts, the custom report's list), the label editor that changes them, and
// fitting the window to a wide screen.

#include "catalogue/labelslots.h"
#include "catalogue/queues.h"
#include "mainwindow/window.h"
#include "reports/menutexts.h"

#include <QSize>
#include <QString>

#include <array>
#include <string_view>
#include <vector>

namespace lark {

struct MainWindow;
class Runtime;
class SettingsFile;

// How the label-slot captions spread through the main window: the prompts
// before the entries (fieldComma), the texts of the report menu items
// (fieldPrintMenu, reports/menutexts.h) and the captions the custom report offers to sort by
// (buildTempFieldQueue). Plain texts, no widgets: the main window applies them
// to its controls by name, after escapeAmpersands() where Qt would read an "&"
// as a shortcut.
//
//     const auto prompts = fieldComma(labelSlots());
//     for (int n = 1; n <= kLabelSlotCount; ++n)
//         promptLabel(n)->setText(escapeAmpersands(prompts[n - 1]));
//     for (const MenuText& item : fieldPrintMenu(labelSlots()))
//         action(item.control)->setText(escapeAmpersands(item.text));

// "R&D" -> "R&&D": a text that Qt shows as it is in a menu item, a button or a
// label with a buddy, never underlining a shortcut.
QString escapeAmpersands(const QString& text);

// The prompts of slots 1 to 18: the caption of each slot without trailing blanks, followed by ":"
// (at most 10 characters, slot 10: 16). A blank caption gives ":".
inline constexpr int kPromptWidth = 10;
inline constexpr int kDatePromptWidth = 16; // slot 10
std::array<QString, kLabelSlotCount> fieldComma(const LabelSlots& slots);
QString fieldPrompt(const LabelSlots& slots, int slot); // one slot's prompt alone

// One row of the custom report's sort list: a caption (15 characters at most)
// and its slot. The list holds the captions of slots 1 to 7, 9 to 13 and 15 to 18 (not the
// two money fields, 8 and 14), sixteen rows in ascending order of the caption,
// compared blank-padded in character-code order (upper case before lower
// case). Rows with equal captions keep their slots' order.
inline constexpr int kTempFieldWidth = 15;
std::vector<TempFieldRow> buildTempFieldQueue(const LabelSlots& slots);

// The label editor "Set Field Names": a row per label slot with its
// default caption and an entry that edits the live caption as it is typed.
// "Reset to Defaults" puts every default back at once and writes nothing; "OK"
// writes the eighteen captions to the settings file, slot 1 first, and closes;
// "Cancel" or closing the window writes nothing, but what was typed stays in
// effect until the program ends.
//
// The main window runs it from "Set up Custom Field Names" and afterwards,
// whichever button closed it, gives the prompts and then the report menu items
// their captions (above), and repaints the prompts.

// The window's model: the live captions it edits.
class CustomNames
{
public:
    static constexpr std::string_view windowName = "CUSTOMNAMES";

    explicit CustomNames(LabelSlots& slots);

    static QString title(); // "Set Field Names" (window caption and heading)
    static QString defaultHeading(); // "Default Name"
    static QString customHeading(); // "Custom Name"
    static QString cancelText(); // "Cancel"
    static QString resetText(); // "Reset to Defaults"
    static QString okText(); // "OK"

    const QString& defaultName(int slot) const { return m_slots->defaultOf(slot); }
    const QString& customName(int slot) const { return m_slots->caption(slot); }
    static int width(int slot) { return labelSlotWidth(slot); } // characters
    // Whether `text` fits the slot's entry (its width in characters, not UTF-16 units).
    static bool fits(int slot, const QString& text);

    // An entry's new text: the slot's caption follows it at once. Text that does
    // not fit changes nothing and answers false (the window beeps and selects the
    // field again).
    bool setCustomName(int slot, const QString& text);
    // "Reset to Defaults": every caption becomes its default; nothing is written.
    void resetToDefaults();

private:
    LabelSlots* m_slots;
};

// Runs the label editor on `slots` and returns its result: Completed when it was
// closed with OK, which has then written the captions to `settings` (a write
// failure is reported by reportSettingsFailure, once per run), else Cancelled.
int customNames(Runtime& runtime, LabelSlots& slots, SettingsFile& settings);

// Puts the label-slot captions on the window: the prompts before the entries
// and the texts of the report menu items.

void showFieldComma(MainView& view, const LabelSlots& slots);
void showFieldPrintMenu(MainView& view, const LabelSlots& slots);

// Fitting the main window to its screen. Its layout is drawn for a window about
// 429 dialog units across (kLayoutWidth); a window that opens wider is enlarged
// once, at start-up, by the largest factor from 1.55 down to 1.05, in steps of
// 0.05, with which the enlarged sheet still fits the window's client area both
// across and down: a fixed set of controls moves, and some grow, by that
// factor, each new coordinate cut to a whole unit (at 1.55, 4.65 becomes 4 and
// 364.25 becomes 364). Only the coordinates named for a control change: the
// letter radios, the buttons and the pictures move but keep their sizes, the
// prompts keep their widths. Every other control, the menu and the window stay
// as they are. Where not even 1.05 fits, nothing changes; where the layout as
// drawn does not fit either, the window shows the sheet in a scroll area.
//
//     w.view.open();
//     fitToScreen(w); // when a factor above 1.00 fits: resolution(w, factor), then the exclamation sound

// Factors in thousandths, so that every product is exact.
inline constexpr int kResolutionFactor = 1550; // the largest, for a room that takes it
inline constexpr int kUnscaledFactor = 1000; // the layout as drawn
inline constexpr int kFactorStep = 50;

// `units` times `factor` thousandths with the fraction cut off (units >= 0).
int scaledUnits(int units, int factor = kResolutionFactor);

// Whether a window `widthUnits` dialog units wide is wider than the layout:
// 429 is not, 430 is.
bool widerThanLayout(int widthUnits);

// The largest factor from kResolutionFactor down to kUnscaledFactor, in steps
// of kFactorStep, with which the enlarged sheet and its margins fit a client
// area `room` dialog units large; kUnscaledFactor when no larger one does.
int fittingFactor(QSize room);

struct ScaledPlace
{
    Control control;
    Placement placement; // the coordinates set; the others are left alone
};

// What the enlargement by `factor` sets, in the order it sets it: the sheet,
// the letter radios A to Z, the eight buttons, their caption pictures, the
// list, the panel, the picture box, "Sort by Brand:", "Total Cards:" and the
// total, "View Graphic" and "Add Graphic", then each prompt and its entry, row
// by row.
std::vector<ScaledPlace> resolutionPlaces(int factor = kResolutionFactor);

// Places the controls of resolutionPlaces(factor) through the view.
void resolution(MainWindow& w, int factor = kResolutionFactor);

// At start-up, right after the window has opened: on a window wider than the
// layout whose client area takes a factor above 1.00, runs resolution() with
// the largest factor that fits and then sounds the exclamation sound.
// Returns the factor the layout now has (kUnscaledFactor when it was left alone).
int fitToScreen(MainWindow& w);

} // namespace lark
