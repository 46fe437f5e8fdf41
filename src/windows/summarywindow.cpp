/*
 * Prepares what the summary window shows, prints, copies and saves, without drawing anything
 * itself. A SummaryRequest built from the chosen grouping goes to a SummaryWork on the catalogue
 * file, either directly or behind a progress window, and takeOpening() or takeGroups() moves what
 * was found into SummaryContents. The remaining functions turn those groups and totals into texts,
 * bars, growth points and printed pages without reading the catalogue again. The groups, totals
 * and cards in the contents are replaced only after a reading has succeeded.
 */
#include "windows/summarywindow.h"

#include "catalogue/cataloguefile.h"
#include "catalogue/errorcheck.h"
#include "catalogue/labelslots.h"
#include "csv/summarysheet.h"
#include "runtime/errorstate.h"
#include "runtime/filelock.h"
#include "runtime/formats.h"
#include "runtime/texts.h"
#include "runtime/wholefile.h"

#include <algorithm>

namespace lark {

namespace {
    constexpr int kValueSlot = 8;
    constexpr int kBuyPriceSlot = 14;

    // A caption that is empty or only spaces falls back to the slot's default, so a heading or
    // totals line is not left without its name.
    QString captionOf(const LabelSlots& slots, int slot)
    {
        const QString caption = slots.caption(slot).trimmed();
        return caption.isEmpty() ? slots.defaultOf(slot) : caption;
    }

    // Gives the first choice that groups by month, or nothing when no choice does.
    // openingRequest() and takeOpening() both ask here, so they agree on whether months were
    // wanted.
    std::optional<SummaryGrouping> buyMonths(const std::vector<SummaryChoice>& choices)
    {
        for (const SummaryChoice& choice : choices)
            if (choice.grouping.part == SummaryGrouping::Part::Month)
                return choice.grouping;
        return std::nullopt;
    }

    // Relies on the list being sorted with the most valuable card first. An empty list gives
    // nothing, which the totals show as "none has a value".
    std::optional<ValuableCard> mostValuableOf(const std::vector<ValuableCard>& top)
    {
        return top.empty() ? std::nullopt : std::optional(top.front());
    }

    // Gives the number a column sorts by. Share needs no division: with the same whole for every
    // group, the order by value is the order by share. Name has no figure and gives 0, so callers
    // handle it themselves.
    qint64 figureOf(const SummaryFigures& figures, SummaryColumn column)
    {
        switch (column) {
        case SummaryColumn::Cards:
            return figures.cards;
        case SummaryColumn::Value:
        case SummaryColumn::Share: // a share is the value over one whole
            return figures.value;
        case SummaryColumn::BuyPrice:
            return figures.buyPrice;
        case SummaryColumn::Gain:
            return figures.gain;
        case SummaryColumn::Name:
            break;
        }
        return 0;
    }

    // A cell pasted into a spreadsheet stays one cell.
    QString pastedCell(QString text)
    {
        for (QChar& c : text)
            if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                c = QLatin1Char(' ');
        return text;
    }

    // QT_TRANSLATE_NOOP only marks these for the translation tools; the lookup happens where they
    // are used, through WindowsText::tr().
    const char* const kCantShow = QT_TRANSLATE_NOOP("Windows", "Can't Show the Summary");
    const char* const kCantSave = QT_TRANSLATE_NOOP("Windows", "Can't Save the Summary");
} // namespace

namespace {
    // What the window opens on: the groups of the choice shown, the buy months
    // (unless they are those groups) and the most valuable cards.
    SummaryRequest openingRequest(SummaryContents& contents)
    {
        // The choices must not be empty, which the callers check: with none, the upper bound would
        // be -1, below the lower one, and std::clamp() does not allow that. With five choices, a
        // choice of 7 becomes 4.
        contents.choice = std::clamp(contents.choice, 0, int(contents.choices.size()) - 1);
        SummaryRequest request;
        const SummaryGrouping& shown = contents.choices[size_t(contents.choice)].grouping;
        request.groupings.push_back(shown);
        // The shown groups go first and the months second, and takeOpening() relies on those
        // places. When the window opens on the months themselves they are not asked for twice.
        if (const auto months = buyMonths(contents.choices); months && *months != shown)
            request.groupings.push_back(*months);
        request.mostValuable = kTopCardCount;
        return request;
    }

