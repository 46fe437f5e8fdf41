/*
 * Turns the collector's choices of fields, sort field and range into a report definition and runs
 * it. Two fixed tables, one of printable fields and one of sort fields, tie caption slots, record
 * fields and formats together, and both the window and the command line look their choices up
 * there. The window fills the shared state, lists range values with rebuildCustomQueue, checks the
 * ends with prepareRangeEnds and calls customReport2; customBatchDefinition does the same work on
 * a state of its own. Both paths meet in customReportDefinition, which joins filter, key, layout
 * and entry printer. For a date sort prepareRangeEnds has to run before customFilter, which reads
 * an end the way it reads a record's date field.
 */
#include "reports/customreport.h"

#include "catalogue/errorcheck.h"
#include "catalogue/labelslots.h"
#include "catalogue/sortorder.h"
#include "reports/fonts.h"
#include "runtime/errorstate.h"
#include "runtime/formats.h"
#include "runtime/runtime.h"
#include "runtime/texts.h"

#include <QRegularExpression>

#include <algorithm>

namespace lark::report {

// The state shared by the options window and customReport2. It lives as long as the program, so
// the ticked fields and the sort caption are still there when the window is opened again.
CustomReportState& customReportState()
{
    static CustomReportState state;
    return state;
}

// ---- The tables -------------------------------------------------------------------

namespace {
    using S = CustomReportState;

    // A row's place here is its print field number, used by the window's check box columns, by
    // chosenOrder and by customFieldBand, so moving a row changes what those numbers mean. Slot 0
    // marks the two fields that have no caption slot, the notes and the statistics.
    constexpr std::array<CustomPrintField, kCustomPrintFieldCount> kPrintFields { {
        { &S::printCardName, 1, F::CardName, 100, Format::Text },
        { &S::printBrand, 3, F::Brand, 80, Format::Text },
        { &S::printLocation, 4, F::Location, 80, Format::Text },
        { &S::printSeries, 5, F::Series, 80, Format::Text },
        { &S::printCategory, 2, F::Category, 80, Format::Text },
        { &S::printCondition, 13, F::Condition, 80, Format::Text },
        { &S::printDrafted, 12, F::Drafted, 50, Format::Text },
        { &S::printPosition, 15, F::Position, 50, Format::Text },
        { &S::printTheme, 6, F::Theme, 50, Format::Text },
        { &S::printAcquired, 11, F::Acquired, 50, Format::Text },
        { &S::printValue, 8, F::Value, 0, Format::Money },
        { &S::printCardNumber, 7, F::CardNumber, 50, Format::Text },
        { &S::printTeam, 9, F::Team, 50, Format::Text },
        { &S::printCardDate, 10, F::CardDate, 0, Format::Date },
        { &S::printCustom1, 17, F::Custom1, 50, Format::Text },
        { &S::printCustom2, 18, F::Custom2, 50, Format::Text },
        { &S::printBuyPrice, 14, F::BuyPrice, 0, Format::Money },
        { &S::printBuyDate, 16, F::BuyDate, 0, Format::Date },
        { &S::printNotes, 0, F::Notes, 0, Format::Text },
        { &S::printStatistics, 0, F::Statistics, 0, Format::Text },
    } };

    // Kind and record field must agree: a Money row needs a field stored as an amount, while Text
    // and Date rows need one stored as text, since the kind decides whether amountMember or
    // textMember is called. The order of the rows matters only to lookups by caption, where the
    // first match wins.
    constexpr std::array<CustomSortChoice, 18> kSortChoices { {
        { 1, Key::CardName, F::CardName, RangeKind::Text },
        { 3, Key::Brand, F::Brand, RangeKind::Text },
        { 4, Key::Location, F::Location, RangeKind::Text },
        { 5, Key::Series, F::Series, RangeKind::Text },
        { 2, Key::Category, F::Category, RangeKind::Text },
        { 6, Key::Theme, F::Theme, RangeKind::Text },
        { 15, Key::Position, F::Position, RangeKind::Text },
        { 9, Key::Team, F::Team, RangeKind::Text },
        { 13, Key::Condition, F::Condition, RangeKind::Text },
        { 12, Key::Drafted, F::Drafted, RangeKind::Text },
        { 7, Key::CardNumber, F::CardNumber, RangeKind::Text },
        { 8, Key::Value, F::Value, RangeKind::Money },
        { 10, Key::CardDate, F::CardDate, RangeKind::Date },
        { 11, Key::Acquired, F::Acquired, RangeKind::Text },
        { 17, Key::Custom1, F::Custom1, RangeKind::Text },
        { 18, Key::Custom2, F::Custom2, RangeKind::Text },
        { 14, Key::BuyPrice, F::BuyPrice, RangeKind::Money },
        { 16, Key::BuyDate, F::BuyDate, RangeKind::Date },
    } };

