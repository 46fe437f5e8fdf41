#include "catalogue/summary.h"

#include "catalogue/cardrecord.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/labelslots.h"
#include "catalogue/schema.h"
#include "runtime/cores.h"
#include "runtime/errorstate.h"
#include "runtime/faultvfs.h"
#include "runtime/texts.h"

#include <sqlite3.h>

#include <QByteArrayList>
#include <QHash>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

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
    // the header record (the first in position order, whatever it holds). A
    // reading of every card walks the table itself (`walk`): along a key, each
    // card would be looked up apart, at twice the time.
    QByteArray listedCards(bool walk = false)
    {
        return QByteArray(walk ? " FROM cards NOT INDEXED WHERE " : " FROM cards WHERE ") + column(F::Deleted)
            + " = 0 AND " + column(F::CardName) + " <> '' AND position > (SELECT min(position) FROM cards)";
    }

    // The figures of SummaryFigures, as expressions of a query.
    std::array<QByteArray, 6> figureExpressions()
    {
        const QByteArray value = column(F::Value), paid = column(F::BuyPrice);
        const QByteArray both = "CASE WHEN " + value + " <> 0 AND " + paid + " <> 0 THEN ";
        return { "count(*)", "coalesce(sum(" + value + "), 0)", "coalesce(sum(" + paid + "), 0)",
            "coalesce(sum(" + both + value + " - " + paid + " END), 0)", "count(" + both + "1 END)",
            "count(CASE WHEN " + value + " = 0 THEN 1 END)" };
    }

    QByteArray figureColumns()
    {
        QByteArrayList columns;
        for (const QByteArray& figure : figureExpressions())
            columns << figure;
        return columns.join(", ");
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

    QByteArray bytesAt(sqlite3_stmt* statement, int column)
    {
        return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
            sqlite3_column_bytes(statement, column));
    }

    QString textAt(sqlite3_stmt* statement, int column)
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
            sqlite3_column_bytes(statement, column));
    }

    // Runs `sql` on `db`, handing each row to `row`: SQLite's code, SQLITE_OK
    // once every row has been read. Touches no error state.
    template <typename Row> int readRows(sqlite3* db, const QByteArray& sql, Row row)
    {
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
            row(statement);
            rc = SQLITE_OK;
        }
        sqlite3_finalize(statement);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // Runs `sql` on the open catalogue, handing each row to `row`; false with the
    // error state set when the file cannot be read.
    template <typename Row> bool eachRow(CatalogueFile& file, const QByteArray& sql, Row row)
    {
        if (!file.handle()) {
            setError(Err::FileNotOpen);
            return false;
        }
        const int rc = readRows(file.handle(), sql, row);
        if (rc != SQLITE_OK)
            return reportSqliteError(file.handle(), rc);
        clearError();
        return true;
    }

    // Whether a grouping groups by text: its field's own (letter case aside),
    // or a date's year or month.
    bool byText(const SummaryGrouping& grouping)
    {
        return grouping.part == SummaryGrouping::Part::Text || !isDate(grouping.field);
    }

    // The group of a date: a day number (28 December 1800 is day 0) is of its
    // year or month, a year alone as four digits of that year; any other text
    // is its own group.
    QByteArray dateGroup(const SummaryGrouping& grouping, const QByteArray& name)
    {
        const QByteArray dayNumber = name + " <> '' AND " + name + " NOT GLOB '*[^0-9]*' AND length(" + name
            + ") BETWEEN 1 AND 9 AND length(" + name + ") <> 4";
        const QByteArray format = grouping.part == SummaryGrouping::Part::Year ? "'%Y'" : "'%Y-%m'";
        return "CASE WHEN " + dayNumber + " THEN coalesce(strftime(" + format + ", julianday('1800-12-28') + "
            + name + "), " + name + ") ELSE " + name + " END";
    }

    // The groups of the listed cards that `range` leaves in (" AND position ..."),
    // unordered: the group's name, then its figures. A group of text is named
    // by its spelling that sorts first in byte order. The cards of a date are
    // summed by the date's text first, so that each day is turned into its
    // month once, not once a card (half the time).
    QByteArray groupsQuery(const SummaryGrouping& grouping, const QByteArray& range)
    {
        const QByteArray name = column(grouping.field);
        if (byText(grouping))
            return "SELECT min(" + name + " COLLATE BINARY), " + figureColumns() + listedCards(true) + range
                + " GROUP BY " + name + " COLLATE NOCASE";
        QByteArrayList inner { name + " AS day" }, sums;
        const auto figures = figureExpressions();
        for (size_t i = 0; i < figures.size(); ++i) {
            inner << figures[i] + " AS f" + QByteArray::number(int(i));
            sums << "sum(f" + QByteArray::number(int(i)) + ")";
        }
        return "SELECT " + dateGroup(grouping, "day") + " AS grouped, " + sums.join(", ") + " FROM (SELECT "
            + inner.join(", ") + listedCards(true) + range + " GROUP BY " + name + ") GROUP BY grouped";
    }

    QByteArray mostValuableQuery(int count)
    {
        const QByteArray value = column(F::Value);
        return "SELECT position, " + column(F::CardName) + ", " + column(F::Brand) + ", " + value
            + listedCards() + " AND " + value + " > 0 ORDER BY " + value + " DESC, " + column(F::CardName)
            + " COLLATE NOCASE, position LIMIT " + QByteArray::number(count);
    }

    ValuableCard valuableCardAt(sqlite3_stmt* statement)
    {
        return { sqlite3_column_int(statement, 0), textAt(statement, 1), textAt(statement, 2),
            sqlite3_column_int64(statement, 3) };
    }

    // A group as one range of positions holds it.
    struct ReadGroup
    {
        QByteArray name; // UTF-8, as stored
        bool null = false;
        SummaryFigures figures;
    };

    // SQLite's NOCASE: ASCII letters folded, every other byte as it is.
    QByteArray foldedCase(const QByteArray& text)
    {
        QByteArray folded = text;
        for (char& c : folded)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return folded;
    }

    bool addTo(qint64& sum, qint64 part)
    {
        return !__builtin_add_overflow(sum, part, &sum);
    }

    bool addFigures(SummaryFigures& sum, const SummaryFigures& part)
    {
        return addTo(sum.cards, part.cards) && addTo(sum.value, part.value)
            && addTo(sum.buyPrice, part.buyPrice) && addTo(sum.gain, part.gain)
            && addTo(sum.cardsWithBoth, part.cardsWithBoth)
            && addTo(sum.cardsWithoutValue, part.cardsWithoutValue);
    }

    // The groups the ranges hold, added up: one group of text for all its
    // spellings, named by the one first in byte order, as one query over every
    // card names it; then in the summary's order. False when a sum passes
    // what 64 bits hold.
    bool addUp(const SummaryGrouping& grouping, const std::vector<const std::vector<ReadGroup>*>& ranges,
        std::vector<SummaryGroup>& groups)
    {
        const bool text = byText(grouping);
        std::vector<ReadGroup> added;
        QHash<QByteArray, size_t> index;
        for (const std::vector<ReadGroup>* range : ranges) {
            for (const ReadGroup& group : *range) {
                const QByteArray key = (group.null ? QByteArray(1, '\0') : QByteArray(1, '\1'))
                    + (text ? foldedCase(group.name) : group.name);
                const auto found = index.constFind(key);
                if (found == index.constEnd()) {
                    index.insert(key, added.size());
                    added.push_back(group);
                    continue;
                }
                ReadGroup& sum = added[*found];
                if (!addFigures(sum.figures, group.figures))
                    return false;
                if (group.name < sum.name)
                    sum.name = group.name;
            }
        }
        // A date's in the order of time, any other the most valuable first (ties by name).
        const bool byTime = grouping.part != SummaryGrouping::Part::Text;
        std::sort(added.begin(), added.end(), [byTime](const ReadGroup& a, const ReadGroup& b) {
            if (a.null != b.null)
                return a.null;
            if (!byTime && a.figures.value != b.figures.value)
                return a.figures.value > b.figures.value;
            if (!byTime) {
                const QByteArray x = foldedCase(a.name), y = foldedCase(b.name);
                if (x != y)
                    return x < y;
            }
            return a.name < b.name;
        });
        groups.clear();
        groups.reserve(added.size());
        for (const ReadGroup& group : added)
            groups.push_back({ QString::fromUtf8(group.name), group.figures });
        return true;
    }

    // SQLite's steps between two looks at whether the reading is to stop.
    constexpr int kStepsPerCheck = 1000;

    int stopWhenAsked(void* stopping)
    {
        return static_cast<const std::atomic<bool>*>(stopping)->load() ? 1 : 0;
    }

    // The threads a reading takes at most: beyond four, the sorts of the
    // groupings gain less than their memory costs.
    constexpr int kMostThreads = 4;
    // Positions from which a grouping's cards are read in ranges, one a thread.
    constexpr qint64 kSplitFrom = 20000;

    std::mutex& holdLock()
    {
        static std::mutex lock;
        return lock;
    }

    SummaryWork::Hold& heldReading()
    {
        static SummaryWork::Hold hold;
        return hold;
    }

    // SQLite counts every allocation under one program-wide lock unless told
    // not to, and the reading's threads allocate in step: with the count, two
    // threads grouping by buy month took 2.5 times as long as one did. Nothing
    // here reads the count. It can be switched off only before SQLite starts,
    // so it is as the program starts.
    [[maybe_unused]] const bool kAllocationsUncounted
        = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

    // One query of a reading: the groups of a grouping in a range of
    // positions, or the most valuable cards (`grouping` -1).
    struct ReadTask
    {
        int grouping = -1;
        QByteArray sql;
    };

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
    if (!eachRow(file, "SELECT " + figureColumns() + listedCards(true),
            [&](sqlite3_stmt* statement) { all.figures = figuresAt(statement, 0); }))
        return std::nullopt;
    const std::optional<std::vector<ValuableCard>> most = mostValuableCards(file, 1);
    if (!most)
        return std::nullopt;
    return summaryTotalsOf({ all }, most->empty() ? std::nullopt : std::optional(most->front()));
}

