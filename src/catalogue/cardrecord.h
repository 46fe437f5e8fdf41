#pragma once
// The card record: one card of a catalogue, its fields and its keys, each
// declared once. The schema of the catalogue file, the reading and writing of
// records, the CSV columns, the text that find searches, clearing a record and
// the widths of the entry fields all derive from the tables below.

#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <variant>

namespace lark {

// Texts in a record are held clipped: trailing blanks are never kept, so a text
// of width n stands for itself followed by blanks up to n, and two texts are
// equal when they are equal but for trailing blanks. No text is longer than its
// width (in characters, that is code points).
struct CardRecord
{
    QString cardName; // 1  "Card Name"
    QString buyDate; // 2  "Buy Date": a day number in decimal digits, blank = no date
    qint64 buyPrice = 0; // 3  "Buy Price": cents
    QString givenTo; // 4  kept, never shown
    QString dateGiven; // 5  kept, never shown
    QString category; // 6  "Category"
    QString brand; // 7  "Brand"
    QString position; // 8  "Position"
    QString location; // 9  "Location"
    QString cardNumber; // 10 "Card #"
    QString series; // 11 "Series"
    qint64 value = 0; // 12 "Value": cents
    QString team; // 13 "Team"
    QString cardDate; // 14 "Card Date": a day number in decimal digits, blank = no date
    QString acquired; // 15 "Aquired"
    QString custom1; // 16 "Custom1"
    QString drafted; // 17 "Drafted"
    QString custom2; // 18 "Custom2"
    QString condition; // 19 "Condition"
    QString pictureFile; // 20 path of the card's picture, blank = none
    quint8 deleted = 0; // 21 0 = live; 1 = placeholder, superseded version or deleted card
    qint32 createdDate = 0; // 23 when the card was created: day number
    qint32 createdTime = 0; // 24 when the card was created: time of day
    qint32 changedDate = 0; // 26 when the card was last changed: day number
    qint32 changedTime = 0; // 27 when the card was last changed: time of day
    QString brandKey; // 28 derived list key
    QString cardNameKey; // 29 derived list key
    quint8 listByBrand = 0; // 30 kept, never set or read
    QString notes; // 31 the notes about the card
    QString theme; // 32 "Theme"
    QString statistics; // 33 the player statistics

    bool operator==(const CardRecord&) const = default;
};

enum class FieldKind
{
    Text,
    Decimal,
    Long,
    Byte,
    Group
};

using FieldMember = std::variant<std::monostate, QString CardRecord::*, qint64 CardRecord::*,
    qint32 CardRecord::*, quint8 CardRecord::*>;

struct FieldDef
{
    int number; // 1..33, as numbered in the record
    const char* name; // the field's name; also its column in the catalogue file
    FieldKind kind;
    int width; // characters of a text field; 0 otherwise
    FieldMember member; // monostate for the two groups
};

// Field numbers, for the keys and for code that names a field by number.
namespace F {
    enum : int
    {
        CardName = 1,
        BuyDate,
        BuyPrice,
        GivenTo,
        DateGiven,
        Category,
        Brand,
        Position,
        Location,
        CardNumber,
        Series,
        Value,
        Team,
        CardDate,
        Acquired,
        Custom1,
        Drafted,
        Custom2,
        Condition,
        PictureFile,
        Deleted,
        Created,
        CreatedDate,
        CreatedTime,
        Changed,
        ChangedDate,
        ChangedTime,
        BrandKey,
        CardNameKey,
        ListByBrand,
        Notes,
        Theme,
        Statistics
    };
}

inline constexpr int kFieldCount = 33;
extern const std::array<FieldDef, kFieldCount> kFields;

// The 31 fields that hold a value (every field but the two groups), in record order.
std::span<const FieldDef* const> storedFields();

const FieldDef& field(int number);

// A key of the catalogue file. Every key allows duplicates.
struct KeyDef
{
    const char* name;
    std::array<int, 3> components; // field numbers, 0 = unused; all ascend
    bool optional; // leaves out records whose components are all blank or zero
    bool noCase; // text components compare without regard to letter case
    bool built; // false for the two keys that are chosen when built and never are
    // Whether something reads the key's index (a report, the purge). A key
    // that nothing reads is left out of a new catalogue; an older catalogue that
    // holds it keeps it, kept up to date as any index is.
    bool read;
};

inline constexpr int kKeyCount = 24;
extern const std::array<KeyDef, kKeyCount> kKeys;

enum class Key : int
{
    Created,
    BuyPrice,
    BuyDate,
    Delete,
    Stars,
    GivenTo,
    DateGiven,
    StarsKey,
    CardName,
    Brand,
    Location,
    Series,
    CardDate,
    Category,
    Position,
    Custom2,
    CardNumber,
    Drafted,
    Acquired,
    Team,
    Custom1,
    Condition,
    Theme,
    Value
};

inline const KeyDef& keyDef(Key key)
{
    return kKeys[static_cast<int>(key)];
}

// Field access by declaration.
QString& textOf(CardRecord& record, const FieldDef& def);
const QString& textOf(const CardRecord& record, const FieldDef& def);

// Sets a text field, cut to its width.
void setText(CardRecord& record, const FieldDef& def, const QString& text);

// Cuts every text of the record to its width and drops trailing blanks, so a
// record built by hand holds what the file would give back.
void normalize(CardRecord& record);

// The derived list keys: the card-name key is "name (brand)" cut to 50
// characters; the brand key is blank for a blank brand, else "brand (name)" cut
// to 80.
QString cardNameKeyOf(const CardRecord& record);
QString brandKeyOf(const CardRecord& record);
void buildKeys(CardRecord& record);

// The header record of a new catalogue: blank but for its creation and change stamps.
CardRecord headerRecord(qint32 day, qint32 time);

// The whole record as one text, its fields at their full widths in record
// order (numbers as the record holds them): what find searches.
QString recordImage(const CardRecord& record);

} // namespace lark
