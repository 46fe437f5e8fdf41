/*
 * Sums up a catalogue's cards by one field and gives the result either as aligned text or as a
 * spreadsheet CSV file. The command line enters at runSummaryBatchFromCommandLine, which loads the
 * captions and hands over to summaryOfFile. That settles the grouping, reads the cards once,
 * closes the catalogue and only then chooses between summaryText and writeSummarySheetFile. Both
 * outputs work from the same totals and groups, and both take their money headings from captionOf,
 * so they need the label slots to be loaded first.
 */
#include "csv/summarysheet.h"

#include "catalogue/cataloguefile.h"
#include "catalogue/labelslots.h"
#include "catalogue/settings.h"
#include "csv/batch.h"
#include "csv/sheetexport.h"
#include "csv/sheetvalues.h"
#include "runtime/errorstate.h"
#include "runtime/formats.h"
#include "runtime/texts.h"
#include "runtime/wholefile.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

namespace lark {

namespace {

    const QString kSummary = QStringLiteral("summary");
    const QString kBy = QStringLiteral("by");
    const QString kCsv = QStringLiteral("csv");
    // summaryBatchOptions() does not declare this name, though the run reads it: another option
    // list given to the same parser has to, as QCommandLineParser answers false for a name it does
    // not know.
    const QString kReplace = QStringLiteral("replace");

    constexpr int kValueSlot = 8;
    constexpr int kBuyPriceSlot = 14;

    // A caption of blanks alone counts as empty and gives way to the slot's default, so no column
    // or total is left without a name.
    QString captionOf(const LabelSlots& slots, int slot)
    {
        const QString caption = slots.caption(slot).trimmed();
        return caption.isEmpty() ? slots.defaultOf(slot) : caption;
    }

    // A cell as the spreadsheet export writes one: a text (not a number) that a
    // spreadsheet would run as a formula guarded, quoted where RFC 4180 asks.
    void appendCell(QByteArray& line, const QString& text, bool number)
    {
        // Numbers pass unguarded, so that a loss such as -12.50 stays a number in the spreadsheet.
        QString cell = number ? text : sheet::guardedCell(text);
        // The test looks at the guarded text, since that is what gets written. Inner quotes are
        // doubled: Ann "Ace" Lee becomes "Ann ""Ace"" Lee".
        if (sheetNeedsQuotes(cell))
            line += '"' + cell.replace(QLatin1Char('"'), QStringLiteral("\"\"")).toUtf8() + '"';
        else
            line += cell.toUtf8();
    }

    // A line of cells; with `numbers`, all but the first are numbers.
    void appendLine(QByteArray& out, const QStringList& cells, bool numbers)
    {
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0)
                out += ',';
            appendCell(out, cells[i], i > 0 && numbers);
        }
        // RFC 4180 ends a line with CR LF; the last line gets one too.
        out += "\r\n";
    }

    QString shareNumber(qint64 part, qint64 whole)
    {
        // The sign is written apart because whole-number division loses it: -5 tenths gives 0 and
        // 5, and must read -0.5, not 0.5. 123 tenths read 12.3.
        const int tenths = shareInTenthsOfPercent(part, whole);
        return QStringLiteral("%1%2.%3")
            .arg(tenths < 0 ? QStringLiteral("-") : QString())
            .arg(std::abs(tenths) / 10)
            .arg(std::abs(tenths) % 10);
    }

    // "$1,234.50" as the window shows money, and "$0.00" where it would show a
    // zero as blank: a sum of nothing is still a sum.
    QString moneyShown(qint64 cents)
    {
        return cents == 0 ? CsvText::tr("$0.00") : formatMoney(cents);
    }

    // Lines of columns: the first left-aligned, the rest right-aligned.
    QStringList columns(const std::vector<QStringList>& rows)
    {
        // The first pass finds the widest cell of each column, the second pads to it, so all rows
        // have to be known before a line can be made.
        std::vector<qsizetype> widths;
        for (const QStringList& row : rows)
            for (qsizetype i = 0; i < row.size(); ++i) {
                // Rows may differ in length. As i climbs by one from 0, it is at most one past the
                // end here, and a single push_back is enough.
                if (size_t(i) >= widths.size())
                    widths.push_back(0);
                widths[size_t(i)] = std::max(widths[size_t(i)], row[i].size());
            }
        QStringList lines;
        for (const QStringList& row : rows) {
            QString line;
            for (qsizetype i = 0; i < row.size(); ++i) {
                if (i > 0)
                    line += QStringLiteral("  ");
                line += i == 0 ? row[i].leftJustified(widths[0]) : row[i].rightJustified(widths[size_t(i)]);
            }
            // An empty last cell is padded to blanks alone; these are cut from the line's end.
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            lines << line;
        }
        return lines;
    }

} // namespace