std::optional<std::vector<SummaryGroup>> summaryGroups(CatalogueFile& file, const SummaryGrouping& grouping)
{
    SummaryWork work(file, { { grouping }, 0, 0 });
    std::optional<SummaryFound> found = work.result();
    if (!found)
        return std::nullopt;
    return std::move(found->groups.front());
}

std::optional<std::vector<ValuableCard>> mostValuableCards(CatalogueFile& file, int count)
{
    std::vector<ValuableCard> cards;
    if (!eachRow(file, mostValuableQuery(count),
            [&](sqlite3_stmt* statement) { cards.push_back(valuableCardAt(statement)); }))
        return std::nullopt;
    return cards;
}

// ---- The reading on threads of its own ----

struct SummaryWork::State
{
    SummaryRequest request;
    const CatalogueFile* file = nullptr;
    sqlite3* own = nullptr; // the file's own connection, when only it can read the file as it is
    Hold hold;
    std::vector<ReadTask> tasks;
    std::vector<std::vector<ReadGroup>> groupsRead; // by task
    std::vector<ValuableCard> mostValuable;
    std::vector<std::thread> threads;

    std::atomic<size_t> nextTask { 0 };
    std::atomic<bool> stopping { false };

    mutable std::mutex lock; // guards what follows
    std::condition_variable changed;
    int toBegin = 0; // threads that have not yet begun their read
    int running = 0;
    bool ended = false;
    bool stopAsked = false;
    bool notOpen = false; // the file was not open
    int rc = SQLITE_OK; // the first failure, and SQLite's message
    QByteArray message;
    std::vector<sqlite3*> connections; // those reading, to interrupt
    std::function<void()> whenEnded;