    // For fields stored as text, dates among them. Asked for an amount field, std::get throws, as
    // amountMember does for a text field.
    QString CardRecord::*textMember(int number)
    {
        return std::get<QString CardRecord::*>(lark::field(number).member);
    }
    qint64 CardRecord::*amountMember(int number)
    {
        return std::get<qint64 CardRecord::*>(lark::field(number).member);
    }
} // namespace

const std::array<CustomPrintField, kCustomPrintFieldCount>& customPrintFields()
{
    return kPrintFields;
}

// The two names without a slot are left untranslated, so the command line accepts the same words
// in any language. shownCustomPrintCaption gives the translated words for the window.
QString customPrintCaption(const CustomPrintField& field, const LabelSlots& slots)
{
    if (field.slot != 0)
        return slots.caption(field.slot);
    return field.field == F::Notes ? QStringLiteral("Notes") : QStringLiteral("Stats");
}

QString shownCustomPrintCaption(const CustomPrintField& field, const LabelSlots& slots)
{
    if (field.slot != 0)
        return slots.caption(field.slot);
    return field.field == F::Notes ? ReportsText::tr("Notes") : ReportsText::tr("Stats");
}

std::array<bool, kCustomPrintFieldCount> printFlags(const CustomReportState& state)
{
    std::array<bool, kCustomPrintFieldCount> flags {};
    for (size_t i = 0; i < kPrintFields.size(); ++i)
        flags[i] = state.*(kPrintFields[i].flag) != 0;
    return flags;
}

// The flags decide what prints, chosenOrder only where. With flags set for 0, 2 and 4 and a
// chosenOrder of 4, 0 the result is 4, 0, 2: first the fields in the order they were ticked, then
// flagged fields missing from chosenOrder, in table order. Entries of chosenOrder that are out of
// range, repeated or no longer flagged are passed over.
std::vector<int> printOrder(const CustomReportState& state)
{
    const std::array<bool, kCustomPrintFieldCount> flags = printFlags(state);
    std::array<bool, kCustomPrintFieldCount> taken {};
    std::vector<int> order;
    for (int printField : state.chosenOrder) {
        if (printField >= 0 && printField < kCustomPrintFieldCount && flags[size_t(printField)]
            && !taken[size_t(printField)]) {
            taken[size_t(printField)] = true;
            order.push_back(printField);
        }
    }
    for (int i = 0; i < kCustomPrintFieldCount; ++i) {
        if (flags[size_t(i)] && !taken[size_t(i)])
            order.push_back(i);
    }
    return order;
}

// Erasing before appending keeps a field in chosenOrder at most once and moves a field chosen
// again to the end. A number outside the table changes nothing.
void choosePrintField(CustomReportState& state, int printField, bool chosen)
{
    if (printField < 0 || printField >= kCustomPrintFieldCount)
        return;
    state.*(kPrintFields[size_t(printField)].flag) = chosen ? 1 : 0;
    std::erase(state.chosenOrder, printField);
    if (chosen)
        state.chosenOrder.push_back(printField);
}

const std::array<CustomSortChoice, 18>& customSortChoices()
{
    return kSortChoices;
}

// Null means no sort field, which callers accept: the range list stays empty and the report has
// neither key nor range. When two slots carry the same caption, the earlier row of the table is
// taken.
const CustomSortChoice* sortChoiceFor(const QString& customKey, const LabelSlots& slots)
{
    // The whole caption is compared: a slot-10 caption that begins with another
    // slot's caption ("Card Name Date" after "Card Name") still chooses slot 10.
    for (const CustomSortChoice& choice : kSortChoices) {
        if (sameText(customKey, slots.caption(choice.slot)))
            return &choice;
    }
    return nullptr;
}

// Null for the notes and the statistics, which can be printed but not sorted by.
const CustomSortChoice* sortChoiceOfField(int field)
{
    for (const CustomSortChoice& choice : kSortChoices) {
        if (choice.field == field)
            return &choice;
    }
    return nullptr;
}

// ---- Dates and values ---------------------------------------------------------------

QString formatYearMonthDay(qint32 day)
{
    const QDate date = dateOfDay(day);
    // With the year first and zeros filled in, the character order used by the range list is also
    // date order: 1999/02/05 comes before 1999/12/25. A day number without a valid date gives an
    // empty string, which insertCustomQueue does not list.
    return date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

// Tries year/month/day, then a year alone, then whatever parseDate accepts. A text shaped like the
// first form is settled there, so 1999/13/40 is refused and not handed on to parseDate. Blank text
// gives kNoDate and not a failure; prepareRangeEnds skips blank ends before calling this.
std::optional<qint32> parseRangeDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return kNoDate;
    static const QRegularExpression ymd(QStringLiteral(R"(^(\d{4})/(\d{1,2})/(\d{1,2})$)"));
    if (const auto m = ymd.match(trimmed); m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const qint32 day = dayNumber(date);
        // An invalid QDate has year 0, so the year test also refuses days that do not exist, such
        // as 1999/02/30.
        if (day > 0 && date.year() >= 1801)
            return day;
        return std::nullopt;
    }
    static const QRegularExpression year(QStringLiteral(R"(^\d{4}$)"));
    if (year.match(trimmed).hasMatch()) // a year alone: its first day, as the year alone sorts
        return storedDay(trimmed);
    return parseDate(trimmed);
}

// The range list, the filter and the reading of a year alone share this one conversion, so a date
// means the same day in each of them.
std::optional<qint32> storedDay(const QString& dateText)
{
    return dayOfDateField(dateText);
}

namespace {
    // A year alone ("1955") is listed as written: it names no one day.
    bool isYearAlone(const QString& dateText)
    {
        const QString digits = dateText.trimmed();
        // The digits are compared by code because QChar::isDigit would also accept the digits of
        // other scripts.
        return digits.size() == 4
            && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })
            && storedDay(digits);
    }
} // namespace

