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

const std::array<FieldDef, kFieldCount> kFields { {
    { 1, "title", T, 100, &R::title },
    { 2, "lenddate", T, 20, &R::lendDate },
    { 3, "buyprice", D, 0, &R::buyPrice },
    { 4, "givento", T, 50, &R::givenTo },
    { 5, "dategiven", T, 20, &R::dateGiven },
    { 6, "category", T, 80, &R::category },
    { 7, "artist", T, 80, &R::artist },
    { 8, "lentto", T, 50, &R::lentTo },
    { 9, "location", T, 80, &R::location },
    { 10, "length", T, 50, &R::length },
    { 11, "media", T, 80, &R::media },
    { 12, "value", D, 0, &R::value },
    { 13, "label", T, 50, &R::label },
    { 14, "copydate", T, 50, &R::copyDate },
    { 15, "engineer", T, 50, &R::engineer },
    { 16, "custom1", T, 50, &R::custom1 },
    { 17, "producer", T, 80, &R::producer },
    { 18, "custom2", T, 50, &R::custom2 },
    { 19, "condition", T, 80, &R::condition },
    { 20, "graphicfile", T, 120, &R::graphicFile },
    { 21, "deleted", B, 0, &R::deleted },
    { 22, "created", G, 0, std::monostate {} },
    { 23, "createddate", L, 0, &R::createdDate },
    { 24, "createdtime", L, 0, &R::createdTime },
    { 25, "changed", G, 0, std::monostate {} },
    { 26, "changeddate", L, 0, &R::changedDate },
    { 27, "changedtime", L, 0, &R::changedTime },
    { 28, "artistkey", T, 80, &R::artistKey },
    { 29, "titlekey", T, 50, &R::titleKey },
    { 30, "listbystars", B, 0, &R::listByStars },
    { 31, "contents", T, 1500, &R::contents },
    { 32, "rating", T, 50, &R::rating },
    { 33, "songs", T, 2000, &R::songs },
} };

const std::array<KeyDef, kKeyCount> kKeys { {
    { "createdkey", { F::CreatedDate, F::CreatedTime, F::Deleted }, false, false, true },
    { "field14key", { F::BuyPrice, F::Title, 0 }, true, true, true },
    { "field16key", { F::LendDate, F::Title, 0 }, true, true, true },
    { "deletekey", { F::Deleted, 0, 0 }, true, true, true },
    { "starskey", { 0, 0, 0 }, true, true, false },
    { "giventokey", { F::GivenTo, F::Title, 0 }, true, true, true },
    { "dategivenkey", { F::DateGiven, F::Title, 0 }, true, true, true },
    { "starskeykey", { 0, 0, 0 }, true, true, false },
    { "titlekeykey", { F::Title, F::Category, F::Artist }, true, true, true },
    { "artistkeykey", { F::Artist, F::Title, F::Category }, true, true, true },
    { "locationkey", { F::Location, F::Title, F::Category }, true, true, true },
    { "mediakey", { F::Media, F::Title, F::Category }, true, true, true },
    { "copydatekey", { F::CopyDate, F::Title, 0 }, true, true, true },
    { "categorykey", { F::Category, F::Title, 0 }, true, true, true },
    { "lenttokey", { F::LentTo, F::Title, 0 }, true, true, true },
    { "custom2key", { F::Custom2, F::Title, 0 }, true, true, true },
    { "lengthkey", { F::Length, F::Title, 0 }, true, true, true },
    { "producerkey", { F::Producer, F::Title, 0 }, true, true, true },
    { "engineerkey", { F::Engineer, F::Title, 0 }, true, true, true },
    { "labelkey", { F::Label, F::Title, 0 }, true, true, true },
    { "custom1key", { F::Custom1, F::Title, 0 }, true, true, true },
    { "conditionkey", { F::Condition, F::Title, 0 }, true, true, true },
    { "ratingkey", { F::Rating, F::Title, F::Artist }, true, true, true },
    { "valuekey", { F::Value, F::Title, 0 }, true, true, true },
} };

std::span<const FieldDef* const> storedFields()
{
    static const auto fields = [] {
        std::array<const FieldDef*, kFieldCount - 2> list {};
        size_t n = 0;
        for (const FieldDef& def : kFields)
            if (def.kind != FieldKind::Group)
                list[n++] = &def;
        return list;
    }();
    return fields;
}

const FieldDef& field(int number)
{
    Q_ASSERT(number >= 1 && number <= kFieldCount);
    return kFields[number - 1];
}

QString& textOf(CardRecord& record, const FieldDef& def)
{
    Q_ASSERT(def.kind == FieldKind::Text);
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

QString titleKeyOf(const CardRecord& record)
{
    const QString key = clip(record.title) + QStringLiteral(" (") + clip(record.artist) + QLatin1Char(')');
    return fitToWidth(key, field(F::TitleKey).width);
}

QString artistKeyOf(const CardRecord& record)
{
    if (clip(record.artist).isEmpty())
        return {};
    const QString key = clip(record.artist) + QStringLiteral(" (") + clip(record.title) + QLatin1Char(')');
    return fitToWidth(key, field(F::ArtistKey).width);
}

void buildKeys(CardRecord& record)
{
    record.titleKey = titleKeyOf(record);
    record.artistKey = artistKeyOf(record);
}

CardRecord headerRecord(qint32 day, qint32 time)
{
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
    image.reserve(4854);
    for (const FieldDef* def : storedFields()) {
        switch (def->kind) {
        case FieldKind::Text:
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
            break;
        }
    }
    return image;
}

} // namespace lark