    void fail(int code, const QByteArray& text)
    {
        // Under the lock.
        if (rc == SQLITE_OK) {
            rc = code;
            message = text;
        }
        stopping = true;
        for (sqlite3* db : connections)
            sqlite3_interrupt(db);
    }

    void read();
    int runTask(sqlite3* db, size_t task);
};

int SummaryWork::State::runTask(sqlite3* db, size_t task)
{
    const ReadTask& t = tasks[task];
    if (t.grouping < 0)
        return readRows(
            db, t.sql, [&](sqlite3_stmt* statement) { mostValuable.push_back(valuableCardAt(statement)); });
    std::vector<ReadGroup>& groups = groupsRead[task];
    return readRows(db, t.sql, [&](sqlite3_stmt* statement) {
        groups.push_back({ bytesAt(statement, 0), sqlite3_column_type(statement, 0) == SQLITE_NULL,
            figuresAt(statement, 1) });
    });
}

void SummaryWork::State::read()
{
    int rc = SQLITE_OK;
    sqlite3* db = own ? own : file->openReader(rc);
    bool began = false;
    if (db) {
        {
            const std::lock_guard guard(lock);
            connections.push_back(db);
        }
        sqlite3_progress_handler(db, kStepsPerCheck, stopWhenAsked, &stopping);
        if (sqlite3_get_autocommit(db)) {
            rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            began = rc == SQLITE_OK;
        }
        // The read begins with its first page.
        if (rc == SQLITE_OK)
            rc = readRows(db, "SELECT 1 FROM cards LIMIT 1", [](sqlite3_stmt*) {});
    }
    {
        // Every thread holds its read before any reads on.
        std::unique_lock guard(lock);
        if (--toBegin == 0)
            changed.notify_all();
        else
            changed.wait(guard, [this] { return toBegin == 0; });
    }
    if (rc == SQLITE_OK && hold)
        hold(stopping);
    while (rc == SQLITE_OK && !stopping) {
        const size_t task = nextTask++;
        if (task >= tasks.size())
            break;
        rc = runTask(db, task);
    }
    const QByteArray failure = rc == SQLITE_OK ? QByteArray()
        : db                                   ? QByteArray(sqlite3_errmsg(db))
                                               : QByteArray(sqlite3_errstr(rc));
    if (db) {
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        if (began)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr); // a read: nothing to keep
        const std::lock_guard guard(lock);
        connections.erase(std::find(connections.begin(), connections.end(), db));
    }
    // Closed before the reading ends: once it has, the catalogue is as free to
    // write as before it began.
    if (db && db != own)
        sqlite3_close_v2(db);
    const std::lock_guard guard(lock);
    // A stop makes SQLite's reading give up: that is no failure.
    if (rc != SQLITE_OK && !(stopping && (rc & 0xff) == SQLITE_INTERRUPT))
        fail(rc, failure);
    if (--running == 0) {
        ended = true;
        if (whenEnded)
            whenEnded();
        changed.notify_all();
    }
}