// The text the range list shows for one card; an empty result means the card adds nothing. That
// happens for a zero amount, a date that cannot be read and blank text, and customFilter leaves
// such cards out of a sorted report as well. Values picked from the list come back as range ends,
// so amounts and dates must keep a form that parseMoney and parseRangeDate can read.
QString customQueueValue(const CardRecord& record, const CustomSortChoice* choice)
{
    if (!choice)
        return {};
    switch (choice->kind) {
    case RangeKind::Money: {
        const qint64 amount = record.*amountMember(choice->field);
        return amount == 0 ? QString() : formatPlainMoney(amount);
    }
    case RangeKind::Date: {
        const QString& stored = record.*textMember(choice->field);
        // A year alone stays 1955 and does not become 1955/01/01. In character order it stands
        // just before the full dates of its year, and as a range end it is read as a year again.
        if (isYearAlone(stored))
            return stored.trimmed();
        const std::optional<qint32> day = storedDay(stored);
        return day ? formatYearMonthDay(*day) : QString();
    }
    case RangeKind::Text:
        break;
    }
    const QString& text = record.*textMember(choice->field);
    return isBlank(text) ? QString() : clip(text);
}

// Keeps the queue sorted and free of repeats while it grows. The binary search relies on rows
// already being in this choice's order, so the queue must be cleared before it is filled for
// another choice, as rebuildCustomQueue does.
void insertCustomQueue(Queue<CustomRow>& queue, const CardRecord& record, const CustomSortChoice* choice)
{
    QString value = customQueueValue(record, choice);
    if (value.isEmpty())
        return;
    // Card numbers are listed in their natural order (values equal but for
    // letter case or leading zeros by character code); every other value by
    // character code, letter case significant.
    const bool natural = choice && textOrderOf(choice->field) == TextOrder::Natural;
    const auto less = [natural](const QString& a, const QString& b) {
        if (natural) {
            const int order = compareNatural(a, b);
            // Only a tie goes on to the character order below. Without that second step two
            // different spellings of one number would have no fixed place, and a search could miss
            // a repeat.
            if (order != 0)
                return order < 0;
        }
        return textLess(a, b);
    };
    const std::vector<CustomRow>& rows = queue.rows();
    const auto at = std::lower_bound(rows.begin(), rows.end(), value,
        [&less](const CustomRow& row, const QString& v) { return less(row.queueKey, v); });
    // lower_bound stops at the first row not less than the value, so an identical value can only
    // be there. With card numbers 6, 30, 88 listed, another 30 lands on the second row and is
    // dropped.
    if (at != rows.end() && sameText(at->queueKey, value))
        return; // listed already
    queue.insertSorted(CustomRow { std::move(value), 0 },
        [&less](const CustomRow& a, const CustomRow& b) { return less(a.queueKey, b.queueKey); });
}

