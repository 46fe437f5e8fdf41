/*
 * Keeps the captions of the label slots and ties each slot to a card field. A fixed table supplies
 * the built-in captions and the fields. Loading fills the defaults first and then lays the stored
 * captions over them; saving writes the current captions back in slot order.
 */
#include "catalogue/labelslots.h"

#include "catalogue/cardrecord.h"
#include "catalogue/settings.h"
#include "runtime/formats.h"

#include <vector>

namespace lark {

namespace {
    struct SlotDef
    {
        const char* caption;
        int field;
    };

    // The place in this table is the slot number less one: "Card #" at index 6 is slot 7. Captions
    // are stored under the slot number, so moving a row would give its stored caption to another
    // field.
    constexpr std::array<SlotDef, kLabelSlotCount> kSlots { {
        { "Card Name", F::CardName },
        { "Category", F::Category },
        { "Brand", F::Brand },
        { "Location", F::Location },
        { "Series", F::Series },
        { "Theme", F::Theme },
        { "Card #", F::CardNumber },
        { "Value", F::Value },
        { "Team", F::Team },
        { "Card Date", F::CardDate },
        { "Aquired", F::Acquired },
        { "Drafted", F::Drafted },
        { "Condition", F::Condition },
        { "Buy Price", F::BuyPrice },
        { "Position", F::Position },
        { "Buy Date", F::BuyDate },
        { "Custom1", F::Custom1 },
        { "Custom2", F::Custom2 },
    } };

    const SlotDef& slotDef(int slot)
    {
        // Where assertions are compiled out, the number is brought into range instead: 0 reads
        // slot 1 and 25 reads slot 18.
        Q_ASSERT(slot >= 1 && slot <= kLabelSlotCount);
        return kSlots[size_t(qBound(1, slot, kLabelSlotCount) - 1)];
    }
} // namespace

int labelSlotWidth(int slot)
{
    return slot == 10 ? 15 : 9;
}

QString defaultCaption(int slot)
{
    return QString::fromLatin1(slotDef(slot).caption);
}

int labelSlotField(int slot)
{
    return slotDef(slot).field;
}

void LabelSlots::setDefaults()
{
    for (int slot = 1; slot <= kLabelSlotCount; ++slot)
        def[size_t(slot - 1)] = defaultCaption(slot);
}

void LabelSlots::resetToDefaults()
{
    field = def;
}

void LabelSlots::setCaption(int slot, const QString& text)
{
    caption(slot) = fitToWidth(text, labelSlotWidth(slot));
}

LabelSlots defaultLabelSlots()
{
    LabelSlots slots;
    slots.setDefaults();
    slots.resetToDefaults();
    return slots;
}

LabelSlots& labelSlots()
{
    // Built with the defaults at the first call, so captions exist even before loadLabelSlots()
    // has run.
    static LabelSlots slots = defaultLabelSlots();
    return slots;
}

void loadLabelSlots(LabelSlots& slots, const SettingsFile& settings)
{
    slots.setDefaults();
    std::vector<SettingsEntry> wanted;
    for (int slot = 1; slot <= kLabelSlotCount; ++slot)
        wanted.push_back(labelSlotEntry(slot));
    // One call reads all entries; the loop below relies on the values coming back in the order
    // asked for.
    const std::vector<QString> stored = settings.values(wanted);
    for (int slot = 1; slot <= kLabelSlotCount; ++slot) {
        const QString& value = stored[size_t(slot - 1)];
        if (isBlank(value))
            slots.caption(slot) = slots.defaultOf(slot);
        else
            slots.setCaption(slot, value);
    }
}

bool saveLabelSlots(const LabelSlots& slots, SettingsFile& settings)
{
    std::vector<SettingsEntry> entries;
    for (int slot = 1; slot <= kLabelSlotCount; ++slot)
        entries.push_back(labelSlotEntry(slot, clip(slots.caption(slot))));
    return settings.setValues(entries);
}

} // namespace lark
