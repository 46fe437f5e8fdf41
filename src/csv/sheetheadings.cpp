/*
 * Ties fields to column headings in both directions: the heading a field gets when written out,
 * and the field a heading read in stands for. Both ways start from the label slots, falling back
 * on the default captions. For matching, each heading is reduced to a key and looked up in a table
 * from key to fields, built afresh on each call because captions can change.
 */
#include "csv/sheetheadings.h"

#include "catalogue/cardrecord.h"
#include "catalogue/labelslots.h"

#include <QHash>

#include <array>
#include <set>

namespace lark::sheet {

namespace {

    // The order counts in matching too: when two fields answer to the same key in the same pass,
    // the one listed first here is tried first.
    constexpr int kFields[] = {
        F::CardName,
        F::Category,
        F::Brand,
        F::Location,
        F::Series,
        F::Theme,
        F::CardNumber,
        F::Value,
        F::Team,
        F::CardDate,
        F::Acquired,
        F::Drafted,
        F::Condition,
        F::BuyPrice,
        F::Position,
        F::BuyDate,
        F::Custom1,
        F::Custom2,
        F::Notes,
        F::Statistics,
        F::PictureFile,
    };

    // Headings other programs and spreadsheets use, as heading keys.
    struct CommonHeading
    {
        int field;
        // Unused places are null and are skipped when the table is read.
        const char* keys[12];
    };
    // The keys go into the look-up as they stand, so they must be written as headingKey() would
    // return them: lower case, no blanks or punctuation, "number" for "#".
    const CommonHeading kCommon[] = {
        { F::CardName,
            { "player", "name", "card", "title", "playername", "cardname", "description", "subject" } },
        { F::Category, { "category", "type", "kind", "cardtype" } },
        { F::Brand, { "manufacturer", "brand", "maker", "make", "mfr", "mfg", "company", "publisher" } },
        { F::Location, { "location", "box", "binder", "storage", "storedin", "page", "where" } },
        { F::Series, { "set", "series", "setname", "seriesname", "product" } },
        { F::Theme, { "sport", "theme", "subset" } },
        { F::CardNumber, { "number", "no", "num", "nr", "cardnumber", "cardno", "cardnum" } },
        { F::Value,
            { "value", "worth", "marketvalue", "currentvalue", "estimatedvalue", "estvalue", "bookvalue" } },
        { F::Team, { "team", "club", "teamname" } },
        { F::CardDate, { "year", "date", "cardyear", "carddate", "season", "yr" } },
        { F::Acquired, { "acquired", "aquired", "acquiredfrom", "howacquired", "source", "from" } },
        { F::Drafted, { "drafted", "draft", "draftpick" } },
        { F::Condition, { "grade", "condition", "cond", "grading" } },
        { F::BuyPrice, { "pricepaid", "cost", "purchaseprice", "buyprice", "paid", "boughtfor" } },
        { F::Position, { "position", "pos" } },
        { F::BuyDate, { "datebought", "purchasedate", "buydate", "datepurchased", "purchased", "bought" } },
        { F::Custom1, { "rookie", "rc", "rookiecard" } },
        { F::Notes, { "notes", "note", "comments", "comment", "remarks", "memo" } },
        { F::Statistics, { "statistics", "stats", "stat" } },
        { F::PictureFile, { "picture", "image", "photo", "picturefile", "imagefile", "scan" } },
    };

    // Slots count from 1, which leaves 0 to say that the field has no caption slot.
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
        case F::Notes:
            return QStringLiteral("Notes");
        case F::Statistics:
            return QStringLiteral("Statistics");
        case F::PictureFile:
            return QStringLiteral("Picture");
        default:
            return {};
        }
    }

} // namespace

// The span points at a static array, so it stays valid for the whole run.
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

// Works on single UTF-16 units, so a character outside the basic plane, stored as two surrogates,
// is dropped. A heading of punctuation alone gives an empty key.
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
    // Every heading key a field answers to, with its fields the strongest
    // match first; made once, so that each column costs one look-up.
    QHash<QString, std::vector<int>> known;
    const auto answer = [&known](const QString& key, int field) {
        // A blank caption has an empty key; stored, it would claim every column without a heading.
        if (!key.isEmpty())
            known[key].push_back(field);
    };
    // The order of these four passes is the ranking, since each appends to the lists. If only
    // Custom1 is captioned "Grade", the list for "grade" starts with Custom1 and has Condition
    // further on: a first "Grade" column goes to Custom1, a second can still get Condition.
    for (int field : kFields)
        if (slotOf(field) > 0)
            answer(headingKey(slots.caption(slotOf(field))), field);
    for (int field : kFields)
        answer(headingKey(defaultHeading(field)), field);
    // The loop variable hides the function field(), hence the qualified call.
    for (int field : kFields)
        answer(headingKey(QString::fromLatin1(lark::field(field).name)), field);
    for (const CommonHeading& common : kCommon)
        for (const char* name : common.keys)
            if (name)
                answer(QString::fromLatin1(name), common.field);

    std::vector<int> targets;
    targets.reserve(size_t(headings.size()));
    std::set<int> taken;
    for (const QString& heading : headings) {
        int target = kToNotes;
        const auto candidates = known.constFind(headingKey(heading));
        if (candidates != known.cend()) {
            for (int field : *candidates) {
                // A field may stand in a list twice, when its caption equals its default; the
                // check against the taken fields passes over both.
                if (!taken.count(field)) {
                    target = field;
                    break;
                }
            }
        }
        // kToNotes is never marked as taken, so any number of columns can share it, whereas
        // F::Notes is a field like the others and goes to one column.
        if (target != kToNotes)
            taken.insert(target);
        targets.push_back(target);
    }
    return targets;
}

} // namespace lark::sheet