void rebuildCustomQueue(CustomReportState& state, CatalogueFile& file, const LabelSlots& slots)
{
    // Cleared before the caption is looked up, so a caption that matches nothing leaves an empty
    // list and not the values of the previous field.
    state.customQueue.clear();
    const CustomSortChoice* choice = sortChoiceFor(state.customKey, slots);
    if (!choice)
        return; // no sort field: nothing to list

    checkOpen(file, quint8(1));
    // The record buffer is the main window's card: it is put back as it was.
    const CardRecord buffer = file.record;
    const qint32 current = file.position();
    // The answer is kept because commit at the end belongs only to a begin that succeeded here.
    const bool framed = file.begin();

    file.set();
    // Reading the header record on its own keeps it out of the list. If even that read fails, the
    // loop is skipped and the error test below still applies.
    if (file.next()) { // the header record
        while (file.next())
            insertCustomQueue(state.customQueue, file.record, choice);
    }
    // Both reads end by failing, and running out of records is the normal way. Any other error
    // means that reading broke off and the list may be incomplete, hence the warning.
    if (errorCode() != Err::RecordNotAvailable)
        standardWarning(Warning::RecordRetrievalError, QString::fromLatin1(kCustomFetchErrorLabel));

    // The position is restored first and the buffer last, so whatever get() reads, the card ends
    // up as it was, with changes not yet stored. With a position of 0 or less there is no record
    // to go back to.
    if (current > 0)
        file.get(current);
    file.record = buffer;
    if (framed)
        file.commit();
}

// ---- The range ends ---------------------------------------------------------------------

namespace {
    QString notAnAmount(const QString& end, const QString& fieldName)
    {
        return ReportsText::tr("\"%1\" is not an amount.  The range of %2 takes amounts such as 12.50.")
            .arg(clip(end), clip(fieldName));
    }
    QString notADate(const QString& end, const QString& fieldName)
    {
        return ReportsText::tr("\"%1\" is not a date.  The range of %2 takes dates such as 1999/12/25.")
            .arg(clip(end), clip(fieldName));
    }

    // A range end read as a number: blank is no bound.
    template <class Read> bool readEnd(const QString& end, Read read, std::optional<qint64>& bound)
    {
        // Cleared first, so that a blank or unreadable end cannot leave an older bound in force.
        bound.reset();
        if (isBlank(end))
            return true;
        const auto value = read(end);
        if (!value)
            return false;
        bound = *value;
        return true;
    }

    bool within(qint64 value, const std::optional<qint64>& low, const std::optional<qint64>& high)
    {
        // Both ends are part of the range, and a missing end sets no limit: a low end of 500
        // without a high end admits 500 and everything above it.
        return (!low || value >= *low) && (!high || value <= *high);
    }
} // namespace

// Checks the ends before any printing starts. It works on copies and writes both back at the end,
// so a wrong high end leaves the low end as it was typed. Amounts are only checked here and parsed
// again by customFilter, while dates are replaced by their day numbers. Without a sort field, or
// with a text one, any end is accepted as it stands.
bool prepareRangeEnds(
    CustomReportState& state, const CustomSortChoice* choice, const QString& fieldName, QString* error)
{
    if (!choice || choice->kind == RangeKind::Text)
        return true;
    QString ends[2] = { state.rangeLow, state.rangeHigh };
    for (QString& end : ends) {
        if (isBlank(end))
            continue;
        if (choice->kind == RangeKind::Money) {
            if (!parseMoney(end)) {
                if (error)
                    *error = notAnAmount(end, fieldName);
                return false;
            }
            continue;
        }
        // Day number 1955, for example, goes back into the state as 01955, which customFilter
        // cannot take for the year 1955.
        const std::optional<qint32> day = parseRangeDate(end);
        if (!day) {
            if (error)
                *error = notADate(end, fieldName);
            return false;
        }
        // Five digits at least: four would read as a year alone.
        end = QStringLiteral("%1").arg(*day, 5, 10, QLatin1Char('0'));
    }
    state.rangeLow = ends[0];
    state.rangeHigh = ends[1];
    return true;
}

