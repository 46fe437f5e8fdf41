#include "csv/sheetheadings.h"

#include "catalogue/cardrecord.h"
#include "catalogue/labelslots.h"

#include <array>
#include <set>

namespace lark::sheet {

namespace {

    constexpr int kFields[] = {
        F::Title,
        F::Category,
        F::Artist,
        F::Location,
        F::Media,
        F::Rating,
        F::Length,
        F::Value,
        F::Label,
        F::CopyDate,
        F::Engineer,
        F::Producer,
        F::Condition,
        F::BuyPrice,
        F::LentTo,
        F::LendDate,
        F::Custom1,
        F::Custom2,
        F::Contents,
        F::Songs,
        F::GraphicFile,
    };

    // Headings other programs and spreadsheets use, as heading keys.
    struct CommonHeading
    {
        int field;
        const char* keys[12];
    };
    const CommonHeading kCommon[] = {
        { F::Title,
            { "player", "name", "card", "title", "playername", "cardname", "description", "subject" } },
        { F::Category, { "category", "type", "kind", "cardtype" } },
        { F::Artist, { "manufacturer", "brand", "maker", "make", "mfr", "mfg", "company", "publisher" } },
        { F::Location, { "location", "box", "binder", "storage", "storedin", "page", "where" } },
        { F::Media, { "set", "series", "setname", "seriesname", "product" } },
        { F::Rating, { "sport", "theme", "subset" } },
        { F::Length, { "number", "no", "num", "nr", "cardnumber", "cardno", "cardnum" } },
        { F::Value,
            { "value", "worth", "marketvalue", "currentvalue", "estimatedvalue", "estvalue", "bookvalue" } },
        { F::Label, { "team", "club", "teamname" } },
        { F::CopyDate, { "year", "date", "cardyear", "carddate", "season", "yr" } },
        { F::Engineer, { "acquired", "aquired", "acquiredfrom", "howacquired", "source", "from" } },
        { F::Producer, { "drafted", "draft", "draftpick" } },
        { F::Condition, { "grade", "condition", "cond", "grading" } },
        { F::BuyPrice, { "pricepaid", "cost", "purchaseprice", "buyprice", "paid", "boughtfor" } },
        { F::LentTo, { "position", "pos" } },
        { F::LendDate, { "datebought", "purchasedate", "buydate", "datepurchased", "purchased", "bought" } },
        { F::Custom1, { "rookie", "rc", "rookiecard" } },
        { F::Contents, { "notes", "note", "comments", "comment", "remarks", "memo" } },
        { F::Songs, { "statistics", "stats", "stat" } },
        { F::GraphicFile, { "picture", "image", "photo", "picturefile", "imagefile", "scan" } },
    };

    int slotOf(int field)
    {
        for (int slot = 1; slot <= kLabelSlotCount; ++slot)
            if (labelSlotField(slot) == field)
                return slot;
        return 0;
    }

    QString defaultHeading(int field)
    {
        const int slot = slotOf(field);
        if (slot > 0)
            return defaultCaption(slot);
        switch (field) {
        case F::Contents:
            return QStringLiteral("Notes");
        case F::Songs:
            return QStringLiteral("Statistics");
        case F::GraphicFile:
            return QStringLiteral("Picture");
        default:
            return {};
        }
    }

} // namespace

std::span<const int> sheetFields()
{
    return kFields;
}

QString fieldHeading(int field, const LabelSlots& slots)
{
    const int slot = slotOf(field);
    if (slot > 0 && !slots.caption(slot).trimmed().isEmpty())
        return slots.caption(slot).trimmed();
    return defaultHeading(field);
}

QString headingKey(QStringView heading)
{
    QString key;
    key.reserve(heading.size());
    for (QChar c : heading) {
        if (c == QLatin1Char('#'))
            key += QStringLiteral("number");
        else if (c.isLetterOrNumber())
            key += c.toCaseFolded();
    }
    return key;
}

std::vector<int> matchHeadings(const QStringList& headings, const LabelSlots& slots)
{
    std::vector<int> targets;
    std::set<int> taken;
    for (const QString& heading : headings) {
        const QString key = headingKey(heading);
        // Every field the heading names, the strongest match first.
        std::vector<int> candidates;
        if (!key.isEmpty()) {
            for (int field : kFields)
                if (slotOf(field) > 0 && headingKey(slots.caption(slotOf(field))) == key)
                    candidates.push_back(field);
            for (int field : kFields)
                if (headingKey(defaultHeading(field)) == key)
                    candidates.push_back(field);
            for (int field : kFields)
                if (headingKey(QString::fromLatin1(lark::field(field).name)) == key)
                    candidates.push_back(field);
            for (const CommonHeading& common : kCommon)
                for (const char* name : common.keys)
                    if (name && key == QLatin1String(name))
                        candidates.push_back(common.field);
        }
        int target = kToNotes;
        for (int field : candidates) {
            if (!taken.count(field)) {
                target = field;
                break;
            }
        }
        if (target != kToNotes)
            taken.insert(target);
        targets.push_back(target);
    }
    return targets;
}

} // namespace lark::sheet