SummaryWork::SummaryWork(CatalogueFile& file, SummaryRequest request)
    : m_state(std::make_unique<State>())
{
    State& s = *m_state;
    s.request = std::move(request);
    s.file = &file;
    {
        const std::lock_guard guard(holdLock());
        s.hold = heldReading();
    }
    sqlite3* db = file.handle();
    if (!db) {
        s.notOpen = true;
        s.ended = true;
        return;
    }
    // Other connections would not see what a transaction of the file's own
    // has written, nor, in a write-ahead log, one moment of the file: those
    // are read through the file's own connection. So is a file under the
    // tests' fault layer, which counts its operations in order.
    // A journal mode that cannot be read counts as a log, and a path that now
    // leads to another file (moved or copied over the open one) is read the
    // same way: other connections would read that file.
    bool logged = true;
    readRows(db, "PRAGMA journal_mode", [&](sqlite3_stmt* statement) {
        logged = bytesAt(statement, 0).compare("wal", Qt::CaseInsensitive) == 0;
    });
    if (!sqlite3_get_autocommit(db) || logged || faults::installed() || !file.stillAtItsPath())
        s.own = db;
    const int threads = s.own ? 1 : std::clamp(coresToRunOn(), 1, kMostThreads);

    // The ranges split the positions in use evenly; the first and the last
    // are open-ended, so that they hold every card whatever the reading finds.
    qint64 first = 0, last = 0;
    // Each from the end of the table's key (both in one aggregate would walk the table).
    readRows(db, "SELECT (SELECT min(position) FROM cards), (SELECT max(position) FROM cards)",
        [&](sqlite3_stmt* statement) {
            first = sqlite3_column_int64(statement, 0);
            last = sqlite3_column_int64(statement, 1);
        });
    const qint64 span = std::max<qint64>(last - first, 0);
    const int ranges = s.request.ranges > 0 ? s.request.ranges : span >= kSplitFrom ? threads : 1;
    for (int g = 0; g < int(s.request.groupings.size()); ++g) {
        for (int r = 0; r < ranges; ++r) {
            QByteArray range;
            if (r > 0)
                range += " AND position > " + QByteArray::number(first + span * r / ranges);
            if (r < ranges - 1)
                range += " AND position <= " + QByteArray::number(first + span * (r + 1) / ranges);
            s.tasks.push_back({ g, groupsQuery(s.request.groupings[size_t(g)], range) });
        }
    }
    if (s.request.mostValuable > 0)
        s.tasks.push_back({ -1, mostValuableQuery(s.request.mostValuable) });
    s.groupsRead.resize(s.tasks.size());
    const int started = std::min(threads, int(s.tasks.size()));
    if (started == 0) {
        s.ended = true;
        return;
    }
    s.toBegin = s.running = started;
    for (int i = 0; i < started; ++i) {
        try {
            s.threads.emplace_back([&s] { s.read(); });
        } catch (const std::system_error& refused) {
            // The system gives no more threads: those begun read it all, or,
            // with none, the reading fails.
            const std::lock_guard guard(s.lock);
            s.toBegin -= started - i;
            s.running -= started - i;
            if (s.running == 0) {
                s.fail(SQLITE_ERROR, QByteArray("no thread to read on: ") + refused.what());
                s.ended = true;
            }
            s.changed.notify_all();
            break;
        }
    }
}