// Builds the test that picks the records to print. It gives nothing, with the message set, only
// when a money or date end cannot be read. Once a sort field is chosen, a card whose field is
// blank, zero or unreadable is left out even if both ends are blank. The lambdas hold their bounds
// by value, so the filter does not depend on the strings passed in.
std::optional<CatalogueFile::Filter> customFilter(
    const CustomSortChoice* choice, const QString& rangeLow, const QString& rangeHigh, QString* error)
{
    // Without a sort field the range ends are not looked at, and each record not marked deleted
    // passes.
    if (!choice)
        return CatalogueFile::Filter([](const CardRecord& r) { return r.deleted == 0; });

    if (choice->kind == RangeKind::Text) {
        const auto member = textMember(choice->field);
        // The ends are put in upper case here and the record's value in the filter, so letter case
        // plays no part in the range.
        const std::optional<QString> low
            = isBlank(rangeLow) ? std::nullopt : std::optional<QString>(rangeLow.toUpper());
        const std::optional<QString> high
            = isBlank(rangeHigh) ? std::nullopt : std::optional<QString>(rangeHigh.toUpper());
        if (textOrderOf(choice->field) == TextOrder::Natural) {
            // Card numbers compare in their natural order, so 30 lies between 6 and 88.
            const auto key = [](const std::optional<QString>& end) {
                return end ? std::optional<QByteArray>(naturalSortKey(clip(*end))) : std::nullopt;
            };
            // The ends' keys are made once, when the filter is created, because the filter itself
            // runs for record after record. A record's value gets the same upper case and clipping
            // as the ends, or the keys would not compare properly.
            return CatalogueFile::Filter([member, low = key(low), high = key(high)](const CardRecord& r) {
                const QString& value = r.*member;
                if (r.deleted != 0 || isBlank(value))
                    return false;
                const QByteArray upper = naturalSortKey(clip(value.toUpper()));
                return (!low || compareNaturalKeys(upper, *low) >= 0)
                    && (!high || compareNaturalKeys(upper, *high) <= 0);
            });
        }
        return CatalogueFile::Filter([member, low, high](const CardRecord& r) {
            const QString& value = r.*member;
            if (r.deleted != 0 || isBlank(value))
                return false;
            const QString upper = value.toUpper();
            return (!low || compareText(upper, *low) >= 0) && (!high || compareText(upper, *high) <= 0);
        });
    }

    // Messages made here use the record name, as no captions are passed in. Both the window and
    // the command line have already had the ends checked by prepareRangeEnds.
    const QString name = QString::fromLatin1(lark::field(choice->field).name).toUpper();
    std::optional<qint64> low;
    std::optional<qint64> high;
    if (choice->kind == RangeKind::Money) {
        const auto read = [](const QString& end) { return parseMoney(end); };
        // Each text travels with a pointer to its own bound, so one loop body serves both ends.
        // The low end is read first, and when both are wrong the message is about that one.
        for (const auto& [end, bound] : { std::pair { &rangeLow, &low }, std::pair { &rangeHigh, &high } }) {
            if (!readEnd(*end, read, *bound)) {
                if (error)
                    *error = notAnAmount(*end, name);
                return std::nullopt;
            }
        }
        const auto member = amountMember(choice->field);
        // An amount of 0 counts as none entered, so a range from 0 to 10 still leaves such a card
        // out.
        return CatalogueFile::Filter([member, low, high](const CardRecord& r) {
            const qint64 amount = r.*member;
            return r.deleted == 0 && amount != 0 && within(amount, low, high);
        });
    }

    // Dates: the ends hold day numbers.
    const auto read = [](const QString& end) -> std::optional<qint64> {
        // The day number is widened to 64 bits so that dates can share readEnd and within with the
        // amounts.
        if (const auto day = storedDay(end))
            return *day;
        return std::nullopt;
    };
    for (const auto& [end, bound] : { std::pair { &rangeLow, &low }, std::pair { &rangeHigh, &high } }) {
        if (!readEnd(*end, read, *bound)) {
            if (error)
                *error = notADate(*end, name);
            return std::nullopt;
        }
    }
    const auto member = textMember(choice->field);
    return CatalogueFile::Filter([member, low, high](const CardRecord& r) {
        if (r.deleted != 0)
            return false;
        const std::optional<qint32> day = storedDay(r.*member);
        return day && within(*day, low, high);
    });
}

// ---- The report ------------------------------------------------------------------------

