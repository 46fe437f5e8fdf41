#pragma once
// The eighteen label slots: the captions that name the card fields on screen,
// in menus and in reports. Each slot holds its current caption (9 characters,
// slot 10: 15) and its built-in default. One set serves the whole program
// (labelSlots()); it is filled at start-up from the settings file and changed
// by the label editor.
//
// Slots are numbered 1..18; the arrays hold slot n at index n - 1. Captions are
// held clipped (without trailing blanks) and never longer than their slot, in
// characters (code points).

#include <QString>

#include <array>

namespace lark {

class SettingsFile;

inline constexpr int kLabelSlotCount = 18;

// 9 characters, slot 10 (the card date): 15.
int labelSlotWidth(int slot);
// The built-in caption of a slot: "Card Name", "Category", ... "Custom2".
QString defaultCaption(int slot);
// The card-record field the slot names (F::CardName for 1, F::Category for 2, ...).
int labelSlotField(int slot);

struct LabelSlots
{
    std::array<QString, kLabelSlotCount> field; // the current captions, slot 1 first
    std::array<QString, kLabelSlotCount> def; // their built-in defaults

    QString& caption(int slot) { return field[size_t(slot - 1)]; }
    const QString& caption(int slot) const { return field[size_t(slot - 1)]; }
    const QString& defaultOf(int slot) const { return def[size_t(slot - 1)]; }

    // Gives every slot its built-in caption as its default.
    void setDefaults();
    // Sets every slot's caption to its default (the label editor's "Reset to Defaults").
    void resetToDefaults();
    // Sets the slot's caption to `caption` without trailing blanks, cut to the slot's width.
    void setCaption(int slot, const QString& caption);
};

// Slots whose captions and defaults are the built-in captions.
LabelSlots defaultLabelSlots();

// The program's label slots.
LabelSlots& labelSlots();

// Start-up: every slot gets its built-in default; then slot n (1..18) takes its
// caption from entry "f"n of section "field"n, or its default when that is
// blank; a caption longer than its slot is cut to the slot's width.
void loadLabelSlots(LabelSlots& slots, const SettingsFile& settings);

// Writes the eighteen captions (without trailing blanks), slot 1 first, in one
// write of the file. False when the file could not be written.
bool saveLabelSlots(const LabelSlots& slots, SettingsFile& settings);

} // namespace lark
