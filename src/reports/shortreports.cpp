/*
 * Keeps a table of short reports, each a procedure name with a sort key, a member field and up to
 * four columns, and turns a row into something the shared report run can execute. An entry point
 * passes its procedure name to run(), which looks the row up, builds a definition from it and
 * stays in runReport() until the run ends. The definition carries the filter and a callback that
 * builds the page layout later, so the row and the label slots must stay alive through the run.
 * The value report alone adds running totals and a closing band.
 */
#include "reports/shortreports.h"

#include "catalogue/labelslots.h"
#include "runtime/formats.h"
#include "runtime/texts.h"

#include <limits>
#include <memory>

namespace lark::report {

namespace {
    ShortColumn textColumn(int field, int maxChars, int slot)
    {
        return { field, maxChars, Format::Text, slot };
    }
    ShortColumn dateColumn(int field, int slot)
    {
        // Dates and amounts carry 0 in place of a character limit, since the renderer never cuts
        // them.
        return { field, 0, Format::Date, slot };
    }
    ShortColumn moneyColumn(int field, int slot)
    {
        return { field, 0, Format::Money, slot };
    }
    // Gives a column its own x and width instead of its side's defaults. JUSTARTISTREPORT uses it
    // to narrow the first column: 52 + 2688 = 2740, exactly where the card name starts.
    ShortColumn placed(ShortColumn column, int x, int width)
    {
        column.x = x;
        column.width = width;
        return column;
    }

    ShortReport member(const char* procedure, int headingSlot, Key key, int memberField, ShortColumn l1Left,
        ShortColumn l1Right, ShortColumn l2Left = {}, ShortColumn l2Right = {})
    {
        return { procedure, headingSlot, key, memberField, l1Left, l1Right, l2Left, l2Right };
    }

    // Positions, in thousandths of an inch.
    constexpr QRect kArea(1000, 2000, 6000, 8000);
    constexpr QPoint kHeaderAt(1000, 600);
    constexpr int kHeaderTwoLines = 1406;
    constexpr int kHeaderOneLine = 1063;
    // The band depths follow from the line positions and must change with them: the second line
    // ends at 281 + 177 = 458, within 469, and a single line at 52 + 177 = 229, within 240.
    constexpr int kBandTwoLines = 469;
    constexpr int kBandOneLine = 240;
    constexpr int kLeftX = 52;
    constexpr int kRightX = 3344;
    constexpr int kBandRight = 5989; // where the rule and the caption box end
    constexpr int kLine1 = 52;
    constexpr int kLine2 = 281;
    constexpr int kLineDepth = 177;
    constexpr int kMoneyWidth = 1000; // 14 characters of 9 point digits
    const QColor kMaroon(128, 0, 0);
    const QColor kPaleYellow(255, 255, 128);

    int columnX(const ShortColumn& c, bool right)
    {
        // A negative x means the column has no place of its own; 0 is a real position.
        return c.x >= 0 ? c.x : right ? kRightX : kLeftX;
    }
    int columnWidth(const ShortColumn& c, bool right)
    {
        if (c.width >= 0)
            return c.width;
        // Amounts are right-aligned in their box, so a left one ends at 52 + 1000 = 1052 instead
        // of 3323, the far end of the left half.
        if (c.format == Format::Money)
            return kMoneyWidth;
        // The left half stops 21 short of the right one, 3344 - 21 - 52 = 3271 wide; the right
        // half runs to the band's edge, 5989 - 3344 = 2645.
        return right ? kBandRight - kRightX : kRightX - 21 - kLeftX;
    }

    void addField(Band& band, const ShortColumn& c, bool right, int y, bool bold)
    {
        // Field 0 marks an unused column, so a layout can offer all four columns and a one-line
        // report adds nothing for its second line.
        if (c.field == 0)
            return;
        const QRect box(columnX(c, right), y, columnWidth(c, right), kLineDepth);
        const Align align = c.format == Format::Money ? Align::Right : Align::Left;
        band.items.push_back(field(box, c.field, arial(9, bold), c.maxChars, align, c.format));
    }

