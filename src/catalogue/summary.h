#pragma once
// The collection at a glance: how many cards it holds, what they are worth and
// what was paid for them, in all and grouped by a field the collector picks.
// Every figure comes from one SQL query over the card table, summed by SQLite
// in whole cents, so the window, the command line and the CSV agree to the
// cent. A card counts when it is listed: not marked deleted, with a card name,
// and not the catalogue's header record.

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace lark {

class CatalogueFile;
struct LabelSlots;

// What the cards are grouped by: a field's text as stored, or the year or the
// month of a date field.
struct SummaryGrouping
{
    enum class Part
    {
        Text,
        Year,
        Month
    };
    int field = 0; // F::Category, F::Brand, ...
    Part part = Part::Text;
    int slot = 0; // the label slot whose caption names the field

    bool operator==(const SummaryGrouping&) const = default;
};

// The groupings a collector may choose, each named by its caption: "Category",
// "Brand", ..., "Card Date (year)", "Buy Date (year)", "Buy Date (month)".
struct SummaryChoice
{
    QString name;
    SummaryGrouping grouping;
};
std::vector<SummaryChoice> summaryChoices(const LabelSlots& slots);
// The choice a name gives, in any case: a choice's name, or a caption (current
// or built-in) of a field it groups by (a date's by year); nothing for another.
std::optional<SummaryGrouping> summaryGroupingNamed(const LabelSlots& slots, const QString& name);

// Money is in cents. A blank or zero value is "no value": counted apart, never
// averaged in. The gain is taken over the cards that have both a value and a
// buy price.
struct SummaryFigures
{
    qint64 cards = 0;
    qint64 value = 0;
    qint64 buyPrice = 0;
    qint64 gain = 0;
    qint64 cardsWithBoth = 0; // a value and a buy price: those the gain is over
    qint64 cardsWithoutValue = 0;
};

struct ValuableCard
{
    qint32 position = 0;
    QString name;
    QString brand;
    qint64 value = 0;
};

struct SummaryTotals
{
    SummaryFigures figures;
    // The value over the cards that have one, rounded half away from zero; 0 when none has.
    qint64 averageValue = 0;
    std::optional<ValuableCard> mostValuable; // none when no card has a value above zero
};

struct SummaryGroup
{
    QString name; // as the cards hold it ("" for those without), or "1989", "1989-04"
    SummaryFigures figures;
};

// Each reads the open catalogue `file` in one query (the totals in two: the sums
// and the most valuable card); nothing, with the error
// state set, when it cannot be read (a sum past what 64 bits hold included).
std::optional<SummaryTotals> summaryTotals(CatalogueFile& file);
// The totals the groups add up to, with the most valuable card: the same as
// summaryTotals() gives, with no second read of the file.
SummaryTotals summaryTotalsOf(
    const std::vector<SummaryGroup>& groups, const std::optional<ValuableCard>& mostValuable);
// The groups: a date's in the order of time, any other the most valuable
// first (ties by name). A `keepGoing` given is called every thousand or so of
// SQLite's steps while the reading runs; its false stops the reading, which
// then gives nothing (the error state set).
std::optional<std::vector<SummaryGroup>> summaryGroups(
    CatalogueFile& file, const SummaryGrouping& grouping, const std::function<bool()>& keepGoing = {});
// The `count` most valuable cards, the most valuable first (ties by name, then position).
std::optional<std::vector<ValuableCard>> mostValuableCards(CatalogueFile& file, int count);

// A group's share of the whole value, in tenths of a percent, rounded half up:
// 125 for 12.5%; 0 when the whole is not above zero.
int shareInTenthsOfPercent(qint64 part, qint64 whole);
// "12.5%".
QString shareText(qint64 part, qint64 whole);
// The name a group shows: its own, or "(none)" for the cards without one.
QString groupShownName(const SummaryGroup& group);

} // namespace lark
