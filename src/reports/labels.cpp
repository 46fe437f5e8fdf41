/*
 * Turns a fixed table of label sheets into report definitions. A menu procedure passes its sheet's
 * name to run, which looks the sheet up, builds a definition from it and hands that to the report
 * run; the cell layout is computed only when the definition's layout function is called. Positions
 * and sizes are thousandths of an inch, and each line's box is measured from the corner of its
 * cell.
 */
#include "reports/labels.h"

namespace lark::report {

namespace {
    // The box depth follows the font size: 8 and 9 point lines get 177, 10 point lines get 208.
    constexpr int lineDepth(double points)
    {
        return points >= 10 ? 208 : 177;
    }

    LabelLine cardNameLine(int x, int y, int width, double points)
    {
        return { F::CardName, QRect(x, y, width, lineDepth(points)), points, true, 45 };
    }
    LabelLine line(int number, int x, int y, int width, double points, Align align = Align::Left)
    {
        return { number, QRect(x, y, width, lineDepth(points)), points, false, 80, align };
    }

    // As large as the whole sheet, so an area placed at an offset runs past the right and bottom
    // edges. Its width sets the cells across, and the printable bottom ends the rows: for
    // AVERY5160, 8500 / 2802 gives 3 across and (10750 - 500) / 1000 gives 10 down.
    constexpr QSize kAreaSize(8500, 11000);
} // namespace

const std::vector<LabelSheet>& labelSheets()
{
    // Built on the first call and kept until the program ends, so pointers to its sheets stay
    // valid.
    static const std::vector<LabelSheet> sheets = {
        { "AVERY5160", QRect(QPoint(150, 500), kAreaSize), QSize(2802, 1000), QPoint(0, 0),
            {
                cardNameLine(73, 135, 2573, 9),
                line(F::Category, 73, 365, 2583, 9),
                line(F::Location, 73, 698, 2594, 9),
            } },
        { "BUSINESSCARDS5371", QRect(QPoint(750, 500), kAreaSize), QSize(3500, 2000), QPoint(10, 10),
            {
                cardNameLine(219, 385, 3010, 9),
                line(F::Category, 219, 760, 3010, 9),
                line(F::Brand, 219, 1177, 3000, 9),
                line(F::Location, 219, 1563, 3010, 9),
            } },
        { "NOTECARD5315", QRect(QPoint(250, 250), kAreaSize), QSize(5000, 4250), QPoint(10, 10),
            {
                cardNameLine(302, 302, 3708, 10),
                line(F::Category, 302, 604, 4354, 10),
                line(F::Location, 302, 896, 4344, 10),
                line(F::Brand, 302, 1219, 4375, 9),
            } },
        { "RETURNADDRESS5167", QRect(QPoint(280, 500), kAreaSize), QSize(2063, 500), QPoint(0, 0),
            {
                cardNameLine(73, 73, 1927, 8),
                line(F::Category, 83, 281, 1896, 8),
            } },
        { "FILEFOLDER5066", QRect(QPoint(750, 670), kAreaSize), QSize(4000, 667), QPoint(0, 0),
            {
                cardNameLine(198, 31, 2677, 8),
                line(F::Category, 198, 219, 2667, 8),
                line(F::Location, 219, 417, 2646, 8, Align::Right),
            } },
    };
    return sheets;
}

const LabelSheet* findLabelSheet(const QString& procedure)
{
    for (const LabelSheet& s : labelSheets()) {
        if (procedure.compare(QLatin1String(s.procedure), Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

Layout labelLayout(const LabelSheet& sheet)
{
    Layout layout;
    // The cell offset moves the whole grid: the first cell, and every cell after it.
    layout.area = sheet.area.translated(sheet.cellOffset);
    layout.printable = kLabelPrintable;
    // The width must be above zero for cells to stand side by side; zero would make one cell span
    // the area.
    Band cell { QStringLiteral("CELL"), sheet.cell.width(), sheet.cell.height(), {} };
    for (const LabelLine& l : sheet.lines) {
        const FontSpec font = arial(l.points, l.boldItalic, l.boldItalic);
        // The item keeps the default Flow::Clip, so a long text is cut and cannot deepen the cell,
        // which would push later rows off their labels.
        cell.items.push_back(field(l.box, l.field, font, l.maxChars, l.align));
    }
    layout.bands.push_back(std::move(cell));
    return layout;
}

ReportDefinition labelDefinition(const LabelSheet& sheet)
{
    ReportDefinition report;
    report.procedure = QString::fromLatin1(sheet.procedure);
    report.key = Key::CardName; // the report run leaves out the header record
    report.filter = [](const CardRecord& r) { return r.deleted == 0; };
    // The layout function keeps this address, not a copy, so the sheet must outlive the
    // definition.
    const LabelSheet* s = &sheet;
    report.layout = [s] { return labelLayout(*s); };
    return report;
}

namespace {
    void run(const char* procedure, CatalogueFile& file)
    {
        // A name that is not in the table prints nothing.
        if (const LabelSheet* s = findLabelSheet(QString::fromLatin1(procedure)))
            runReport(labelDefinition(*s), file);
    }
} // namespace

void avery5160(CatalogueFile& file)
{
    run("AVERY5160", file);
}
void businessCards5371(CatalogueFile& file)
{
    run("BUSINESSCARDS5371", file);
}
void noteCard5315(CatalogueFile& file)
{
    run("NOTECARD5315", file);
}
void returnAddress5167(CatalogueFile& file)
{
    run("RETURNADDRESS5167", file);
}
void fileFolder5066(CatalogueFile& file)
{
    run("FILEFOLDER5066", file);
}

} // namespace lark::report
