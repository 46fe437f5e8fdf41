#pragma once
// Puts the label-slot captions on the window: the prompts before the entries
// (FIELDCOMMA) and the texts of the report menu items (FIELDPRINTMENU).

namespace lark {

class MainView;
struct LabelSlots;

void showFieldComma(MainView& view, const LabelSlots& slots);
void showFieldPrintMenu(MainView& view, const LabelSlots& slots);

} // namespace lark