namespace {
    // Down the page the entries run from 1000 to 9000, so the header at 300 starts above them and
    // the footer at 10005 lies below them.
    constexpr QRect kArea(1000, 1000, 6000, 8000);
    constexpr QPoint kHeaderAt(1000, 300);
    constexpr QPoint kFooterAt(1000, 10005);
    constexpr int kFooterHeight = 167;
    constexpr int kCaptionX = 100;
    constexpr int kTopY = 63;
    constexpr int kValueX = 1500;
    constexpr int kValueWidth = 2656;
    constexpr int kMoneyWidth = 900; // 14 characters of 8 point digits
    constexpr int kBlockX = 400;
    constexpr int kBlockY = 263;
    constexpr int kBlockWidth = 5063;
    const QColor kNavy(0, 0, 128);

    // One line of a card: the caption in bold, then the value. Amounts get a narrow box and are
    // set to its right edge, so that they line up from card to card; other values wrap within a
    // wider box. Only for fields with a caption slot, since the caption is read from it.
    Band fieldBand(const CustomPrintField& f, int printField, const LabelSlots& slots)
    {
        const FontSpec plain = arial(8);
        const int depth = lineHeight(plain);
        Band band { customFieldBand(printField), 0, 0, {} };
        band.items.push_back(
            text(QRect(kCaptionX, kTopY, kValueX - kCaptionX, depth), slots.caption(f.slot), arial(8, true)));
        if (f.format == Format::Money) {
            band.items.push_back(field(
                QRect(kValueX, kTopY, kMoneyWidth, depth), f.field, plain, 0, Align::Right, Format::Money));
        } else {
            const FontSpec font = f.field == F::CardName ? arial(8, true, true) : plain;
            Item value = field(
                QRect(kValueX, kTopY, kValueWidth, depth), f.field, font, f.maxChars, Align::Left, f.format);
            value.flow = Flow::Wrap;
            band.items.push_back(std::move(value));
        }
        return band;
    }

    // For the notes and the statistics, whose caption comes from the caller because they have no
    // slot. The text starts below its caption, at 263 against 63, and has a box 5063 wide where an
    // ordinary value has 2656.
    Band blockBand(const QString& name, const QString& caption, int number)
    {
        const int depth = lineHeight(arial(8));
        Band band { name, 0, 0, {} };
        band.items.push_back(
            text(QRect(kCaptionX, kTopY, kValueX - kCaptionX, depth), caption, arial(8, true)));
        band.items.push_back(
            wrappedField(QRect(kBlockX, kBlockY, kBlockWidth, depth), number, arial(8, false, true)));
        return band;
    }
} // namespace

// The name by which the layout stores a band and printEntry finds it again, so the two must go on
// agreeing. It is built from the slot and not from the place in the table: place 4, with slot 2,
// gives FIELD2. A number outside the table makes at() throw.
QString customFieldBand(int printField)
{
    const CustomPrintField& f = kPrintFields.at(size_t(printField));
    if (f.textBlock())
        return QString::fromLatin1(f.field == F::Notes ? kNotesBand : kStatsBand);
    return QStringLiteral("FIELD%1").arg(f.slot);
}

// Makes a band for each printable field whether or not it is ticked. Which bands print, and in
// what order, is decided by the list in customReportDefinition, so the layout depends on the
// captions alone.
Layout customReportLayout(const LabelSlots& slots)
{
    Layout layout;
    layout.area = kArea;

    FontSpec titleFont = arial(16, true, false, kNavy);
    titleFont.weight = 1400; // heavier than the bold of the other texts
    PageBand header { kHeaderAt, Band { QStringLiteral("HEADER"), 6000, 0, {} } };
    header.band.items.push_back(text(QRect(0, 0, 6000, lineHeight(titleFont)),
        ReportsText::tr(kCustomReportTitle), titleFont, Align::Center));
    layout.header = std::move(header);

    PageBand footer { kFooterAt, Band { QStringLiteral("FOOTER"), 6000, kFooterHeight, {} } };
    footer.band.items = {
        text(QRect(5177, 0, 375, kFooterHeight), ReportsText::tr("Page #"), arial(8)),
        pageNumber(QRect(5552, 0, 375, kFooterHeight), arial(8), Align::Right),
    };
    layout.footer = std::move(footer);

    Band separator { QString::fromLatin1(kSeparatorBand), 0, 0, {} };
    separator.items.push_back(rule(QPoint(94, 9), 5792, 2));
    layout.bands.push_back(std::move(separator));
    for (size_t i = 0; i < kPrintFields.size(); ++i) {
        const CustomPrintField& f = kPrintFields[i];
        if (!f.textBlock())
            layout.bands.push_back(fieldBand(f, int(i), slots));
        else if (f.field == F::Notes)
            layout.bands.push_back(
                blockBand(QString::fromLatin1(kNotesBand), ReportsText::tr("Notes:"), f.field));
        else
            layout.bands.push_back(
                blockBand(QString::fromLatin1(kStatsBand), ReportsText::tr("Stats:"), f.field));
    }
    return layout;
}

