#pragma once
// CUSTOMNAMES, the label editor "Set Field Names": a row per label slot with its
// default caption and an entry that edits the live caption as it is typed.
// "Reset to Defaults" puts every default back at once and writes nothing; "OK"
// writes the eighteen captions to the settings file, slot 1 first, and closes;
// "Cancel" or closing the window writes nothing, but what was typed stays in
// effect until the program ends.
//
// The main window runs it from "Set up Custom Field Names" and afterwards,
// whichever button closed it, FIELDCOMMA and then FIELDPRINTMENU
// (mainwindow/captions.h), and repaints the prompts.

#include "catalogue/labelslots.h"

#include <QString>

#include <string_view>

namespace lark {

class Runtime;
class SettingsFile;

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

} // namespace lark