QStringList summaryText(const QString& catalogueName, const SummaryTotals& totals,
    const SummaryChoice& choice, const std::vector<SummaryGroup>& groups, const LabelSlots& slots)
{
    const SummaryFigures& all = totals.figures;
    const QString value = captionOf(slots, kValueSlot), paid = captionOf(slots, kBuyPriceSlot);
    QStringList lines;
    lines << CsvText::tr("Collection summary of %1").arg(catalogueName);
    lines << CsvText::tr("Cards: %1").arg(all.cards);
    lines << CsvText::tr("Total %1: %2").arg(value, moneyShown(all.value));
    lines << CsvText::tr("Total %1: %2").arg(paid, moneyShown(all.buyPrice));
    // The captions go in last and in one call, so a percent sign and digit in a caption is not
    // taken for a place still to be filled.
    lines << CsvText::tr("Gain: %1, over the %2 cards with both a %3 and a %4")
                 .arg(moneyShown(all.gain))
                 .arg(all.cardsWithBoth)
                 .arg(value, paid);
    // With 10 cards of which 3 have no value, this reads "over the 7 cards with one (3 with no
    // value)".
    lines << CsvText::tr("Average %1: %2, over the %3 cards with one (%4 with no value)")
                 .arg(value, moneyShown(totals.averageValue))
                 .arg(all.cards - all.cardsWithoutValue)
                 .arg(all.cardsWithoutValue);
    if (totals.mostValuable)
        lines << CsvText::tr("Most valuable: %1, %2")
                     .arg(totals.mostValuable->name, moneyShown(totals.mostValuable->value));
    lines << QString();
    std::vector<QStringList> rows;
    // The headings are a row like the others, so a long caption widens its column.
    rows.push_back(
        { choice.name, CsvText::tr("Cards"), value, paid, CsvText::tr("Gain"), CsvText::tr("Share") });
    for (const SummaryGroup& group : groups)
        rows.push_back({ groupShownName(group), QString::number(group.figures.cards),
            moneyShown(group.figures.value), moneyShown(group.figures.buyPrice),
            moneyShown(group.figures.gain), shareText(group.figures.value, all.value) });
    lines << columns(rows);
    return lines;
}

bool writeSummarySheet(QIODevice& device, const SummaryTotals& totals, const SummaryChoice& choice,
    const std::vector<SummaryGroup>& groups, const LabelSlots& slots)
{
    // The UTF-8 byte order mark lets spreadsheets recognise the encoding of names with accents.
    QByteArray out("\xEF\xBB\xBF");
    // Captions are text the collector can edit, so the heading line is written as text and each
    // cell goes through the guard.
    appendLine(out,
        { choice.name, CsvText::tr("Cards"), captionOf(slots, kValueSlot), captionOf(slots, kBuyPriceSlot),
            CsvText::tr("Gain"), CsvText::tr("Share") },
        false);
    const auto row = [&](const QString& name, const SummaryFigures& figures) {
        appendLine(out,
            { name, QString::number(figures.cards), formatPlainMoney(figures.value),
                formatPlainMoney(figures.buyPrice), formatPlainMoney(figures.gain),
                shareNumber(figures.value, totals.figures.value) },
            true);
    };
    for (const SummaryGroup& group : groups)
        row(groupShownName(group), group.figures);
    row(CsvText::tr("All cards"), totals.figures);
    // A short write counts as a failure, as does the -1 that QIODevice returns on an error.
    return device.write(out) == out.size();
}

bool writeSummarySheetFile(const QString& path, const SummaryTotals& totals, const SummaryChoice& choice,
    const std::vector<SummaryGroup>& groups, const LabelSlots& slots, const Replacing& replacing)
{
    WholeFile out(path, CsvText::tr("the CSV file"), replacing);
    // The order matters: commit() is reached only after a full write, so a sheet cut short is not
    // put in place.
    return out.open(QIODevice::WriteOnly) && writeSummarySheet(out, totals, choice, groups, slots)
        && out.commit();
}