// Takes what it needs from the state at once: the filter holds its own bounds and the band list is
// fixed here, so later changes to the flags or ends do not reach a definition already made. It
// gives nothing when customFilter refuses an end. Date ends must have been through
// prepareRangeEnds.
std::optional<ReportDefinition> customReportDefinition(
    const CustomReportState& state, const CustomSortChoice* choice, const LabelSlots& slots, QString* error)
{
    std::optional<CatalogueFile::Filter> filter
        = customFilter(choice, state.rangeLow, state.rangeHigh, error);
    if (!filter)
        return std::nullopt;
    ReportDefinition report;
    report.procedure = QStringLiteral("CUSTOMREPORT2");
    // Without a sort field the key keeps the value ReportDefinition starts with.
    if (choice)
        report.key = choice->key;
    report.filter = std::move(*filter);
    // Only the address is kept, since the layout is built later, when the report asks for it. The
    // captions must therefore live as long as the definition.
    const LabelSlots* captions = &slots;
    report.layout = [captions] { return customReportLayout(*captions); };
    std::vector<QString> bands;
    for (int printField : printOrder(state))
        bands.push_back(customFieldBand(printField));
    // Coming last, the rule closes each card. With no field ticked it is the only band in the
    // list.
    bands.push_back(QString::fromLatin1(kSeparatorBand));
    // A card's lines stay together on one page.
    report.printEntry = [bands](Renderer& renderer, const CardRecord& record) {
        Values values;
        values.record = &record;
        // The bands are looked up by name at print time because they belong to the renderer's
        // layout, which does not exist yet when the definition is made.
        std::vector<const Band*> cardBands;
        cardBands.reserve(bands.size());
        for (const QString& band : bands)
            cardBands.push_back(renderer.layout().band(band));
        renderer.printTogether(cardBands, values);
    };
    report.fetchErrorLabel = QString::fromLatin1(kCustomFetchErrorLabel);
    return report;
}

// ---- The batch form -----------------------------------------------------------------------

namespace {
    QString recordName(int number)
    {
        return QString::fromLatin1(lark::field(number).name).toUpper();
    }
} // namespace

