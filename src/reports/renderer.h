#pragma once
// The renderer: turns the bands a report prints into pages of drawing items,
// without painting anything.
//
//     Renderer renderer(shortReportLayout(...));
//     renderer.setPageRange(-1, -1);          // all pages
//     while (view.next()) renderer.print(file.record);
//     renderer.endPage();
//     Pages pages = renderer.takePages();
//
// Bands follow one another down the detail area (narrower bands, label cells,
// first fill a row across). A band is as deep as its content; one that does not
// fit on the rest of the page starts the next page, and one taller than the
// whole area starts a page of its own and continues on the pages after it, cut
// between lines. Every page gets the layout's header and footer (the page
// number is that of the page, counted from 1). A layout that names the sheet's
// printable part has its rows placed only above that part's bottom and its
// drawings cut at its edges. Texts are measured through the runtime, so
// pagination is the same whatever device the pages go to.

#include "reports/layout.h"
#include "reports/page.h"

#include <QFont>
#include <functional>
#include <utility>
#include <vector>

namespace lark {
class Runtime;
}

namespace lark::report {

// `text` wrapped to `width` layout units in `font`: breaks at blanks, at line
// breaks in the text (CR LF, LF or CR), and inside a word longer than the width.
// An empty text gives no line; each line break gives a line, empty or not.
std::vector<QString> wrapText(Runtime& runtime, const QFont& font, const QString& text, int width);

// Which pages a run keeps. -1 and -1 keep all; otherwise a bound of 0 or below is
// open (first <= 0: from page 1, last <= 0: to the end), and a first page after
// the last keeps none.
struct PageRange
{
    int first = -1;
    int last = -1;
    bool all() const { return first <= 0 && last <= 0; }
    bool contains(int page) const;
};

class Renderer
{
public:
    explicit Renderer(Layout layout);
    Renderer(Layout layout, Runtime& runtime);

    const Layout& layout() const { return m_layout; }
    void setPageRange(int first, int last) { m_range = { first, last }; }
    PageRange pageRange() const { return m_range; }

    // Prints a band with the given values at the next place in the detail area.
    void print(const Band& band, const Values& values = {});
    void print(const CardRecord& record); // the detail band for a record
    bool print(const QString& bandName, const Values& values = {}); // false: no such band
    // Prints the bands one below the other as one: if they do not fit on the
    // rest of the page, all of them start the next one. Only what is taller than
    // a whole page is cut, as a single band would be.
    void printTogether(const std::vector<const Band*>& bands, const Values& values = {});
    // Ends the current page: the next band starts a new one.
    void endPage();

    int pagesMade() const { return m_pageNumber; } // pages begun, kept or not
    const Pages& pages() const { return m_pages; } // the pages kept and finished
    Pages takePages();

    // Hands every kept page to `sink` the moment it is finished instead of
    // keeping it, so that a run of any length holds one page at a time. The sink
    // answers false when it could not take the page (a full disk): the pages
    // after it are then dropped, and sinkRefused() says so.
    using PageSink = std::function<bool(Page&&)>;
    void setPageSink(PageSink sink) { m_sink = std::move(sink); }
    int pagesKept() const { return m_pagesKept; } // finished in the range, kept or handed on
    bool sinkRefused() const { return m_sinkRefused; }

    // A band laid out alone: its items in band coordinates and its depth.
    struct Placed
    {
        int top = 0;
        int bottom = 0;
        DrawItem item;
    };
    struct LaidOutBand
    {
        int height = 0;
        std::vector<Placed> items;
    };
    LaidOutBand layOut(const Band& band, const Values& values, int pageNumber = 0);

private:
    // An item of a band being laid out: its text (or wrapped lines), how deep it
    // grew, how far it moved down, and the box and font it prints in.
    struct Content
    {
        const Item* item;
        QString text;
        std::vector<QString> lines;
        int height = 0;
        int push = 0;
        QRect box;
        FontSpec font;
        bool whole = false; // an amount, date or page number: never cut
    };
    void fitWholeTexts(std::vector<Content>& contents, int bandWidth);
    qreal width(const FontSpec& spec, const QString& text);
    const QFont& font(const FontSpec& spec);
    void startPage();
    void finishPage();
    void place(const std::vector<Placed>& items, QPoint origin, int fromY, int toY, int clipY);
    void placeBand(const LaidOutBand& laid, int bandWidth); // at the next place in the detail area
    void keep(DrawItem item); // onto the page, cut at the printable part
    int areaHeight() const; // of the detail area, down to the printable bottom

    Layout m_layout;
    Runtime& m_runtime;
    PageRange m_range;
    std::vector<std::pair<FontSpec, QFont>> m_fonts;

    Pages m_pages;
    PageSink m_sink;
    int m_pagesKept = 0;
    bool m_sinkRefused = false;
    Page m_page;
    bool m_pageOpen = false;
    bool m_keep = false;
    int m_pageNumber = 0;
    int m_x = 0; // in the detail area: where the next band of the row goes
    int m_y = 0; // the top of the current row
    int m_rowHeight = 0;
};

} // namespace lark::report