    void addCaption(Band& header, const ShortColumn& c, bool right, int y, const LabelSlots& slots)
    {
        if (c.field == 0 || c.captionSlot == 0)
            return;
        // Shares its x with the column's field, so the caption stands above the data; the floor of
        // 1000 gives a caption room even over a narrower column.
        const QRect box(columnX(c, right), y, std::max(columnWidth(c, right), 1000), kLineDepth);
        header.items.push_back(text(box, slots.caption(c.captionSlot), arial(9, true)));
    }

    // Picks the entries that belong in a report: not deleted, and with something in the member
    // field. A text must not be blank and an amount must not be 0, so a negative amount still
    // takes part. A field whose member is neither a qint64 nor a QString makes std::get throw
    // while the filter is being built. The lambdas copy the member pointer and so do not depend on
    // `def`.
    CatalogueFile::Filter memberFilter(int number)
    {
        const FieldDef& def = lark::field(number);
        if (const auto* amount = std::get_if<qint64 CardRecord::*>(&def.member)) {
            const auto member = *amount;
            return [member](const CardRecord& r) { return r.deleted == 0 && r.*member != 0; };
        }
        const auto member = std::get<QString CardRecord::*>(def.member);
        return [member](const CardRecord& r) { return r.deleted == 0 && !isBlank(r.*member); };
    }

    // A total past what an amount holds stays at its largest (or, below, its
    // smallest) rather than wrapping round to a wrong figure.
    qint64 addAmounts(qint64 total, qint64 amount)
    {
        qint64 sum = 0;
        // The sum can overflow only when both numbers have the same sign, so the sign of `amount`
        // tells which end was passed: the largest total plus 1 stays the largest. The builtin
        // reports this without the undefined behaviour of a plain signed addition.
        if (__builtin_add_overflow(total, amount, &sum))
            return amount > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        return sum;
    }

