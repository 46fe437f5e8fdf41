/*
 * Describes three catalogue listings as layouts made of data and hands each to the report run. A
 * print procedure passes its report name to run(), which looks it up in a static table, wraps the
 * table's layout function in a report definition and calls runReport(). The layout function runs
 * only when the definition's closure is called, and that is when the captions are read from the
 * label slots. Positions inside a header, footer or detail band count from that band's corner, not
 * from the sheet's.
 */
#include "reports/listings.h"

#include "catalogue/labelslots.h"
#include "runtime/texts.h"

namespace lark::report {

namespace {
    // Positions, in thousandths of an inch.
    constexpr QPoint kHeaderAt(1000, 600);
    // Five thousandths below the deepest detail area, which ends at 2000 + 8000 = 10000; a deeper
    // area would run into the footer.
    constexpr QPoint kFooterAt(1000, 10005);
    constexpr int kFooterHeight = 167;
    constexpr int kAreaLeft = 1000;
    constexpr int kAreaWidth = 6000;
    constexpr int kTitleGap = 42; // between the title's right end and the heading caption
    constexpr int kTitleDepth = 240;
    constexpr int kHeadingWidth = 1771;
    constexpr int kLineDepth = 177; // one line of 9 point
    constexpr int kCaptionDepth = 150; // "Notes:", one line of 8 point
    constexpr int kBlockDepth = 52; // a notes block as declared: it grows with its text
    const QColor kMaroon(128, 0, 0);
    const QColor kPaleYellow(255, 255, 128);

    const FontSpec kCaptionFont = arial(9, true);
    const FontSpec kBlockCaptionFont = arial(8, true, true);
    const FontSpec kBlockFont = arial(8, false, true);

    // A field that wraps inside its box and grows the band.
    Item wrapped(const QRect& box, int number, const FontSpec& font, int maxChars = 0,
        Align align = Align::Left, Format format = Format::Text)
    {
        Item item = field(box, number, font, maxChars, align, format);
        item.flow = Flow::Wrap;
        return item;
    }

    // The page header: "Larkspur sorted by -" ending just left of the caption of
    // slot 1, both in 14 point bold italic maroon, and the pale yellow caption box
    // (the column captions are added by the caller).
    PageBand header(
        int height, QPoint title, QPoint heading, const QRect& captionBox, const LabelSlots& slots)
    {
        // The title box stops 42 short of the heading: for the card name list it is 4021 - 42 -
        // 698 = 3281 wide and ends at 3979, with the text right-aligned against that end. The
        // caption box goes in last and callers append their column captions after it, which keeps
        // the fill ahead of the text in item order.
        PageBand band { kHeaderAt, Band { QStringLiteral("HEADER"), kAreaWidth, height, {} } };
        const FontSpec titleFont = arial(14, true, true, kMaroon);
        band.band.items = {
            text(QRect(title.x(), title.y(), heading.x() - kTitleGap - title.x(), kTitleDepth),
                ReportsText::tr("Larkspur sorted by -"), titleFont, Align::Right),
            text(QRect(heading, QSize(kHeadingWidth, kTitleDepth)), slots.caption(1), titleFont),
            box(captionBox, 10, kPaleYellow),
        };
        return band;
    }

    // The page footer: "Page #" and the page number.
    PageBand footer()
    {
        PageBand band { kFooterAt, Band { QStringLiteral("FOOTER"), kAreaWidth, kFooterHeight, {} } };
        band.band.items = {
            text(QRect(5177, 0, 375, kFooterHeight), ReportsText::tr("Page #"), arial(8)),
            pageNumber(QRect(5552, 0, 375, kFooterHeight), arial(9), Align::Right),
        };
        return band;
    }

    // The thin rule comes first and separates an entry from the one above. Width 0 makes the band
    // span the detail area, and `height` is only its least depth.
    Band detailBand(int height)
    {
        Band band { QStringLiteral("DETAIL"), 0, height, {} };
        band.items.push_back(rule(QPoint(10, 10), 5979, 3));
        return band;
    }

    // ---- The full listing's grid ----

    enum class Column
    {
        Left,
        Middle,
        Right,
    };

    // One cell of the grid, which yields both a caption in the page header and a value in the
    // detail band. `field` and `slot` are separate numberings: the brand's value, for one, is
    // headed by the caption of slot 3.
    struct GridField
    {
        // Counted from 1, so the row tables are read at row - 1; a seventh row needs an entry in
        // both.
        int row; // 1..6
        Column column;
        int field;
        int maxChars; // 0: all
        Format format;
        int slot; // whose caption heads the column in the caption box
        bool bold = false;
    };