int summaryOfFile(const QString& cataloguePath, const QString& by, const QString& csvPath, bool replace,
    const LabelSlots& slots, QTextStream& out, QTextStream& errors)
{
    const std::vector<SummaryChoice> choices = summaryChoices(slots);
    // Without a caption the first choice is taken, so the list must not be empty. A wrong caption
    // is refused before the catalogue is opened.
    const std::optional<SummaryGrouping> grouping
        = by.isEmpty() ? std::optional(choices.front().grouping) : summaryGroupingNamed(slots, by);
    if (!grouping) {
        errors << CsvText::tr("Error: \"%1\" names no field the summary groups by; these do:").arg(by)
               << '\n';
        for (const SummaryChoice& choice : choices)
            errors << "  " << choice.name << '\n';
        errors.flush();
        return kBatchUsage;
    }
    // The choice is looked up again from the grouping, so the heading shows the choice's full name
    // even when a shorter caption was typed.
    SummaryChoice choice;
    for (const SummaryChoice& candidate : choices)
        if (candidate.grouping == *grouping)
            choice = candidate;

    CatalogueFile file(QFileInfo(cataloguePath).absoluteFilePath());
    // QFileInfo::exists only answers yes or no, so the error has to be set here before it is
    // reported.
    if (!QFileInfo::exists(file.name)) {
        setError(Err::FileNotFound);
        return failNamingFile(errors, file.name);
    }
    if (!file.open(OpenMode::ReadOnly))
        return failNamingFile(errors, file.name);
    // One read of the cards for the groups, the most valuable card beside it;
    // the totals are what the groups add up to.
    std::optional<SummaryFound> found = SummaryWork(file, { { *grouping }, 1, 0 }).result();
    if (!found)
        return failNamingFile(errors, file.name);
    file.close();
    // One grouping was asked for, so the first entry holds its groups. They are moved out, while
    // the most valuable card is still read from found below.
    const std::optional<std::vector<SummaryGroup>> groups = std::move(found->groups.front());
    const std::vector<ValuableCard>& most = found->mostValuable;
    const std::optional<SummaryTotals> totals
        = summaryTotalsOf(*groups, most.empty() ? std::nullopt : std::optional(most.front()));

    if (csvPath.isEmpty()) {
        for (const QString& line :
            summaryText(QFileInfo(file.name).fileName(), *totals, choice, *groups, slots))
            out << line << '\n';
        out.flush();
        return 0;
    }
    const QString target = QFileInfo(csvPath).absoluteFilePath();
    // Both paths are absolute by now, so they can be compared however they were typed. Zero means
    // go on; another value is the exit status.
    if (const int refused = refuseTarget(
            errors, target, file.name, replace, CsvText::tr("it is the catalogue being summed up")))
        return refused;
    if (!writeSummarySheetFile(
            target, *totals, choice, *groups, slots, replace ? Replacing::anything() : Replacing::nothing()))
        return failNamingFile(errors, target);
    return 0;
}

QList<QCommandLineOption> summaryBatchOptions()
{
    return {
        QCommandLineOption(kSummary,
            CsvText::tr("Print how many cards CATALOGUE holds and what they are worth, in all and grouped "
                        "(see --by and --csv)."),
            CsvText::tr("CATALOGUE")),
        QCommandLineOption(kBy,
            CsvText::tr("The caption of the field --summary groups the cards by (\"Team\", \"Buy Date "
                        "(month)\"); Category when not given."),
            CsvText::tr("CAPTION")),
        QCommandLineOption(kCsv, CsvText::tr("The spreadsheet CSV file --summary writes its groups to."),
            CsvText::tr("FILE.csv")),
    };
}

bool isSummaryBatch(const QCommandLineParser& parser)
{
    // runBatch asks this after the report form but before the sheet and CSV conversions, so
    // --summary wins over those two.
    return parser.isSet(kSummary);
}

int runSummaryBatchFromCommandLine(const QCommandLineParser& parser, const QString& settingsPath)
{
    QTextStream out(stdout);
    QTextStream errors(stderr);
    LabelSlots slots;
    // The captions must be loaded before the run, because --by is matched against them. Options
    // not given arrive as empty strings, which mean the first choice and printed text.
    loadLabelSlots(slots, SettingsFile(settingsPath));
    return summaryOfFile(parser.value(kSummary), parser.value(kBy), parser.value(kCsv),
        parser.isSet(kReplace), slots, out, errors);
}

} // namespace lark
