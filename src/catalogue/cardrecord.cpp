#include "catalogue/cardrecord.h"

#include "runtime/formats.h"

#include <QtGlobal>

namespace lark {

namespace {
    using R = CardRecord;
    constexpr FieldKind T = FieldKind::Text;
    constexpr FieldKind D = FieldKind::Decimal;
    constexpr FieldKind L = FieldKind::Long;
    constexpr FieldKind B = FieldKind::Byte;
    constexpr FieldKind G = FieldKind::Group;
} // namespace

// Rows must stay in number order without gaps, because field() finds a row by its position. Column
// names often differ from the members they fill: "artist" holds the brand and "length" the card
// number, so go by the member or the F constant.
const std::array<FieldDef, kFieldCount> kFields { {
    { 1, "title", T, 100, &R::cardName },
    { 2, "lenddate", T, 20, &R::buyDate },
    { 3, "buyprice", D, 0, &R::buyPrice },
    { 4, "givento", T, 50, &R::givenTo },
    { 5, "dategiven", T, 20, &R::dateGiven },
    { 6, "category", T, 80, &R::category },
    { 7, "artist", T, 80, &R::brand },
    { 8, "lentto", T, 50, &R::position },
    { 9, "location", T, 80, &R::location },
    { 10, "length", T, 50, &R::cardNumber },
    { 11, "media", T, 80, &R::series },
    { 12, "value", D, 0, &R::value },
    { 13, "label", T, 50, &R::team },
    { 14, "copydate", T, 50, &R::cardDate },
    { 15, "engineer", T, 50, &R::acquired },
    { 16, "custom1", T, 50, &R::custom1 },
    { 17, "producer", T, 80, &R::drafted },
    { 18, "custom2", T, 50, &R::custom2 },
    { 19, "condition", T, 80, &R::condition },
    { 20, "graphicfile", T, 120, &R::pictureFile },
    { 21, "deleted", B, 0, &R::deleted },
    { 22, "created", G, 0, std::monostate {} },
    { 23, "createddate", L, 0, &R::createdDate },
    { 24, "createdtime", L, 0, &R::createdTime },
    { 25, "changed", G, 0, std::monostate {} },
    { 26, "changeddate", L, 0, &R::changedDate },
    { 27, "changedtime", L, 0, &R::changedTime },
    { 28, "artistkey", T, 80, &R::brandKey },
    { 29, "titlekey", T, 50, &R::cardNameKey },
    { 30, "listbystars", B, 0, &R::listByBrand },
    { 31, "contents", T, 1500, &R::notes },
    { 32, "rating", T, 50, &R::theme },
    { 33, "songs", T, 2000, &R::statistics },
} };

// Who reads each key's index (what SQLite's query plans show), so that a new
// catalogue stores only those: the short reports, the listings, the labels and
// the custom report read a view along their key (the summary walks the table).
// An order made in the program (card numbers, dates) and a key stored no more
// are sorted in the program (CatalogueFile::View).
const std::array<KeyDef, kKeyCount> kKeys { {
    // Read by nothing.
    { "createdkey", { F::CreatedDate, F::CreatedTime, F::Deleted }, false, false, true, false },
    // Read by nothing: the custom report sorts by it in the program.
    { "field14key", { F::BuyPrice, F::CardName, 0 }, true, true, true, false },
    // Read by nothing: dates sort by day in the program.
    { "field16key", { F::BuyDate, F::CardName, 0 }, true, true, true, false },
    // Read by the purge and by every piecewise read's snapshot.
    { "deletekey", { F::Deleted, 0, 0 }, true, true, true, true },
    { "starskey", { 0, 0, 0 }, true, true, false, false },
    // Read by nothing.
    { "giventokey", { F::GivenTo, F::CardName, 0 }, true, true, true, false },
    // Read by nothing.
    { "dategivenkey", { F::DateGiven, F::CardName, 0 }, true, true, true, false },
    { "starskeykey", { 0, 0, 0 }, true, true, false, false },
    // Read by the card-name report, the listings, the labels, the custom report.
    { "titlekeykey", { F::CardName, F::Category, F::Brand }, true, true, true, true },
    // Read by the brand report, the custom report.
    { "artistkeykey", { F::Brand, F::CardName, F::Category }, true, true, true, true },
    // Read by the location report, the custom report.
    { "locationkey", { F::Location, F::CardName, F::Category }, true, true, true, true },
    // Read by the series report, the custom report.
    { "mediakey", { F::Series, F::CardName, F::Category }, true, true, true, true },
    // Read by nothing: dates sort by day in the program.
    { "copydatekey", { F::CardDate, F::CardName, 0 }, true, true, true, false },
    // Read by the category report, the custom report.
    { "categorykey", { F::Category, F::CardName, 0 }, true, true, true, true },
    // Read by the position report, the custom report.
    { "lenttokey", { F::Position, F::CardName, 0 }, true, true, true, true },
    // Read by the second custom field's report, the custom report.
    { "custom2key", { F::Custom2, F::CardName, 0 }, true, true, true, true },
    // Read by nothing: card numbers sort in natural order in the program.
    { "lengthkey", { F::CardNumber, F::CardName, 0 }, true, true, true, false },
    // Read by nothing: the custom report sorts by it in the program.
    { "producerkey", { F::Drafted, F::CardName, 0 }, true, true, true, false },
    // Read by nothing: the custom report sorts by it in the program.
    { "engineerkey", { F::Acquired, F::CardName, 0 }, true, true, true, false },
    // Read by the team report, the custom report.
    { "labelkey", { F::Team, F::CardName, 0 }, true, true, true, true },
    // Read by the first custom field's report, the custom report.
    { "custom1key", { F::Custom1, F::CardName, 0 }, true, true, true, true },
    // Read by nothing: the custom report sorts by it in the program.
    { "conditionkey", { F::Condition, F::CardName, 0 }, true, true, true, false },
    // Read by nothing: the custom report sorts by it in the program.
    { "ratingkey", { F::Theme, F::CardName, F::Brand }, true, true, true, false },
    // Read by the value report, the summary's most valuable cards, the custom report.
    { "valuekey", { F::Value, F::CardName, 0 }, true, true, true, true },
} };

std::span<const FieldDef* const> storedFields()
{
    static const auto fields = [] {
        // The size allows for exactly two group rows. With one group fewer the loop would write
        // past the end; with one more a null pointer would remain in the list.
        std::array<const FieldDef*, kFieldCount - 2> list {};
        size_t n = 0;
        for (const FieldDef& def : kFields)
            if (def.kind != FieldKind::Group)
                list[n++] = &def;
        return list;
    }();
    // The span stays valid for the whole run because the array is static and filled once, on the
    // first call.
    return fields;
}

const FieldDef& field(int number)
{
    Q_ASSERT(number >= 1 && number <= kFieldCount);
    // Brand, number 7, is at index 6. The assertion is gone in release builds, so callers must
    // pass 1 to 33.
    return kFields[number - 1];
}

QString& textOf(CardRecord& record, const FieldDef& def)
{
    Q_ASSERT(def.kind == FieldKind::Text);
    // On a field that is not text, std::get throws std::bad_variant_access where the assertion is
    // compiled out.
    return record.*std::get<QString CardRecord::*>(def.member);
}

const QString& textOf(const CardRecord& record, const FieldDef& def)
{
    Q_ASSERT(def.kind == FieldKind::Text);
    return record.*std::get<QString CardRecord::*>(def.member);
}

void setText(CardRecord& record, const FieldDef& def, const QString& text)
{
    textOf(record, def) = fitToWidth(text, def.width);
}

void normalize(CardRecord& record)
{
    for (const FieldDef* def : storedFields())
        if (def->kind == FieldKind::Text)
            setText(record, *def, textOf(record, *def));
}

QString cardNameKeyOf(const CardRecord& record)
{
    // "Rookie" of brand "Gold" gives "Rookie (Gold)", and with a blank brand "Rookie ()". A name
    // of 50 characters or more leaves no room for the brand.
    const QString key = clip(record.cardName) + QStringLiteral(" (") + clip(record.brand) + QLatin1Char(')');
    return fitToWidth(key, field(F::CardNameKey).width);
}

QString brandKeyOf(const CardRecord& record)
{
    if (clip(record.brand).isEmpty())
        return {};
    // A brand of 70 characters leaves room for " (" and the first 8 characters of the name.
    const QString key = clip(record.brand) + QStringLiteral(" (") + clip(record.cardName) + QLatin1Char(')');
    return fitToWidth(key, field(F::BrandKey).width);
}

void buildKeys(CardRecord& record)
{
    // setText() and normalize() don't refresh these keys, so call this after a change to the name
    // or brand.
    record.cardNameKey = cardNameKeyOf(record);
    record.brandKey = brandKeyOf(record);
}

CardRecord headerRecord(qint32 day, qint32 time)
{
    // The list keys stay empty here; buildKeys() would give the blank name the key " ()".
    CardRecord header;
    header.createdDate = header.changedDate = day;
    header.createdTime = header.changedTime = time;
    return header;
}

QString recordImage(const CardRecord& record)
{
    // Numbers are held as binary in the record; they stand in the image as NULs
    // of their size, which no typed text matches.
    QString image;
    // The text widths add up to 4820, and the numbers take 34: two of 8, four of 4 and two of 1.
    image.reserve(4854);
    for (const FieldDef* def : storedFields()) {
        switch (def->kind) {
        case FieldKind::Text:
            // Padding keeps each field at a fixed place, counted in characters: the buy price
            // follows the 100 of the name and the 20 of the buy date.
            image += padToWidth(textOf(record, *def), def->width);
            break;
        case FieldKind::Decimal:
            image += QString(8, QChar(0));
            break;
        case FieldKind::Long:
            image += QString(4, QChar(0));
            break;
        case FieldKind::Byte:
            image += QString(1, QChar(0));
            break;
        case FieldKind::Group:
            // A group adds nothing, since its date and time follow as fields of their own.
            break;
        }
    }
    return image;
}

} // namespace lark