    void run(const char* procedure, CatalogueFile& file, const LabelSlots& slots)
    {
        // A name that is not in the table runs nothing and reports nothing. The temporary
        // definition lives until runReport() returns, which is as long as the run refers to it.
        if (const ShortReport* m = findShortReport(QString::fromLatin1(procedure)))
            runReport(shortReportDefinition(*m, slots), file);
    }
} // namespace

// The table is built once, on the first call, and never changes afterwards, so pointers to its
// rows stay valid while reports run.
const std::vector<ShortReport>& shortReports()
{
    static const std::vector<ShortReport> members = [] {
        // The procedure name is a lookup key and need not match the field it lists:
        // JUSTMEDIAREPORT sorts by Series and JUSTLABELREPORT by Team. In each row the sort key
        // and the member field name the same field, so the entries left out are those with nothing
        // to sort by.
        std::vector<ShortReport> list {
            member("JUSTTITLEREPORT", 1, Key::CardName, F::CardName, textColumn(F::CardName, 45, 1),
                textColumn(F::Brand, 35, 3)),
            member("JUSTARTISTREPORT", 3, Key::Brand, F::Brand,
                placed(textColumn(F::Brand, 35, 3), kLeftX, 2688),
                placed(textColumn(F::CardName, 45, 1), 2740, kBandRight - 2740)),
            member("JUSTCATEGORYREPORT", 2, Key::Category, F::Category, textColumn(F::Category, 30, 2), {},
                textColumn(F::CardName, 45, 1), textColumn(F::Brand, 35, 3)),
            member("JUSTRATINGREPORT", 7, Key::CardNumber, F::CardNumber, textColumn(F::CardNumber, 50, 7),
                textColumn(F::Category, 80, 2), textColumn(F::CardName, 45, 1),
                textColumn(F::Acquired, 50, 11)),
            member("JUSTLOCATIONREPORT", 4, Key::Location, F::Location, textColumn(F::Location, 80, 4),
                textColumn(F::Category, 80, 2), textColumn(F::CardName, 45, 1), textColumn(F::Brand, 35, 3)),
            member("JUSTDATEREPORT", 10, Key::CardDate, F::CardDate, dateColumn(F::CardDate, 10),
                textColumn(F::Category, 80, 2), textColumn(F::CardName, 45, 1), textColumn(F::Brand, 35, 3)),
            member("JUSTMEDIAREPORT", 5, Key::Series, F::Series, textColumn(F::Series, 80, 5),
                textColumn(F::Location, 80, 4), textColumn(F::CardName, 45, 1), textColumn(F::Brand, 35, 3)),
            member("JUSTLABELREPORT", 9, Key::Team, F::Team, textColumn(F::Team, 50, 9),
                textColumn(F::Category, 30, 2), textColumn(F::CardName, 45, 1), textColumn(F::Brand, 35, 3)),
            member("JUSTCUSTOM1REPORT", 17, Key::Custom1, F::Custom1, textColumn(F::Custom1, 35, 17),
                textColumn(F::Category, 30, 2), textColumn(F::CardName, 45, 1), textColumn(F::Brand, 35, 3)),
            member("JUSTCUSTOM2REPORT", 18, Key::Custom2, F::Custom2, textColumn(F::Custom2, 35, 18),
                textColumn(F::Category, 30, 2), textColumn(F::CardName, 45, 1), textColumn(F::Brand, 35, 3)),
            member("JUSTLENTTOREPORT", 15, Key::Position, F::Position, textColumn(F::Position, 50, 15),
                textColumn(F::Location, 80, 4), textColumn(F::CardName, 45, 1), textColumn(F::Series, 80, 5)),
            member("JUSTLENDDATEREPORT", 16, Key::BuyDate, F::BuyDate, dateColumn(F::BuyDate, 16),
                textColumn(F::Category, 80, 2), textColumn(F::CardName, 45, 1), textColumn(F::Brand, 35, 3)),
            member("JUSTVALUEREPORT", 8, Key::Value, F::Value, moneyColumn(F::Value, 8),
                moneyColumn(F::BuyPrice, 14), textColumn(F::CardName, 45, 1), textColumn(F::Brand, 35, 3)),
        };
        // Sets what member() takes no argument for: the weight of the first column and the height
        // of the caption row.
        for (ShortReport& m : list) {
            const QString name = QString::fromLatin1(m.procedure);
            if (name == u"JUSTLENTTOREPORT" || name == u"JUSTLENDDATEREPORT")
                m.boldFirst = false;
            // These two print one line under a shallower caption box, which spans 802 to 1062.
            // Their captions end at 844 + 177 = 1021 and 875 + 177 = 1052, inside it.
            if (name == u"JUSTTITLEREPORT")
                m.captionRow = 844;
            else if (name == u"JUSTARTISTREPORT")
                m.captionRow = 875;
        }
        return list;
    }();
    return members;
}

const ShortReport* findShortReport(const QString& procedure)
{
    for (const ShortReport& m : shortReports()) {
        // Letter case is ignored here, but the row found keeps the table's spelling, which the
        // exact comparisons on `procedure` further down rely on.
        if (procedure.compare(QLatin1String(m.procedure), Qt::CaseInsensitive) == 0)
            return &m;
    }
    return nullptr;
}

// Builds the whole page description for one row, reading the captions from `slots` at the time of
// the call. Header and footer positions are on the sheet, while item positions count from the
// corner of their own band.
Layout shortReportLayout(const ShortReport& m, const LabelSlots& slots)
{
    const bool two = m.twoLines();
    const bool isDate = QLatin1String(m.procedure) == QLatin1String("JUSTDATEREPORT");
    const bool isValue = QLatin1String(m.procedure) == QLatin1String("JUSTVALUEREPORT");
    Layout layout;
    layout.area = kArea;

    // The page header: the title, the heading caption, the caption box.
    PageBand header { kHeaderAt,
        Band { QStringLiteral("HEADER"), 6000, two ? kHeaderTwoLines : kHeaderOneLine, {} } };
    const FontSpec titleFont = arial(14, true, true, kMaroon);
    // The title is right-aligned and ends 42 before the heading caption in both cases: 406 + 3250
    // = 3656 against 3698, and 729 + 3250 = 3979 against 4021. Moving one means moving the other.
    const int titleX = isDate ? 406 : 729;
    const QRect captionBox = isDate ? QRect(3698, 365, 1771, 240) : QRect(4021, 365, 1083, 240);
    // Refers into `header`, so it must not be used once `header` has been moved into the layout.
    auto& items = header.band.items;
    items.push_back(text(
        QRect(titleX, 354, 3250, 240), ReportsText::tr("Larkspur sorted by -"), titleFont, Align::Right));
    items.push_back(text(captionBox, slots.caption(m.headingSlot), titleFont));
    // The two-line box reaches 813 + 521 = 1334, past the lower caption row, which ends at 1104 +
    // 177 = 1281, and still within the header's depth of 1406.
    items.push_back(box(two ? QRect(10, 813, 5979, 521) : QRect(10, 802, 5979, 260), 10, kPaleYellow));
    addCaption(header.band, m.line1Left, false, m.captionRow, slots);
    addCaption(header.band, m.line1Right, true, m.captionRow, slots);
    addCaption(header.band, m.line2Left, false, 1104, slots);
    addCaption(header.band, m.line2Right, true, 1104, slots);
    layout.header = std::move(header);

    // The detail band: the rule, then one or two lines.
    Band detail { QStringLiteral("DETAIL"), 0, two ? kBandTwoLines : kBandOneLine, {} };
    // Ends at 10 + 5979 = 5989, level with kBandRight, and sits above the first line, which starts
    // at 52.
    detail.items.push_back(rule(QPoint(10, 10), 5979, 3));
    addField(detail, m.line1Left, false, kLine1, m.boldFirst);
    addField(detail, m.line1Right, true, kLine1, false);
    addField(detail, m.line2Left, false, kLine2, false);
    addField(detail, m.line2Right, true, kLine2, false);
    layout.bands.push_back(std::move(detail));

    // The value report's totals.
    if (isValue) {
        Band totals { QString::fromLatin1(kTotalsBand), 0, 510, {} };
        const FontSpec bold = arial(9, true);
        // Both amounts end at 5635 (4552 + 1083 and 4510 + 1125), so the two right-aligned totals
        // line up. The variable names must be those the report's finish step fills in.
        totals.items = {
            text(QRect(1948, 83, 2490, kLineDepth), ReportsText::tr("Total Value of Sports Cards:"), bold,
                Align::Right),
            variable(QRect(4552, 94, 1083, kLineDepth), QString::fromLatin1(kTotalValue), bold, Align::Right),
            text(QRect(1729, 260, 2708, kLineDepth), ReportsText::tr("Total Purchase Price of Sports Cards:"),
                bold, Align::Right),
            variable(
                QRect(4510, 260, 1125, kLineDepth), QString::fromLatin1(kTotalBuyPrice), bold, Align::Right),
        };
        layout.bands.push_back(std::move(totals));
    }

    // The page footer: "Page #" and the number.
    PageBand footer { QPoint(1000, isValue ? 10000 : 10005),
        Band { QStringLiteral("FOOTER"), 6000, isValue ? 198 : 167, {} } };
    // The number's box starts where the label's ends, 5177 + 375 = 5552. The detail area ends at
    // 2000 + 8000 = 10000, so the footer begins at or just below it.
    footer.band.items = {
        text(QRect(5177, 0, 375, footer.band.height), ReportsText::tr("Page #"), arial(8)),
        pageNumber(QRect(5552, 0, 375, footer.band.height), arial(9), Align::Right),
    };
    layout.footer = std::move(footer);
    return layout;
}

ReportDefinition shortReportDefinition(const ShortReport& m, const LabelSlots& slots)
{
    ReportDefinition report;
    report.procedure = QString::fromLatin1(m.procedure);
    report.key = m.key;
    report.filter = memberFilter(m.memberField);
    // The layout callback keeps pointers, not copies: the row and the slots must outlive the
    // definition and its copies.
    const ShortReport* member = &m;
    const LabelSlots* captions = &slots;
    report.layout = [member, captions] { return shortReportLayout(*member, *captions); };
    if (QLatin1String(m.procedure) == QLatin1String("JUSTVALUEREPORT")) {
        struct Totals
        {
            qint64 value = 0;
            qint64 buyPrice = 0;
        };
        // Shared by the two callbacks below and by copies of the definition. The sums start at
        // zero with each definition, not with each run, so a second run needs a new one.
        auto totals = std::make_shared<Totals>();
        // Adds up each entry as it is printed. The page range drops pages inside the renderer, not
        // entries here, so the totals also count entries on pages that are not kept.
        report.printEntry = [totals](Renderer& renderer, const CardRecord& record) {
            totals->value = addAmounts(totals->value, record.value);
            totals->buyPrice = addAmounts(totals->buyPrice, record.buyPrice);
            renderer.print(record);
        };
        report.finish = [totals](Renderer& renderer) {
            Values values;
            values.variables.insert(QString::fromLatin1(kTotalValue), formatMoney(totals->value));
            values.variables.insert(QString::fromLatin1(kTotalBuyPrice), formatMoney(totals->buyPrice));
            // The band is found by name, and the false returned for an unknown name is not looked
            // at: the name must stay the one the layout uses, or the totals vanish silently.
            renderer.print(QString::fromLatin1(kTotalsBand), values);
        };
    }
    return report;
}

void justCardNameReport(CatalogueFile& file, const LabelSlots& slots)
{
    run("JUSTTITLEREPORT", file, slots);
}
void justBrandReport(CatalogueFile& file, const LabelSlots& slots)
{
    run("JUSTARTISTREPORT", file, slots);
}
void justCategoryReport(CatalogueFile& file, const LabelSlots& slots)
{
    run("JUSTCATEGORYREPORT", file, slots);
}
void justThemeReport(CatalogueFile& file, const LabelSlots& slots)
{
    // Runs the row sorted by CardNumber, despite the procedure's name.
    run("JUSTRATINGREPORT", file, slots);
}
void justLocationReport(CatalogueFile& file, const LabelSlots& slots)
{
    run("JUSTLOCATIONREPORT", file, slots);
}
void justCardDateReport(CatalogueFile& file, const LabelSlots& slots)
{
    run("JUSTDATEREPORT", file, slots);
}
void justSeriesReport(CatalogueFile& file, const LabelSlots& slots)
{
    run("JUSTMEDIAREPORT", file, slots);
}
void justTeamReport(CatalogueFile& file, const LabelSlots& slots)
{
    run("JUSTLABELREPORT", file, slots);
}
void justCustom1Report(CatalogueFile& file, const LabelSlots& slots)
{
    run("JUSTCUSTOM1REPORT", file, slots);
}
void justCustom2Report(CatalogueFile& file, const LabelSlots& slots)
{
    run("JUSTCUSTOM2REPORT", file, slots);
}
void justPositionReport(CatalogueFile& file, const LabelSlots& slots)
{
    // The procedure's name is no guide here either: this row sorts by Position and shows Location
    // beside it.
    run("JUSTLENTTOREPORT", file, slots);
}
void justBuyDateReport(CatalogueFile& file, const LabelSlots& slots)
{
    run("JUSTLENDDATEREPORT", file, slots);
}
void justValueReport(CatalogueFile& file, const LabelSlots& slots)
{
    // The exact spelling matters beyond the lookup: the layout and the definition compare the
    // row's name with it to add the totals.
    run("JUSTVALUEREPORT", file, slots);
}

} // namespace lark::report