namespace {
    // The place in `rows` of the row a command line names: by its record name
    // (TITLE, ARTIST, ...), else by the caption the window shows for it now, in
    // any case and without regard to outer blanks. -1 when it names none, and
    // also when the caption is on more than one row (`*ambiguous` set).
    template <class Row, size_t N, class RecordName, class Caption>
    int rowNamed(const std::array<Row, N>& rows, const QString& name, RecordName recordNameOf,
        Caption captionOf, bool* ambiguous)
    {
        const QString wanted = name.trimmed();
        *ambiguous = false;
        // Record names are tried on all rows before any caption. A field whose caption was changed
        // to ARTIST therefore cannot take that name away from the field recorded as ARTIST.
        for (size_t i = 0; i < N; ++i) {
            if (recordNameOf(rows[i]).compare(wanted, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        int found = -1;
        for (size_t i = 0; i < N; ++i) {
            // An empty name must not match here, or it would pick a field whose caption is blank.
            if (!wanted.isEmpty() && clip(captionOf(rows[i])).compare(wanted, Qt::CaseInsensitive) == 0) {
                if (found >= 0) {
                    *ambiguous = true;
                    return -1;
                }
                found = int(i);
            }
        }
        return found;
    }

    QString unknownName(const QString& name, bool ambiguous, bool sorting, const QString& known)
    {
        if (ambiguous) {
            return ReportsText::tr(
                "\"%1\" is the caption of more than one field; name the field by its record "
                "name: %2.")
                .arg(name.trimmed(), known);
        }
        return (sorting ? ReportsText::tr("\"%1\" is not a field the custom report sorts by; it sorts by %2.")
                        : ReportsText::tr("\"%1\" is not a field the custom report prints; it prints %2."))
            .arg(name.trimmed(), known);
    }

    // Gives the list shown when a name is refused, with entries such as Notes (CONTENTS), so that
    // both accepted ways of naming a field can be read from the message.
    template <class Rows, class Caption> QString namesWithCaptions(const Rows& rows, Caption captionOf)
    {
        QStringList names;
        for (const auto& row : rows)
            names << QStringLiteral("%1 (%2)").arg(clip(captionOf(row)), recordName(row.field));
        return names.join(QStringLiteral(", "));
    }
} // namespace

QString customPrintFieldList(const LabelSlots& slots)
{
    return namesWithCaptions(
        kPrintFields, [&slots](const CustomPrintField& f) { return customPrintCaption(f, slots); });
}

QString customSortFieldList(const LabelSlots& slots)
{
    return namesWithCaptions(
        kSortChoices, [&slots](const CustomSortChoice& c) { return slots.caption(c.slot); });
}

// Does for the command line what the options window does for the collector, on a local state, so
// the shared one is neither read nor changed. Fields are checked first, then the sort field, then
// the range ends, and the first mistake found gives the message.
std::optional<ReportDefinition> customBatchDefinition(const QString& fields, const QString& sort,
    const QString& from, const QString& to, const LabelSlots& slots, QString* error)
{
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return std::nullopt;
    };
    CustomReportState state;
    // With no fields named, the first row of the table, the card name, is printed. Empty parts are
    // kept so that a doubled comma, as in TITLE,,ARTIST, is refused as an unknown name and not
    // passed over.
    const QStringList wanted = fields.trimmed().isEmpty()
        ? QStringList { recordName(kPrintFields.front().field) }
        : fields.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QString& name : wanted) {
        bool ambiguous = false;
        const int at = rowNamed(
            kPrintFields, name, [](const CustomPrintField& f) { return recordName(f.field); },
            [&slots](const CustomPrintField& f) { return customPrintCaption(f, slots); }, &ambiguous);
        if (at < 0)
            return fail(unknownName(name, ambiguous, false, customPrintFieldList(slots)));
        // Without this test choosePrintField would move the repeated field: TITLE,ARTIST,TITLE
        // would print ARTIST first.
        if (!printFlags(state)[size_t(at)]) // a field named twice prints once, where first named
            choosePrintField(state, at, true);
    }

    const CustomSortChoice* choice = nullptr;
    if (!sort.trimmed().isEmpty()) {
        bool ambiguous = false;
        const int at = rowNamed(
            kSortChoices, sort, [](const CustomSortChoice& c) { return recordName(c.field); },
            [&slots](const CustomSortChoice& c) { return slots.caption(c.slot); }, &ambiguous);
        if (at < 0)
            return fail(unknownName(sort, ambiguous, true, customSortFieldList(slots)));
        choice = &kSortChoices[size_t(at)];
    } else if (!isBlank(from) || !isBlank(to)) {
        // customFilter ignores the ends when there is no sort field, so a range given alone would
        // print the whole catalogue without a word.
        return fail(ReportsText::tr("A range (--from, --to) needs the field it applies to (--sort)."));
    }
    // Cut to the same width as the window's range boxes, so both forms of the report work with the
    // same text.
    state.rangeLow = cutToWidth(from, kRangeEntryWidth);
    state.rangeHigh = cutToWidth(to, kRangeEntryWidth);
    QString message;
    if (!prepareRangeEnds(state, choice, choice ? recordName(choice->field) : QString(), &message))
        return fail(message);
    // The sort choice is passed directly. The local state's customKey is never filled in, and
    // customReportDefinition does not read it.
    return customReportDefinition(state, choice, slots, error);
}

// Reads the fields, sort caption and range ends from the shared state, so date ends must already
// be day numbers, as CustomOptions::print leaves them. The caption is looked up again here, and
// the slots passed in must still hold it or the report runs unsorted and without its range. An end
// that cannot be read brings up a message and nothing is printed.
void customReport2(CatalogueFile& file, const LabelSlots& slots)
{
    const CustomReportState& state = customReportState();
    QString error;
    const std::optional<ReportDefinition> report
        = customReportDefinition(state, sortChoiceFor(state.customKey, slots), slots, &error);
    if (!report) {
        runtime().message(error, ReportsText::tr("Custom Report"), MessageIcon::Exclamation);
        return;
    }
    runReport(*report, file);
}

} // namespace lark::report