    void takeOpening(SummaryContents& contents, SummaryFound& found)
    {
        contents.groups = std::move(found.groups[0]);
        // A second list is there only when the months were asked for apart. With a single list,
        // either the shown groups are the months and are copied, which is why contents.groups is
        // filled first, or there is no month choice and the list is left empty.
        contents.months = found.groups.size() > 1 ? std::move(found.groups[1])
            : buyMonths(contents.choices)         ? contents.groups
                                                  : std::vector<SummaryGroup> {};
        contents.topCards = std::move(found.mostValuable);
        contents.totals = summaryTotalsOf(contents.groups, mostValuableOf(contents.topCards));
    }

    // The months and the most valuable cards stay as they are, since neither depends on the
    // grouping shown. The totals are summed again from the new groups, with the top card kept from
    // the opening.
    void takeGroups(SummaryContents& contents, int choice, SummaryFound& found)
    {
        contents.choice = choice;
        contents.groups = std::move(found.groups[0]);
        contents.totals = summaryTotalsOf(contents.groups, mostValuableOf(contents.topCards));
    }

    // Asks for the groups alone, with neither months nor valuable cards. The choice must already
    // be checked against the list, as it is used as an index here.
    SummaryRequest groupingRequest(const SummaryContents& contents, int choice)
    {
        SummaryRequest request;
        request.groupings.push_back(contents.choices[size_t(choice)].grouping);
        return request;
    }
} // namespace

// Reads without a progress window. False means there was nothing to group by or the reading gave
// no result.
bool readSummary(CatalogueFile& file, SummaryContents& contents)
{
    if (contents.choices.empty())
        return false;
    SummaryWork work(file, openingRequest(contents));
    std::optional<SummaryFound> found = work.result();
    if (!found)
        return false;
    takeOpening(contents, *found);
    return true;
}

// A choice outside the list or a failed reading gives false and leaves the contents, the current
// choice included, as they were, so the window can go on showing the old groups.
bool regroupSummary(CatalogueFile& file, SummaryContents& contents, int choice)
{
    if (choice < 0 || size_t(choice) >= contents.choices.size())
        return false;
    SummaryWork work(file, groupingRequest(contents, choice));
    std::optional<SummaryFound> found = work.result();
    if (!found)
        return false;
    takeGroups(contents, choice, *found);
    return true;
}

QString SummaryProgress::cancelText()
{
    return WindowsText::tr("Cancel");
}

// Starts the reading and shows the progress window only if it has not ended already. `found` is
// written only when the answer is Done.
SummaryReading readShowingProgress(Runtime& runtime, const QString& text, CatalogueFile& file,
    const SummaryRequest& request, SummaryFound& found)
{
    SummaryWork work(file, request);
    bool stopped = false;
    if (!work.ended()) {
        SummaryProgress progress;
        progress.text = text;
        // These calls hold references to `work` and `stopped`, so both are declared outside this
        // block and outlive the progress model.
        progress.ended = [&work] { return work.ended(); };
        progress.whenEnded = [&work](std::function<void()> call) { work.whenEnded(std::move(call)); };
        progress.stop = [&work, &stopped] {
            // Set so that a stop by the collector can be told from a failure afterwards.
            stopped = true;
            work.stop();
        };
        runtime.runWindow(progress);
        // A window that did not wait (none, in a batch) leaves the reading to end.
        work.whenEnded(nullptr);
    }
    std::optional<SummaryFound> result = work.result();
    // Looked at before the result, so a reading that still managed to finish after Cancel counts
    // as cancelled and its groups are dropped.
    if (stopped) {
        clearError(); // the stop was the collector's, not the file's
        return SummaryReading::Cancelled;
    }
    if (!result)
        return SummaryReading::Failed;
    found = std::move(*result);
    return SummaryReading::Done;
}

SummaryReading readSummaryShowingProgress(Runtime& runtime, CatalogueFile& file, SummaryContents& contents)
{
    if (contents.choices.empty())
        return SummaryReading::Failed;
    SummaryFound found;
    const SummaryReading read = readShowingProgress(
        runtime, WindowsText::tr("Reading the collection summary..."), file, openingRequest(contents), found);
    if (read == SummaryReading::Done)
        takeOpening(contents, found);
    return read;
}

// The same change as regroupSummary(), with the progress shown. On Failed or Cancelled the
// contents keep their former choice and groups.
SummaryReading regroupShowingProgress(
    Runtime& runtime, CatalogueFile& file, SummaryContents& contents, int choice)
{
    if (choice < 0 || size_t(choice) >= contents.choices.size())
        return SummaryReading::Failed;
    SummaryFound found;
    const SummaryReading read = readShowingProgress(runtime,
        WindowsText::tr("Grouping the cards by %1...").arg(contents.choices[size_t(choice)].name), file,
        groupingRequest(contents, choice), found);
    if (read == SummaryReading::Done)
        takeGroups(contents, choice, found);
    return read;
}

// Returns the card the window was closed with, or 0 when the reading was cancelled or failed or
// the window was not completed. The window holds plain pointers to the file and the slots, which
// stay valid because it lives only during this call.
qint32 summaryWindow(Runtime& runtime, CatalogueFile& file, const LabelSlots& slots)
{
    SummaryWindow window;
    window.file = &file;
    window.slots = &slots;
    window.contents.choices = summaryChoices(slots);
    const SummaryReading read = readSummaryShowingProgress(runtime, file, window.contents);
    if (read != SummaryReading::Done) {
        // Only a failure is passed to checkError(): after a cancel the error state has been
        // cleared and there is nothing to tell.
        if (read == SummaryReading::Failed)
            checkError(WindowsText::tr(kCantShow));
        return 0;
    }
    if (runtime.runWindow(window) != WindowResult::Completed)
        return 0;
    return window.cardToShow;
}

QString summaryTitle()
{
    return WindowsText::tr("Collection Summary");
}

QString summaryMoney(qint64 cents)
{
    return cents == 0 ? WindowsText::tr("$0.00") : formatMoney(cents);
}

// The order of the lines counts, as SummaryDialog::totalValue() finds a value by its place here.
// The average is told over the cards that have a value: of 100 cards with 20 lacking one, it says
// 80.
std::vector<SummaryLine> summaryTotalLines(const SummaryTotals& totals, const LabelSlots& slots)
{
    const SummaryFigures& all = totals.figures;
    const QString value = captionOf(slots, kValueSlot), paid = captionOf(slots, kBuyPriceSlot);
    // The captions go in last and together, in one arg() call, because they are the collector's
    // own words: a caption holding "%2" would otherwise be taken for a place to fill.
    std::vector<SummaryLine> lines {
        { WindowsText::tr("Cards:"), QString::number(all.cards) },
        { WindowsText::tr("Total %1:").arg(value), summaryMoney(all.value) },
        { WindowsText::tr("Total %1:").arg(paid), summaryMoney(all.buyPrice) },
        { WindowsText::tr("Gain:"),
            WindowsText::tr("%1 over the %2 cards with both a %3 and a %4")
                .arg(summaryMoney(all.gain))
                .arg(all.cardsWithBoth)
                .arg(value, paid) },
        { WindowsText::tr("Average %1:").arg(value),
            WindowsText::tr("%1 over the %2 cards with one")
                .arg(summaryMoney(totals.averageValue))
                .arg(all.cards - all.cardsWithoutValue) },
        { WindowsText::tr("No value:"), WindowsText::tr("%1 cards").arg(all.cardsWithoutValue) },
    };
    lines.push_back({ WindowsText::tr("Most valuable card:"),
        totals.mostValuable ? WindowsText::tr("%1, %2").arg(
            totals.mostValuable->name, summaryMoney(totals.mostValuable->value))
                            : WindowsText::tr("none has a value") });
    return lines;
}

// The order must match the numbers of SummaryColumn, since the table text and the printout turn a
// column's place into that type by a cast.
QStringList summaryHeadings(const SummaryChoice& choice, const LabelSlots& slots)
{
    return { choice.name, WindowsText::tr("Cards"), captionOf(slots, kValueSlot),
        captionOf(slots, kBuyPriceSlot), WindowsText::tr("Gain"), WindowsText::tr("Share") };
}

QString summaryCell(const SummaryGroup& group, SummaryColumn column, qint64 wholeValue)
{
    switch (column) {
    case SummaryColumn::Name:
        return groupShownName(group);
    case SummaryColumn::Cards:
        return QString::number(group.figures.cards);
    case SummaryColumn::Share:
        return shareText(group.figures.value, wholeValue);
    case SummaryColumn::Value:
    case SummaryColumn::BuyPrice:
    case SummaryColumn::Gain:
        return summaryMoney(figureOf(group.figures, column));
    }
    return {};
}

// Equal figures are put in order of name, from first to last whichever way the column is sorted:
// groups "A" and "B" both worth 500 cents stay A, B in a descending sort too. Share sorts like
// Value, through figureOf().
void sortSummaryGroups(std::vector<SummaryGroup>& groups, SummaryColumn column, bool ascending)
{
    std::stable_sort(groups.begin(), groups.end(), [&](const SummaryGroup& a, const SummaryGroup& b) {
        if (column != SummaryColumn::Name) {
            const qint64 x = figureOf(a.figures, column), y = figureOf(b.figures, column);
            if (x != y)
                return ascending ? x < y : x > y;
            return a.name < b.name;
        }
        return ascending ? a.name < b.name : b.name < a.name;
    });
}

// Builds one line of headings and one for each group, in the order given, so the text follows the
// table's sort. Every line ends in a line break, the last one too.
QString summaryTableText(
    const QStringList& headings, const std::vector<SummaryGroup>& groups, qint64 wholeValue)
{
    QStringList lines;
    QStringList cells;
    for (const QString& heading : headings)
        cells << pastedCell(heading);
    lines << cells.join(QLatin1Char('\t'));
    for (const SummaryGroup& group : groups) {
        cells.clear();
        for (int column = 0; column < kSummaryColumns; ++column)
            cells << pastedCell(summaryCell(group, SummaryColumn(column), wholeValue));
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString topCardText(int rank, const ValuableCard& card)
{
    const QString name = card.brand.trimmed().isEmpty()
        ? card.name
        : WindowsText::tr("%1 (%2)").arg(card.name, card.brand.trimmed());
    // The rank is filled in first, then the name and the value in one call, so a percent sign with
    // a digit in a card's name is left as it is.
    return WindowsText::tr("%1. %2  %3").arg(rank).arg(name, summaryMoney(card.value));
}

QString otherBarName()
{
    return WindowsText::tr("Other");
}

// Gives at most `most` bars, the largest first, with the smaller groups added up into one "Other"
// bar at the end. With 15 groups and a limit of 12, the 11 largest keep their bars and the
// remaining 4 are summed. "Other" stays last even when its sum is the largest.
std::vector<SummaryBar> summaryBars(const std::vector<SummaryGroup>& groups, bool byValue, int most)
{
    std::vector<SummaryBar> bars;
    bars.reserve(groups.size());
    for (const SummaryGroup& group : groups)
        bars.push_back({ groupShownName(group), byValue ? group.figures.value : group.figures.cards });
    std::stable_sort(bars.begin(), bars.end(), [](const SummaryBar& a, const SummaryBar& b) {
        if (a.amount != b.amount)
            return a.amount > b.amount;
        return a.name < b.name;
    });
    // At least two bars, one group and "Other". A limit of 0 would make `most - 1` negative, and
    // as a size_t it would become a huge index.
    most = std::max(most, 2);
    if (int(bars.size()) > most) {
        SummaryBar other { otherBarName(), 0 };
        for (size_t i = size_t(most - 1); i < bars.size(); ++i)
            other.amount += bars[i].amount;
        bars.resize(size_t(most - 1));
        bars.push_back(other);
    }
    return bars;
}

// Adds the months up into running sums, one point for each month that has a group: buy prices of
// 500 and then 300 cents give points of 500 and 800. Cards without a buy date, whose group has an
// empty name, are left out, so the last point can be below the collection's totals.
std::vector<GrowthPoint> summaryGrowth(const std::vector<SummaryGroup>& months)
{
    std::vector<const SummaryGroup*> dated;
    for (const SummaryGroup& month : months)
        if (!month.name.isEmpty())
            dated.push_back(&month);
    // Sorted by name as text, so the sums depend on month names whose text order is the order of
    // time. The sort is over pointers, which leaves the caller's list as it was.
    std::stable_sort(dated.begin(), dated.end(),
        [](const SummaryGroup* a, const SummaryGroup* b) { return a->name < b->name; });
    std::vector<GrowthPoint> growth;
    GrowthPoint sum;
    for (const SummaryGroup* month : dated) {
        sum.month = month->name;
        sum.buyPrice += month->figures.buyPrice;
        sum.value += month->figures.value;
        growth.push_back(sum);
    }
    return growth;
}

QString barChartDescription(const std::vector<SummaryBar>& bars, const QString& choiceName, bool byValue)
{
    if (bars.empty())
        return WindowsText::tr("A bar chart by %1: no cards.").arg(choiceName);
    QStringList parts;
    // Every bar is spelled out, so the text carries the same figures as the picture. An empty bar
    // name is written as "(none)" so that its amount does not stand alone.
    for (const SummaryBar& bar : bars)
        parts << WindowsText::tr("%1 %2").arg(bar.name.isEmpty() ? WindowsText::tr("(none)") : bar.name,
            byValue ? summaryMoney(bar.amount) : WindowsText::tr("%n cards", nullptr, int(bar.amount)));
    return (byValue ? WindowsText::tr("A bar chart of the value by %1, the largest first: %2.")
                    : WindowsText::tr("A bar chart of the cards by %1, the most first: %2."))
        .arg(choiceName, parts.join(QStringLiteral("; ")));
}

QString growthChartDescription(const std::vector<GrowthPoint>& growth)
{
    if (growth.empty())
        return WindowsText::tr("A line chart of how the collection grew: no card has a buy date.");
    const GrowthPoint& last = growth.back();
    return WindowsText::tr("A line chart of how the collection grew, month by month from %1 to %2: by then "
                           "the cards bought had cost %3 and are worth %4.")
        .arg(growth.front().month, last.month, summaryMoney(last.buyPrice), summaryMoney(last.value));
}

// The largest box of the picture's proportions that fits, centred: 800 by 400 in a 1000 by 1000
// box at the origin becomes 1000 by 500 at (0, 250). Smaller pictures are enlarged too. An empty
// size or box gives a null rectangle.
QRect fittedChartBox(const QSize& size, const QRect& box)
{
    if (size.isEmpty() || box.isEmpty())
        return {};
    const QSize fitted = size.scaled(box.size(), Qt::KeepAspectRatio);
    return QRect(box.x() + (box.width() - fitted.width()) / 2, box.y() + (box.height() - fitted.height()) / 2,
        fitted.width(), fitted.height());
}

// Lays everything out from the top down with one running `y`, which the helpers below share by
// reference. A page must exist before any of them is used, as they add to the last one.
report::Pages summaryPages(const SummaryPrintout& printout)
{
    using namespace report;
    constexpr int left = kSummaryMargin, width = kSummaryPrintWidth, row = kSummaryRowHeight;
    constexpr int bottom = kPageHeight - kSummaryMargin - 300; // above the page number
    // The table's columns: the name takes what the figures leave.
    constexpr int figureWidth = 1000, shareWidth = 700;
    const int columnWidths[kSummaryColumns] = { width - 4 * figureWidth - shareWidth, figureWidth,
        figureWidth, figureWidth, figureWidth, shareWidth };
    FontSpec body;
    body.pointSize = 9;
    FontSpec bold = body;
    bold.bold = true;
    FontSpec title;
    title.pointSize = 16;
    title.bold = true;

    Pages pages;
    int y = 0;
    const auto newPage = [&] {
        pages.emplace_back();
        y = kSummaryMargin;
    };
    // Draws at the current `y` without moving it, so several texts can share a row; the caller
    // steps down afterwards.
    const auto text = [&](int x, int w, const QString& s, const FontSpec& font, Align align = Align::Left) {
        pages.back().items.push_back(TextItem { QRect(x, y, w, row), s, font, align, false });
    };
    const auto tableRow = [&](const QStringList& cells, const FontSpec& font) {
        int x = left;
        for (int c = 0; c < kSummaryColumns && c < cells.size(); ++c) {
            // A little room between the columns, the figures set to the right.
            text(x + 40, columnWidths[c] - 80, cells[c], font, c == 0 ? Align::Left : Align::Right);
            x += columnWidths[c];
        }
        y += row;
    };
    const auto headings = [&] {
        tableRow(printout.headings, bold);
        pages.back().items.push_back(LineItem { QPoint(left, y), QPoint(left + width, y), 10 });
        y += 40;
    };

    newPage();
    pages.back().items.push_back(
        TextItem { QRect(left, y, width, 400), summaryTitle(), title, Align::Left, false });
    y += 450;
    text(left, width, WindowsText::tr("Grouped by %1").arg(printout.grouping), body);
    y += row * 3 / 2;
    for (const SummaryLine& line : printout.totals) {
        text(left, 2200, line.label, bold);
        text(left + 2200, width - 2200, line.value, body);
        y += row;
    }
    y += row;
    headings();
    for (const SummaryGroup& group : printout.groups) {
        // Breaks before a row that would pass the bottom; one that ends exactly on it still fits.
        // The headings are repeated, so each page of the table can be read alone.
        if (y + row > bottom) {
            newPage();
            headings();
        }
        QStringList cells;
        for (int c = 0; c < kSummaryColumns; ++c)
            cells << summaryCell(group, SummaryColumn(c), printout.wholeValue);
        tableRow(cells, body);
    }

    // The charts on a page of their own, one above the other.
    if (!printout.barChart.isNull() || !printout.growthChart.isNull()) {
        newPage();
        for (const QImage* chart : { &printout.barChart, &printout.growthChart }) {
            // A missing chart takes no room, so the other one moves up to the top of the page.
            if (chart->isNull())
                continue;
            const QRect box(left, y, width, kSummaryChartHeight);
            pages.back().items.push_back(PictureItem { fittedChartBox(chart->size(), box), *chart });
            y += kSummaryChartHeight + 250;
        }
    }

    // The page numbers are added last because "of %2" needs the final count, known only once the
    // table and the charts are laid out.
    const int count = int(pages.size());
    for (int i = 0; i < count; ++i)
        pages[size_t(i)].items.push_back(
            TextItem { QRect(left, kPageHeight - kSummaryMargin - row, width, row),
                WindowsText::tr("Page %1 of %2").arg(i + 1).arg(count), body, Align::Center, false });
    return pages;
}

// Returns the path written, or an empty string when the collector cancelled or the file was not
// saved; in the second case checkError() has already been called.
QString saveSummarySheet(
    Runtime& runtime, const SummaryContents& contents, const LabelSlots& slots, const QString& start)
{
    const auto chosen = runtime.saveFileDialog(
        WindowsText::tr("Save the Summary as a Spreadsheet"), WindowsText::tr("CSV|*.csv|ALL|*.*"), start);
    if (!chosen)
        return {};
    if (FileLock::heldHere(*chosen)) {
        // A catalogue open here is never written over.
        setError(Err::AccessDenied);
        checkError(WindowsText::tr(kCantSave));
        return {};
    }
    // The test for no choices must come first, as it keeps the index into the list from being used
    // on an empty one. The groups are written in the order the contents hold them.
    if (contents.choices.empty()
        || !writeSummarySheetFile(*chosen, contents.totals, contents.choices[size_t(contents.choice)],
            contents.groups, slots, Replacing::anything())) {
        checkError(WindowsText::tr(kCantSave));
        return {};
    }
    return *chosen;
}

} // namespace lark