    constexpr int kRowY[] = { 63, 250, 417, 594, 760, 938 }; // in the detail band
    constexpr int kCaptionRowY[] = { 563, 750, 938, 1135, 1333, 1500 }; // in the page header
    constexpr int kRightEdge = 5938; // of the right column's boxes
    constexpr int kRightWidth = 1500;
    constexpr int kGridDepth = 160; // one line of 9 point, short of the next row (rows lie 0.166 in apart)

    // Left ends at 63 + 2468 = 2531, 52 short of Middle at 2583. Middle is 5938 - 1500 - 52 - 2583
    // = 1803 wide and ends at 4386, again 52 short of Right at 4438. Right leaves the switch for
    // the last return.
    QRect columnBox(Column column, int y)
    {
        switch (column) {
        case Column::Left:
            return QRect(63, y, 2468, kGridDepth);
        case Column::Middle:
            return QRect(2583, y, kRightEdge - kRightWidth - 52 - 2583, kGridDepth);
        case Column::Right:
            break;
        }
        return QRect(kRightEdge - kRightWidth, y, kRightWidth, kGridDepth);
    }

    // Row 6 has a right cell only, because allFieldsLayout() puts the "Notes:" caption on its left
    // side; a left cell there would collide with it.
    const std::vector<GridField>& allFieldsGrid()
    {
        using C = Column;
        static const std::vector<GridField> grid = {
            { 1, C::Left, F::CardName, 45, Format::Text, 1, true },
            { 1, C::Middle, F::Brand, 80, Format::Text, 3 },
            { 1, C::Right, F::Value, 0, Format::Money, 8 },
            { 2, C::Left, F::Category, 80, Format::Text, 2 },
            { 2, C::Middle, F::Team, 35, Format::Text, 9 },
            { 2, C::Right, F::Acquired, 20, Format::Text, 11 },
            { 3, C::Left, F::Location, 80, Format::Text, 4 },
            { 3, C::Middle, F::Series, 35, Format::Text, 5 },
            { 3, C::Right, F::Theme, 30, Format::Text, 6 },
            { 4, C::Left, F::Condition, 80, Format::Text, 13 },
            { 4, C::Middle, F::Custom1, 35, Format::Text, 17 },
            { 4, C::Right, F::Drafted, 80, Format::Text, 12 },
            { 5, C::Left, F::CardDate, 0, Format::Date, 10 },
            { 5, C::Middle, F::Custom2, 35, Format::Text, 18 },
            { 5, C::Right, F::BuyPrice, 0, Format::Money, 14 },
            { 6, C::Right, F::CardNumber, 25, Format::Text, 7 },
        };
        return grid;
    }
} // namespace

Layout cardNameListLayout(const LabelSlots& slots)
{
    Layout layout;
    layout.area = QRect(kAreaLeft, 2000, kAreaWidth, 8000);
    PageBand head = header(833, { 698, 94 }, { 4021, 104 }, QRect(10, 521, 5979, 271), slots);
    head.band.items.push_back(text(QRect(63, 563, 5865, 208), slots.caption(1), arial(10)));
    layout.header = std::move(head);

    Band detail = detailBand(302);
    // No character limit is given, so a long name wraps to further lines and the band grows past
    // 302.
    detail.items.push_back(wrapped(QRect(52, 63, 5865, 208), F::CardName, arial(10, true, true)));
    layout.bands.push_back(std::move(detail));
    layout.footer = footer();
    return layout;
}

Layout notesIncludedLayout(const LabelSlots& slots)
{
    Layout layout;
    layout.area = QRect(kAreaLeft, 2000, kAreaWidth, 8000);
    PageBand head = header(1063, { 677, 240 }, { 4010, 240 }, QRect(21, 802, 5979, 260), slots);
    head.band.items.push_back(text(QRect(52, 844, 3271, kLineDepth), slots.caption(1), kCaptionFont));
    head.band.items.push_back(text(QRect(3354, 844, 2635, kLineDepth), slots.caption(3), kCaptionFont));
    layout.header = std::move(head);

    Band detail = detailBand(521);
    // Name and brand lie side by side and may both wrap; the notes below move down by the deeper
    // growth of the two.
    detail.items.push_back(wrapped(QRect(52, 52, 3271, kLineDepth), F::CardName, arial(9, true), 45));
    detail.items.push_back(wrapped(QRect(3354, 52, 2635, kLineDepth), F::Brand, arial(9), 35));
    detail.items.push_back(
        text(QRect(219, 250, 1000, kCaptionDepth), ReportsText::tr("Notes:"), kBlockCaptionFont));
    detail.items.push_back(wrapped(QRect(208, 427, 5646, kBlockDepth), F::Notes, kBlockFont));
    layout.bands.push_back(std::move(detail));
    layout.footer = footer();
    return layout;
}

Layout allFieldsLayout(const LabelSlots& slots)
{
    Layout layout;
    layout.area = QRect(kAreaLeft, 2500, kAreaWidth, 7198);
    PageBand head = header(1750, { 667, 104 }, { 4000, 125 }, QRect(10, 542, 5979, 1198), slots);
    Band detail = detailBand(1583);
    // Caption and value share the column's x, width and alignment, and only the row table differs.
    // The condition, in row 4 on the left, gets its caption at y 1135 of the header and its value
    // at y 594 of the band.
    for (const GridField& g : allFieldsGrid()) {
        const Align align = g.column == Column::Right ? Align::Right : Align::Left;
        const QRect captionBox = columnBox(g.column, kCaptionRowY[g.row - 1]);
        head.band.items.push_back(text(captionBox, slots.caption(g.slot), kCaptionFont, align));
        detail.items.push_back(wrapped(
            columnBox(g.column, kRowY[g.row - 1]), g.field, arial(9, g.bold), g.maxChars, align, g.format));
    }
    detail.items.push_back(
        text(QRect(219, 969, 1000, kCaptionDepth), ReportsText::tr("Notes:"), kBlockCaptionFont));
    // As declared, the notes end at 1135 + 52 = 1187, above "Statistics:" at 1250. Growing notes
    // push that caption and the statistics block down, so keep this top-to-bottom arrangement when
    // moving either.
    detail.items.push_back(wrapped(QRect(208, 1135, 5615, kBlockDepth), F::Notes, kBlockFont));
    detail.items.push_back(
        text(QRect(208, 1250, 1000, kCaptionDepth), ReportsText::tr("Statistics:"), kBlockCaptionFont));
    detail.items.push_back(wrapped(QRect(219, 1479, 5615, kBlockDepth), F::Statistics, kBlockFont));
    layout.header = std::move(head);
    layout.bands.push_back(std::move(detail));
    layout.footer = footer();
    return layout;
}

const std::vector<Listing>& listings()
{
    // Static, because findListing() returns pointers into it.
    static const std::vector<Listing> list = {
        { "PRINTTITLELIST", &cardNameListLayout },
        { "TITLEREPORT", &allFieldsLayout },
        { "TITLEREVIEWREPORT", &notesIncludedLayout },
    };
    return list;
}

const Listing* findListing(const QString& procedure)
{
    for (const Listing& l : listings()) {
        if (procedure.compare(QLatin1String(l.procedure), Qt::CaseInsensitive) == 0)
            return &l;
    }
    return nullptr;
}

ReportDefinition listingDefinition(const Listing& listing, const LabelSlots& slots)
{
    ReportDefinition report;
    report.procedure = QString::fromLatin1(listing.procedure);
    report.key = Key::CardName; // the report run leaves out the header record
    report.filter = [](const CardRecord& r) { return r.deleted == 0; };
    const auto build = listing.layout;
    // The closure keeps the function pointer by value but the slots by address: the Listing may
    // go, the slots may not, and a caption changed before the closure runs shows in the report.
    const LabelSlots* captions = &slots;
    report.layout = [build, captions] { return build(*captions); };
    return report;
}

namespace {
    void run(const char* procedure, CatalogueFile& file, const LabelSlots& slots)
    {
        // An unknown name is passed over without a message, so a name changed in the table must be
        // changed in the calls below too.
        if (const Listing* l = findListing(QString::fromLatin1(procedure)))
            runReport(listingDefinition(*l, slots), file);
    }
} // namespace

void printCardNameList(CatalogueFile& file, const LabelSlots& slots)
{
    run("PRINTTITLELIST", file, slots);
}
void allFieldsReport(CatalogueFile& file, const LabelSlots& slots)
{
    run("TITLEREPORT", file, slots);
}
void notesIncludedReport(CatalogueFile& file, const LabelSlots& slots)
{
    run("TITLEREVIEWREPORT", file, slots);
}

} // namespace lark::report
