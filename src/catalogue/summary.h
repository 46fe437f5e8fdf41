#pragma once
// The collection at a glance: how many cards it holds, what they are worth and
// what was paid for them, in all and grouped by a field the collector picks.
// Every figure comes from one SQL query over the card table, summed by SQLite
// in whole cents, so the window, the command line and the CSV agree to the
// cent. A card counts when it is listed: not marked deleted, with a card name,
// and not the catalogue's header record.

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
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
// first (ties by name). Of the spellings a group of text holds in different
// letter case, it is named by the one that sorts first in byte order ("Hockey"
// before "hockey"). Read as SummaryWork reads them, waiting here for the end.
std::optional<std::vector<SummaryGroup>> summaryGroups(CatalogueFile& file, const SummaryGrouping& grouping);
// The `count` most valuable cards, the most valuable first (ties by name, then position).
std::optional<std::vector<ValuableCard>> mostValuableCards(CatalogueFile& file, int count);

// What a reading of the summary takes from the catalogue: the groups of each
// grouping asked for, and the `mostValuable` most valuable cards.
struct SummaryRequest
{
    std::vector<SummaryGrouping> groupings;
    int mostValuable = 0;
    // The position ranges each grouping's cards are read in, side by side, their
    // groups then added up; 0: one per thread once the catalogue is large.
    int ranges = 0;
};

struct SummaryFound
{
    std::vector<std::vector<SummaryGroup>> groups; // a grouping's, in the order asked
    std::vector<ValuableCard> mostValuable;
};

// A reading of the summary on threads of its own, each with its own read-only
// connection to the catalogue, so that the thread that starts it stays free
// (the window answers the collector meanwhile) and the cores share the work:
// the groupings and the most valuable cards are read side by side, a large
// catalogue's cards in ranges of positions whose groups are added up in whole
// cents. Every thread reads inside a read of its own, and each begins it
// before any goes on: while one holds its read, no write can be committed, so
// all of them read the catalogue as it stood at one moment. (A catalogue in a
// write-ahead log, or in a transaction of its own, is read on one thread
// through its own connection.) The threads never touch the program's error
// state: result() reports on the thread that asks.
class SummaryWork
{
public:
    SummaryWork(CatalogueFile& file, SummaryRequest request); // begins at once
    ~SummaryWork(); // stops the reading and waits for its threads
    SummaryWork(const SummaryWork&) = delete;
    SummaryWork& operator=(const SummaryWork&) = delete;

    bool ended() const;
    // `call` is made once, as the reading ends, on the thread that ends it (at
    // once, here, when it has ended already); null takes a call back that is
    // still to come. It is made with the reading's lock held: it must not call
    // back into this object (post to another thread instead).
    void whenEnded(std::function<void()> call);
    // Stops the reading as soon as its threads notice (SQLite is interrupted).
    void stop();
    void wait(); // until it has ended
    // Once it has ended (waiting for it): what was read; nothing when stopped
    // (the error state cleared: the stop was the collector's) or when the
    // catalogue could not be read (the error state set).
    std::optional<SummaryFound> result();

    // For tests: a call each thread makes once it holds its read, before it
    // reads on. It may wait (until `stopping`, say), so that a reading lasts
    // as long as the test needs. Null: none.
    using Hold = std::function<void(const std::atomic<bool>& stopping)>;
    static void setHold(Hold hold);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// A group's share of the whole value, in tenths of a percent, rounded half up:
// 125 for 12.5%; 0 when the whole is not above zero.
int shareInTenthsOfPercent(qint64 part, qint64 whole);
// "12.5%".
QString shareText(qint64 part, qint64 whole);
// The name a group shows: its own, or "(none)" for the cards without one.
QString groupShownName(const SummaryGroup& group);

} // namespace lark