SummaryWork::~SummaryWork()
{
    stop();
    for (std::thread& thread : m_state->threads)
        thread.join();
}

bool SummaryWork::ended() const
{
    const std::lock_guard guard(m_state->lock);
    return m_state->ended;
}

void SummaryWork::whenEnded(std::function<void()> call)
{
    std::unique_lock guard(m_state->lock);
    if (!m_state->ended) {
        m_state->whenEnded = std::move(call);
        return;
    }
    m_state->whenEnded = nullptr;
    guard.unlock();
    if (call)
        call();
}

void SummaryWork::stop()
{
    const std::lock_guard guard(m_state->lock);
    if (m_state->ended)
        return;
    m_state->stopAsked = true;
    m_state->stopping = true;
    for (sqlite3* db : m_state->connections)
        sqlite3_interrupt(db);
}

void SummaryWork::wait()
{
    {
        std::unique_lock guard(m_state->lock);
        m_state->changed.wait(guard, [this] { return m_state->ended; });
    }
    for (std::thread& thread : m_state->threads)
        thread.join();
    m_state->threads.clear();
}

std::optional<SummaryFound> SummaryWork::result()
{
    wait();
    State& s = *m_state;
    if (s.notOpen) {
        setError(Err::FileNotOpen);
        return std::nullopt;
    }
    if (s.stopAsked) {
        clearError(); // the collector's stop, not the file's
        return std::nullopt;
    }
    if (s.rc != SQLITE_OK) {
        reportSqliteError(s.rc, s.message);
        return std::nullopt;
    }
    SummaryFound found;
    found.groups.resize(s.request.groupings.size());
    for (size_t g = 0; g < s.request.groupings.size(); ++g) {
        std::vector<const std::vector<ReadGroup>*> ranges;
        for (size_t t = 0; t < s.tasks.size(); ++t)
            if (s.tasks[t].grouping == int(g))
                ranges.push_back(&s.groupsRead[t]);
        // Each group's sums may fit while the whole collection's do not:
        // summaryTotalsOf() adds the groups up, so they must fit together.
        SummaryFigures all;
        const bool fits = addUp(s.request.groupings[g], ranges, found.groups[g])
            && std::all_of(found.groups[g].begin(), found.groups[g].end(),
                [&](const SummaryGroup& group) { return addFigures(all, group.figures); });
        if (!fits) {
            setDriverError(SQLITE_ERROR, QStringLiteral("integer overflow"));
            return std::nullopt;
        }
    }
    found.mostValuable = s.mostValuable;
    clearError();
    return found;
}

void SummaryWork::setHold(Hold hold)
{
    const std::lock_guard guard(holdLock());
    heldReading() = std::move(hold);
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
