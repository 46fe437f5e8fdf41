#pragma once
// How the label-slot captions spread through the main window: the prompts
// before the entries (FIELDCOMMA), the texts of the report menu items
// (FIELDPRINTMENU) and the captions the custom report offers to sort by
// (BUILDTEMPFIELDQUEUE). Plain texts, no widgets: the main window applies them
// to its controls by name, after escapeAmpersands() where Qt would read an "&"
// as a shortcut.
//
//     const auto prompts = fieldComma(labelSlots());
//     for (int n = 1; n <= kLabelSlotCount; ++n)
//         promptLabel(n)->setText(escapeAmpersands(prompts[n - 1]));
//     for (const MenuText& item : fieldPrintMenu(labelSlots()))
//         action(item.control)->setText(escapeAmpersands(item.text));

#include "catalogue/labelslots.h"
#include "catalogue/queues.h"

#include <QString>

#include <array>
#include <vector>

namespace lark {

// "R&D" -> "R&&D": a text that Qt shows as it is in a menu item, a button or a
// label with a buddy, never underlining a shortcut.
QString escapeAmpersands(const QString& text);

// FC1..FC18: the caption of each slot without trailing blanks, followed by ":"
// (at most 10 characters, slot 10: 16). A blank caption gives ":".
inline constexpr int kPromptWidth = 10;
inline constexpr int kDatePromptWidth = 16; // slot 10
std::array<QString, kLabelSlotCount> fieldComma(const LabelSlots& slots);
QString fieldPrompt(const LabelSlots& slots, int slot); // FCn alone

// One text of the "&Reports" menu: the item's control name and its text.
struct MenuText
{
    const char* control; // "PRINTTITLELIST", "JUSTTITLEREPORT", ...
    int slot; // the label slot the text names
    QString text; // "Print Sorted by Card Name - Short Report", ...
};

// The sixteen report menu texts, in the menu's order: PRINTTITLELIST
// ("Print " c1 " List"), the thirteen short reports ("Print Sorted by " cn
// " - Short Report"), TITLEREPORT (" - All Fields Included") and
// TITLEREVIEWREPORT (" - Notes Included"), where cn is the caption of slot n
// without trailing blanks. A blank caption leaves two blanks:
// "Print Sorted by  - Short Report".
std::vector<MenuText> fieldPrintMenu(const LabelSlots& slots);

// One row of TEMPFIELDQUEUE: a caption (15 characters at most) and its slot.
// TEMPFIELDQUEUE: the captions of slots 1 to 7, 9 to 13 and 15 to 18 (not the
// two money fields, 8 and 14), sixteen rows in ascending order of the caption,
// compared blank-padded in character-code order (upper case before lower
// case). Rows with equal captions keep their slots' order.
inline constexpr int kTempFieldWidth = 15;
std::vector<TempFieldRow> buildTempFieldQueue(const LabelSlots& slots);

} // namespace lark
