#include "catalogue/summary.h"

#include "catalogue/cardrecord.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/labelslots.h"
#include "catalogue/schema.h"
#include "runtime/errorstate.h"
#include "runtime/texts.h"

#include <sqlite3.h>

#include <array>
#include <cstdlib>
#include <functional>

namespace lark {

namespace {

    // The label slots of the fields a collection is grouped by, in the order
    // the choice lists them.
    constexpr std::array kGroupedSlots { 2, 3, 9, 5, 13, 15, 4, 6, 12, 11, 17, 18, 10, 16 };

    QString captionOf(const LabelSlots& slots, int slot)
    {
        const QString caption = slots.caption(slot).trimmed();
        return caption.isEmpty() ? slots.defaultOf(slot) : caption;
    }

    bool isDate(int field)
    {
        return field == F::CardDate || field == F::BuyDate;
    }

    QByteArray column(int number)
    {
        return field(number).name;
    }

    // The cards the window lists: not marked deleted, with a card name, and not
    // the header record (the first in position order, whatever it holds).
    QByteArray listedCards()
    {
        return " FROM cards WHERE " + column(F::Deleted) + " = 0 AND " + column(F::CardName)
            + " <> '' AND position > (SELECT min(position) FROM cards)";
    }

    // The figures of SummaryFigures, as columns of a query.
    QByteArray figureColumns()
    {
        const QByteArray value = column(F::Value), paid = column(F::BuyPrice);
        const QByteArray both = "CASE WHEN " + value + " <> 0 AND " + paid + " <> 0 THEN ";
        return "count(*), coalesce(sum(" + value + "), 0), coalesce(sum(" + paid + "), 0), coalesce(sum("
            + both + value + " - " + paid + " END), 0), count(" + both + "1 END), count(CASE WHEN " + value
            + " = 0 THEN 1 END)";
    }

    SummaryFigures figuresAt(sqlite3_stmt* statement, int first)
    {
        SummaryFigures figures;
        figures.cards = sqlite3_column_int64(statement, first);
        figures.value = sqlite3_column_int64(statement, first + 1);
        figures.buyPrice = sqlite3_column_int64(statement, first + 2);
        figures.gain = sqlite3_column_int64(statement, first + 3);
        figures.cardsWithBoth = sqlite3_column_int64(statement, first + 4);
        figures.cardsWithoutValue = sqlite3_column_int64(statement, first + 5);
        return figures;
    }

    QString textAt(sqlite3_stmt* statement, int column)
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
            sqlite3_column_bytes(statement, column));
    }

    // SQLite's steps between two calls of the check a reading is given.
    constexpr int kStepsPerCheck = 1000;

    int askToGoOn(void* keepGoing)
    {
        return (*static_cast<const std::function<bool()>*>(keepGoing))() ? 0 : 1;
    }

    // The check, called by SQLite while the reading runs, for as long as it runs.
    class CheckedReading
    {
    public:
        CheckedReading(sqlite3* handle, const std::function<bool()>& keepGoing)
            : m_handle(keepGoing ? handle : nullptr)
        {
            if (m_handle)
                sqlite3_progress_handler(m_handle, kStepsPerCheck, askToGoOn,
                    const_cast<void*>(static_cast<const void*>(&keepGoing)));
        }
        ~CheckedReading()
        {
            if (m_handle)
                sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
        }
        CheckedReading(const CheckedReading&) = delete;
        CheckedReading& operator=(const CheckedReading&) = delete;

    private:
        sqlite3* m_handle;
    };

    // Runs `sql` on the open catalogue, handing each row to `row`; false with the
    // error state set when the file cannot be read or `keepGoing` stopped it.
    template <typename Row>
    bool eachRow(
        CatalogueFile& file, const QByteArray& sql, Row row, const std::function<bool()>& keepGoing = {})
    {
        if (!file.handle()) {
            setError(Err::FileNotOpen);
            return false;
        }
        const CheckedReading checked(file.handle(), keepGoing);
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(file.handle(), sql.constData(), int(sql.size()), &statement, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
            row(statement);
            rc = SQLITE_OK;
        }
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE)
            return reportSqliteError(file.handle(), rc);
        clearError();
        return true;
    }

    // The group a card falls in. A date field holds a day number (28 December
    // 1800 is day 0), or a year alone as four digits; any other text is its own group.
    QByteArray groupExpression(const SummaryGrouping& grouping)
    {
        const QByteArray name = column(grouping.field);
        if (grouping.part == SummaryGrouping::Part::Text || !isDate(grouping.field))
            return name + " COLLATE NOCASE";
        const QByteArray dayNumber = name + " <> '' AND " + name + " NOT GLOB '*[^0-9]*' AND length(" + name
            + ") BETWEEN 1 AND 9 AND length(" + name + ") <> 4";
        const QByteArray format = grouping.part == SummaryGrouping::Part::Year ? "'%Y'" : "'%Y-%m'";
        return "CASE WHEN " + dayNumber + " THEN coalesce(strftime(" + format + ", julianday('1800-12-28') + "
            + name + "), " + name + ") ELSE " + name + " END";
    }

} // namespace

