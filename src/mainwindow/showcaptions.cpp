/*
 * Turns the label slots into texts and sets them on the prompts and report menu items through the
 * view.
 */
#include "mainwindow/showcaptions.h"

#include "mainwindow/captions.h"
#include "mainwindow/view.h"

namespace lark {

void showFieldComma(MainView& view, const LabelSlots& slots)
{
    const auto prompts = fieldComma(slots);
    // Slots count from 1, the array from 0: slot 1 takes prompts[0].
    for (int slot = 1; slot <= kLabelSlotCount; ++slot)
        view.setText(prompt(slot), prompts[size_t(slot - 1)]);
}

void showFieldPrintMenu(MainView& view, const LabelSlots& slots)
{
    for (const MenuText& item : fieldPrintMenu(slots)) {
        const std::optional<Control> control = controlNamed(QString::fromLatin1(item.control));
        Q_ASSERT(control);
        if (control)
            view.setText(*control, item.text);
    }
}

} // namespace lark
