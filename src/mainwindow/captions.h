#pragma once
// How the label-slot captions spread through the main window: the prompts
// before the entries (FIELDCOMMA), the texts of the report menu items
// (fieldPrintMenu, reports/menutexts.h) and the captions the custom report offers to sort by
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
#include "reports/menutexts.h"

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

// One row of TEMPFIELDQUEUE: a caption (15 characters at most) and its slot.
// TEMPFIELDQUEUE: the captions of slots 1 to 7, 9 to 13 and 15 to 18 (not the
// two money fields, 8 and 14), sixteen rows in ascending order of the caption,
// compared blank-padded in character-code order (upper case before lower
// case). Rows with equal captions keep their slots' order.
inline constexpr int kTempFieldWidth = 15;
std::vector<TempFieldRow> buildTempFieldQueue(const LabelSlots& slots);

} // namespace lark
