/*
 * Ties each entry control to a card-record field through one constant table, and converts between
 * the stored value and the shown text. The picture's kind picks the conversion in both directions:
 * shownText goes from record to screen, storeEntry from screen to record. storeEntry changes the
 * record only once the typed text has been accepted.
 */
#include "mainwindow/entryfields.h"

#include "runtime/formats.h"

#include <array>

namespace lark {

namespace {
    constexpr Picture text(int width)
    {
        return { Picture::Kind::Text, width };
    }
    constexpr Picture kMoney { Picture::Kind::Money, 14 };
    constexpr Picture kDate { Picture::Kind::Date, 10 };

    // Row order is the tab order and is independent of the slot number: Theme is the fourth row
    // but uses prompt slot 6.
    const std::array<EntryDef, 18> kEntries { {
        { Control::CardName, 1, F::CardName, text(100) },
        { Control::Category, 2, F::Category, text(80), true },
        { Control::Brand, 3, F::Brand, text(80), true },
        { Control::Theme, 6, F::Theme, text(50) },
        { Control::Location, 4, F::Location, text(80) },
        { Control::CardNumber, 7, F::CardNumber, text(50) },
        { Control::Series, 5, F::Series, text(80) },
        { Control::Value, 8, F::Value, kMoney },
        { Control::Team, 9, F::Team, text(50) },
        { Control::CardDate, 10, F::CardDate, kDate },
        { Control::Acquired, 11, F::Acquired, text(50) },
        { Control::Custom1, 17, F::Custom1, text(50) },
        { Control::Drafted, 12, F::Drafted, text(80) },
        { Control::Custom2, 18, F::Custom2, text(50) },
        { Control::Condition, 13, F::Condition, text(80) },
        { Control::BuyPrice, 14, F::BuyPrice, kMoney },
        // The field holds 50 characters; what is typed beyond them is cut off.
        { Control::Position, 15, F::Position, text(80) },
        { Control::BuyDate, 16, F::BuyDate, kDate },
    } };

    // std::get throws if the field's member is not a qint64, so a money picture may only be given
    // to an amount field.
    qint64& amountOf(CardRecord& record, const FieldDef& def)
    {
        return record.*std::get<qint64 CardRecord::*>(def.member);
    }
    qint64 amountOf(const CardRecord& record, const FieldDef& def)
    {
        return record.*std::get<qint64 CardRecord::*>(def.member);
    }
} // namespace

QString Picture::text() const
{
    switch (kind) {
    case Kind::Text:
        return QStringLiteral("s%1").arg(width);
    case Kind::Money:
        return QStringLiteral("N$14.2B");
    case Kind::Date:
        return QStringLiteral("d2");
    }
    return {};
}

std::span<const EntryDef> entryDefs()
{
    // The table has static storage, so this span and the pointers entryDef returns stay valid
    // while the program runs.
    return kEntries;
}

const EntryDef* entryDef(Control control)
{
    for (const EntryDef& entry : kEntries) {
        if (entry.control == control)
            return &entry;
    }
    // Controls that are not entries end up here, so callers test for null before using the result.
    return nullptr;
}

QString shownText(const CardRecord& record, const EntryDef& entry)
{
    const FieldDef& def = field(entry.field);
    switch (entry.picture.kind) {
    case Picture::Kind::Text:
        return textOf(record, def);
    case Picture::Kind::Money:
        return formatMoney(amountOf(record, def));
    case Picture::Kind::Date:
        return dateTextToDisplay(textOf(record, def));
    }
    return {};
}

bool storeEntry(CardRecord& record, const EntryDef& entry, const QString& typed)
{
    const FieldDef& def = field(entry.field);
    switch (entry.picture.kind) {
    case Picture::Kind::Text:
        // The picture's width is applied first, then setText applies the field's own limit, so the
        // smaller of the two decides.
        setText(record, def, cutToWidth(typed, entry.picture.width));
        return true;
    case Picture::Kind::Money: {
        const std::optional<qint64> cents = parseMoney(typed);
        if (!cents)
            return false;
        // Assigned only after the parse succeeded; refused text leaves the old amount in place.
        amountOf(record, def) = *cents;
        return true;
    }
    case Picture::Kind::Date: {
        // The comparison uses the displayed form and must come before the parse. A field holding
        // "unknown", shown as such and left alone, is accepted here instead of being refused as an
        // unreadable date.
        QString& stored = textOf(record, def);
        // Unchanged text stays as it is, day number or not.
        if (typed.trimmed() == dateTextToDisplay(stored).trimmed())
            return true;
        const std::optional<QString> day = displayToDateText(typed);
        if (!day)
            return false;
        setText(record, def, *day);
        return true;
    }
    }
    return false;
}

} // namespace lark
