/*
 * Builds card records from the lines of a spreadsheet and appends them to a catalogue inside one
 * transaction. addSheetCards() pulls each line from the reader and hands it to SheetCards::card(),
 * and both count in one SheetSummary what was cut, unreadable or left out; summaryLines() turns
 * those counts into sentences afterwards. storedPreview() follows the same branches as card() for
 * a single cell, so a change to how a cell is read belongs in both. The reader must already be
 * open, because the loop takes its first line as a card and not as headings.
 */
#include "csv/sheetimport.h"

#include "catalogue/cataloguefile.h"
#include "csv/sheetheadings.h"
#include "csv/sheetreader.h"
#include "csv/sheetvalues.h"
#include "runtime/errorstate.h"
#include "runtime/formats.h"
#include "runtime/texts.h"

namespace lark {

namespace {

    bool isDateField(int field)
    {
        return field == F::BuyDate || field == F::CardDate;
    }

    // Callers raise the matching counter themselves, so the count runs on after the list is full:
    // 12 unreadable values give a count of 12 and five entries.
    void note(std::vector<SheetProblem>& list, qint64 row, const QString& heading, const QString& value = {})
    {
        if (list.size() < size_t(kProblemsListed))
            list.push_back({ row, heading, value });
    }

    QString noteLine(const QString& heading, const QString& value)
    {
        return heading + QStringLiteral(": ") + value.trimmed();
    }

} // namespace

SheetCards::SheetCards(QStringList headings, std::vector<int> targets, qint32 day, qint32 time)
    : m_headings(std::move(headings))
    , m_targets(std::move(targets))
    , m_day(day)
    , m_time(time)
{
}

QString SheetCards::headingOf(qsizetype column) const
{
    // A line may hold more values than there are headings, hence the bounds check. A missing or
    // blank heading is replaced by the position counted from 1, so index 3 becomes "Column 4".
    const QString heading = column < m_headings.size() ? m_headings[column].trimmed() : QString();
    return heading.isEmpty() ? QStringLiteral("Column %1").arg(column + 1) : heading;
}

QStringList SheetCards::notesHeadings() const
{
    // Goes by the mapping alone, whether or not a cell of the column held anything.
    QStringList headings;
    for (size_t i = 0; i < m_targets.size(); ++i)
        if (m_targets[i] == sheet::kToNotes)
            headings.push_back(headingOf(qsizetype(i)));
    return headings;
}

CardRecord SheetCards::card(const QStringList& values, qint64 row, SheetSummary& summary) const
{
    CardRecord card;
    QStringList noteLines;
    QString notes;
    bool haveNotes = false;
    for (qsizetype column = 0; column < values.size(); ++column) {
        const QString& value = values[column];
        // Values beyond the mapping have no target of their own; they go to the notes instead of
        // being dropped.
        const int target = size_t(column) < m_targets.size() ? m_targets[size_t(column)] : sheet::kToNotes;
        if (target == sheet::kToNotes) {
            // Without this test each empty cell would leave a bare "Heading: " line in the notes.
            if (!value.trimmed().isEmpty())
                noteLines.push_back(noteLine(headingOf(column), value));
            continue;
        }
        const FieldDef& def = field(target);
        if (def.kind == FieldKind::Decimal) {
            const auto cents = sheet::readAmount(value);
            if (cents) {
                card.*std::get<qint64 CardRecord::*>(def.member) = *cents;
            } else {
                // The amount's member is not assigned here. A number cannot carry the cell's text,
                // so the notes take it.
                ++summary.unreadable;
                note(summary.unreadableAt, row, headingOf(column), value.trimmed());
                noteLines.push_back(noteLine(headingOf(column), value));
            }
            continue;
        }
        // The guard comes off before the date is read and the width measured: "'=x" is stored as
        // "=x", and the apostrophe does not count towards the width.
        QString text = sheet::unguardedCell(value);
        if (isDateField(target)) {
            if (const auto stored = sheet::readDate(text)) {
                text = *stored;
            } else {
                // No notes line is needed here, unlike for an amount: `text` still holds the cell
                // and goes on into the date field below.
                ++summary.unreadable;
                note(summary.unreadableAt, row, headingOf(column), value.trimmed());
            }
        }
        // Held back until the loop ends, since columns further right may still add lines to the
        // same field.
        if (target == F::Notes) {
            notes = text;
            haveNotes = true;
            continue;
        }
        // The text is only measured here, so that the cut can be counted; setText() is handed the
        // whole of it.
        if (codePointCount(clip(text)) > def.width) {
            ++summary.cut;
            note(summary.cutAt, row, headingOf(column));
        }
        setText(card, def, text);
    }
    // The notes cell comes first, then the collected lines in column order: "Signed" and a Team
    // column holding "Reds" give "Signed", a line break and "Team: Reds". With no notes cell the
    // first line gets no break before it.
    if (haveNotes || !noteLines.isEmpty()) {
        QString all = clip(notes);
        for (const QString& line : noteLines)
            all += (all.isEmpty() ? QString() : QStringLiteral("\n")) + line;
        if (codePointCount(all) > field(F::Notes).width) {
            // Counted once for the joined text, under a fixed heading, because several columns may
            // have contributed to it.
            ++summary.cut;
            note(summary.cutAt, row, QStringLiteral("Notes"));
        }
        setText(card, field(F::Notes), all);
    }
    card.createdDate = card.changedDate = m_day;
    card.createdTime = card.changedTime = m_time;
    // Comes last, when the fields the keys are built from have their final values.
    buildKeys(card);
    return card;
}

QString storedPreview(const QString& value, int target, const QString& heading)
{
    if (target == sheet::kToNotes)
        return value.trimmed().isEmpty() ? QString() : noteLine(heading, value);
    const FieldDef& def = field(target);
    if (def.kind == FieldKind::Decimal) {
        const auto cents = sheet::readAmount(value);
        return cents ? formatMoney(*cents) : CsvText::tr("(not readable)");
    }
    QString text = sheet::unguardedCell(value);
    if (isDateField(target)) {
        const auto stored = sheet::readDate(text);
        // card() stores such a text unchanged; the remark is only for display.
        if (!stored)
            return CsvText::tr("%1 (not a date)").arg(fitToWidth(text, def.width));
        // `stored` is in the field's own form, which may be a day number, so it is turned back
        // into a date for display.
        text = dateTextToDisplay(*stored);
    }
    return fitToWidth(text, def.width);
}

bool addSheetCards(CatalogueFile& file, SheetReader& sheet, const SheetCards& cards, SheetSummary& summary)
{
    summary.toNotes = cards.notesHeadings();
    if (!file.begin())
        return false;
    // The error is copied before rollback() so that the first cause is the one reported, whatever
    // the rollback does to the error state. If no error was recorded, AccessDenied stands in, so
    // that a false return comes with a reason.
    const auto fail = [&] {
        const ErrorState error = lastError();
        file.rollback();
        restoreError(error.ok()
                ? ErrorState { Err::AccessDenied, standardErrorText(Err::AccessDenied), 0, {}, {}, {} }
                : error);
        summary.added = 0;
        return false;
    };
    // A catalogue without its header record would take the first card for it.
    const qint64 records = file.recordCount();
    // A count of 0 can mean an empty catalogue or a failed count; the error state tells them
    // apart.
    if (records == 0 && !lastError().ok())
        return fail();
    if (records == 0) {
        file.record = headerRecord(cards.day(), cards.time());
        if (!file.add())
            return fail();
    }
    QStringList values;
    // Kept apart from the summary until the commit succeeds, so that cards rolled back are not
    // reported as added.
    qint64 added = 0;
    for (;;) {
        const SheetReader::Result result = sheet.next(values);
        if (result == SheetReader::Result::End)
            break;
        if (result == SheetReader::Result::Failed)
            return fail();
        CardRecord card = cards.card(values, sheet.row(), summary);
        // card() has already run, so cut and unreadable values of a row left out here are in the
        // summary too.
        if (isBlank(card.cardName)) {
            ++summary.withoutName;
            if (summary.withoutNameRows.size() < size_t(kProblemsListed))
                summary.withoutNameRows.push_back(sheet.row());
            continue;
        }
        file.record = std::move(card);
        if (!file.append())
            return fail();
        ++added;
    }
    // One rebuild serves all the appended cards. It runs before the commit, so a failure here
    // still takes them back out.
    if (added > 0 && !file.rebuildKeys())
        return fail();
    if (!file.commit()) {
        summary.added = 0;
        return false;
    }
    summary.added = added;
    clearError();
    return true;
}

QStringList summaryLines(const SheetSummary& summary, const QString& catalogueName)
{
    // Each sentence is written whole for one and for more, so that a translation
    // words both as its language does.
    const auto places = [](const std::vector<SheetProblem>& list, bool withValue) {
        // Heading and value go in by one arg() call: chained calls would put the value in place of
        // a "%3" that happens to stand in the heading.
        QStringList parts;
        for (const SheetProblem& p : list)
            parts.push_back(withValue ? CsvText::tr("row %1 %2 \"%3\"").arg(p.row).arg(p.heading, p.value)
                                      : CsvText::tr("row %1 %2").arg(p.row).arg(p.heading));
        return parts.join(QStringLiteral(", "));
    };
    // With 7 counted and 5 listed the sentence ends in ", ..."; with 5 and 5 nothing is added.
    const auto more
        = [](qint64 count, size_t listed) { return QLatin1String(count > qint64(listed) ? ", ..." : ""); };
    QStringList lines;
    lines << (summary.added == 1 ? CsvText::tr("%1 card was added to %2.")
                                 : CsvText::tr("%1 cards were added to %2."))
                 .arg(summary.added)
                 .arg(catalogueName);
    // The places and the ellipsis share one arg() call for the same reason: the places contain
    // headings from the sheet.
    if (summary.cut > 0)
        lines << (summary.cut == 1 ? CsvText::tr("%1 value was cut to fit its field: %2%3.")
                                   : CsvText::tr("%1 values were cut to fit their fields: %2%3."))
                     .arg(summary.cut)
                     .arg(places(summary.cutAt, false), more(summary.cut, summary.cutAt.size()));
    if (summary.unreadable > 0)
        lines << (summary.unreadable == 1 ? CsvText::tr("%1 value could not be read: %2%3.")
                                          : CsvText::tr("%1 values could not be read: %2%3."))
                     .arg(summary.unreadable)
                     .arg(places(summary.unreadableAt, true),
                         more(summary.unreadable, summary.unreadableAt.size()));
    if (summary.withoutName > 0) {
        QStringList rows;
        for (qint64 row : summary.withoutNameRows)
            rows.push_back(QString::number(row));
        lines << (summary.withoutName == 1
                ? CsvText::tr("%1 row had no card name and was not added: row %2%3.")
                : CsvText::tr("%1 rows had no card name and were not added: row %2%3."))
                     .arg(summary.withoutName)
                     .arg(rows.join(QStringLiteral(", ")), more(summary.withoutName, rows.size()));
    }
    if (!summary.toNotes.isEmpty())
        lines << CsvText::tr("Kept in the notes: %1.").arg(summary.toNotes.join(QStringLiteral(", ")));
    return lines;
}

} // namespace lark