std::vector<SummaryChoice> summaryChoices(const LabelSlots& slots)
{
    std::vector<SummaryChoice> choices;
    for (int slot : kGroupedSlots) {
        const int number = labelSlotField(slot);
        const QString caption = captionOf(slots, slot);
        if (!isDate(number)) {
            choices.push_back({ caption, { number, SummaryGrouping::Part::Text, slot } });
            continue;
        }
        choices.push_back(
            { CatalogueText::tr("%1 (year)").arg(caption), { number, SummaryGrouping::Part::Year, slot } });
        if (number == F::BuyDate)
            choices.push_back({ CatalogueText::tr("%1 (month)").arg(caption),
                { number, SummaryGrouping::Part::Month, slot } });
    }
    return choices;
}

std::optional<SummaryGrouping> summaryGroupingNamed(const LabelSlots& slots, const QString& name)
{
    const QString wanted = name.trimmed();
    const auto choices = summaryChoices(slots);
    for (const SummaryChoice& choice : choices)
        if (choice.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return choice.grouping;
    for (const SummaryChoice& choice : choices) {
        if (choice.grouping.part == SummaryGrouping::Part::Month)
            continue;
        if (captionOf(slots, choice.grouping.slot).compare(wanted, Qt::CaseInsensitive) == 0
            || slots.defaultOf(choice.grouping.slot).compare(wanted, Qt::CaseInsensitive) == 0)
            return choice.grouping;
    }
    return std::nullopt;
}

SummaryTotals summaryTotalsOf(
    const std::vector<SummaryGroup>& groups, const std::optional<ValuableCard>& mostValuable)
{
    SummaryTotals totals;
    SummaryFigures& all = totals.figures;
    for (const SummaryGroup& group : groups) {
        all.cards += group.figures.cards;
        all.value += group.figures.value;
        all.buyPrice += group.figures.buyPrice;
        all.gain += group.figures.gain;
        all.cardsWithBoth += group.figures.cardsWithBoth;
        all.cardsWithoutValue += group.figures.cardsWithoutValue;
    }
    totals.mostValuable = mostValuable;
    const qint64 valued = all.cards - all.cardsWithoutValue;
    if (valued > 0) {
        // Half away from zero, in whole cents.
        const qint64 half = valued / 2;
        totals.averageValue = all.value >= 0 ? (all.value + half) / valued : -((-all.value + half) / valued);
    }
    return totals;
}

std::optional<SummaryTotals> summaryTotals(CatalogueFile& file)
{
    SummaryGroup all;
    if (!eachRow(file, "SELECT " + figureColumns() + listedCards(),
            [&](sqlite3_stmt* statement) { all.figures = figuresAt(statement, 0); }))
        return std::nullopt;
    const std::optional<std::vector<ValuableCard>> most = mostValuableCards(file, 1);
    if (!most)
        return std::nullopt;
    return summaryTotalsOf({ all }, most->empty() ? std::nullopt : std::optional(most->front()));
}

std::optional<std::vector<SummaryGroup>> summaryGroups(
    CatalogueFile& file, const SummaryGrouping& grouping, const std::function<bool()>& keepGoing)
{
    std::vector<SummaryGroup> groups;
    const QByteArray group = groupExpression(grouping);
    // The name shown is the spelling that sorts first of those the group holds.
    const bool byDate = grouping.part != SummaryGrouping::Part::Text;
    const QByteArray sql = "SELECT min(" + group + "), " + figureColumns() + listedCards() + " GROUP BY "
        + group + (byDate ? " ORDER BY 1" : " ORDER BY 3 DESC, 1 COLLATE NOCASE");
    const bool read = eachRow(
        file, sql,
        [&](sqlite3_stmt* statement) {
            groups.push_back({ textAt(statement, 0), figuresAt(statement, 1) });
        },
        keepGoing);
    if (!read)
        return std::nullopt;
    return groups;
}

std::optional<std::vector<ValuableCard>> mostValuableCards(CatalogueFile& file, int count)
{
    std::vector<ValuableCard> cards;
    const QByteArray value = column(F::Value);
    const QByteArray sql = "SELECT position, " + column(F::CardName) + ", " + column(F::Brand) + ", " + value
        + listedCards() + " AND " + value + " > 0 ORDER BY " + value + " DESC, " + column(F::CardName)
        + " COLLATE NOCASE, position LIMIT " + QByteArray::number(count);
    const bool read = eachRow(file, sql, [&](sqlite3_stmt* statement) {
        cards.push_back({ sqlite3_column_int(statement, 0), textAt(statement, 1), textAt(statement, 2),
            sqlite3_column_int64(statement, 3) });
    });
    if (!read)
        return std::nullopt;
    return cards;
}

int shareInTenthsOfPercent(qint64 part, qint64 whole)
{
    if (whole <= 0)
        return 0;
    // floor((part * 1000 + whole / 2) / whole), in 128 bits: no sum of cents overflows it.
    __extension__ using Wide = __int128;
    const Wide numerator = static_cast<Wide>(part) * 2000 + whole;
    const Wide denominator = static_cast<Wide>(whole) * 2;
    Wide tenths = numerator / denominator;
    if (numerator % denominator != 0 && numerator < 0)
        --tenths;
    return static_cast<int>(tenths);
}

QString shareText(qint64 part, qint64 whole)
{
    const int tenths = shareInTenthsOfPercent(part, whole);
    const QString sign = tenths < 0 ? QStringLiteral("-") : QString();
    return CatalogueText::tr("%1%2.%3%").arg(sign).arg(std::abs(tenths) / 10).arg(std::abs(tenths) % 10);
}

QString groupShownName(const SummaryGroup& group)
{
    return group.name.isEmpty() ? CatalogueText::tr("(none)") : group.name;
}

} // namespace lark
