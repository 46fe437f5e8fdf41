/*
 * Edits label captions in place through a thin model over the caller's slots, then saves them only
 * when the window completes.
 */
#include "mainwindow/customnames.h"

#include "catalogue/settings.h"
#include "runtime/formats.h"
#include "runtime/runtime.h"
#include "runtime/texts.h"

namespace lark {

// Keeps only the address, so `slots` must outlive this object.
CustomNames::CustomNames(LabelSlots& slots)
    : m_slots(&slots)
{
}

QString CustomNames::title()
{
    return MainWindowText::tr("Set Field Names");
}
QString CustomNames::defaultHeading()
{
    return MainWindowText::tr("Default Name");
}
QString CustomNames::customHeading()
{
    return MainWindowText::tr("Custom Name");
}
QString CustomNames::cancelText()
{
    return MainWindowText::tr("Cancel");
}
QString CustomNames::resetText()
{
    return MainWindowText::tr("Reset to Defaults");
}
QString CustomNames::okText()
{
    return MainWindowText::tr("OK");
}

bool CustomNames::fits(int slot, const QString& text)
{
    // A character stored as a surrogate pair counts once here, though QString::size() would count
    // two.
    return codePointCount(text) <= width(slot);
}

bool CustomNames::setCustomName(int slot, const QString& text)
{
    // The range test comes first, so slot 0 never reaches the width lookup.
    if (slot < 1 || slot > kLabelSlotCount || !fits(slot, text))
        return false;
    m_slots->caption(slot) = clip(text);
    return true;
}

void CustomNames::resetToDefaults()
{
    m_slots->resetToDefaults();
}

int customNames(Runtime& runtime, LabelSlots& slots, SettingsFile& settings)
{
    CustomNames window(slots);
    if (runtime.runWindow(window) != WindowResult::Completed)
        return WindowResult::Cancelled;
    // A failed save still returns Completed, because the live captions have already changed.
    if (!saveLabelSlots(slots, settings))
        reportSettingsFailure(runtime, settings);
    return WindowResult::Completed;
}

} // namespace lark
