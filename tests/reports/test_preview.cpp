// The print preview: its grid, zoom modes, status texts and moves (with the
// scripted runtime, no display), then the Qt window on a headless screen.

#include "reports/preview.h"
#include "reports/qt/previewdialog.h"
#include "reports/qt/previewparts.h"
#include "reports/qt/previewprompts.h"
#include "reports/qt/printing.h"
#include "runtime/qt/qtruntime.h"
#include "support/modalwindows.h"
#include "support/reportfixture.h"
#include "support/scriptedruntime.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace lark;
using namespace lark::report;

namespace {

// A page of the test reports: its number in a line of text inside a frame.
Pages makePages(int count)
{
    // A negative count is raised to zero before the cast; -1 turned into a size_t would ask for an
    // enormous list. The loop then does not run and the list comes back empty.
    Pages pages(size_t(std::max(0, count)));
    for (int n = 0; n < count; ++n) {
        pages[size_t(n)].items.push_back(BoxItem { QRect(500, 500, 7500, 10000), 10, std::nullopt });
        pages[size_t(n)].items.push_back(
            TextItem { QRect(1000, 1000, 6000, 300), QStringLiteral("Page %1").arg(n + 1), FontSpec {} });
    }
    return pages;
}

// Types `text` into a spin box key by key over what it shows, as the keyboard
// would (its validator sees every key), without entering it.
void typeInto(QSpinBox* box, const char* text)
{
    auto* line = box->findChild<QLineEdit*>();
    // A failed ASSERT leaves only this helper, so the calling test would carry on after it.
    ASSERT_NE(line, nullptr);
    // With everything selected the first key replaces the old value; otherwise the digits would be
    // added to it.
    line->selectAll();
    for (const char* c = text; *c; ++c) {
        // Only the digits 0 to 9 work here, as the key code is counted up from Key_0: '7' gives
        // Key_0 + 7, which is Key_7.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + (*c - '0'), Qt::NoModifier, QString(QLatin1Char(*c)));
        QApplication::sendEvent(line, &key);
    }
    EXPECT_EQ(line->text(), QString::fromLatin1(text)) << "the box refused a key";
}

// A Letter page in window units, and a window 400 units wide and 300 high.
const QSize kImage(500, 647);
const QSize kWindow(400, 300);

// ---- Zoom modes --------------------------------------------------------------

TEST(PreviewZoom, EachModeHasItsTextsScaleAndScrollBar)
{
    // One line for each zoom mode, in the order of the menus, with the texts for the status bar,
    // the View menu and the pop-up. In the menu text the & marks the access key.
    struct Row
    {
        Zoom zoom;
        const char* status;
        const char* menu;
        const char* popup;
        // 0 for the modes without a scale of their own: No Zoom shows thumbnails, and Page Width
        // takes its scale from the window.
        double factor;
        // Whether the mode has a horizontal scroll bar; at page width there is nothing to scroll
        // sideways.
        bool sideways;
    };
    const Row rows[] = {
        { Zoom::None, "No Zoom", "No &Zoom", "No Zoom", 0, false },
        { Zoom::PageWidth, "Zoom (Page Width)", "Page &Width", "Page Width", 0, false },
        { Zoom::Percent50, "Zoom (50%)", "&50 Percent", "50%", 0.5, true },
        { Zoom::Percent75, "Zoom (75%)", "&75 Percent", "75%", 0.75, true },
        { Zoom::Percent100, "Zoom (100%)", "&100 Percent", "100%", 1.0, true },
        { Zoom::Percent200, "Zoom (200%)", "&200 Percent", "200%", 2.0, true },
        { Zoom::Percent300, "Zoom (300%)", "&300 Percent", "300%", 3.0, true },
    };
    // A mode added to kZoomModes without a row here stops the test, and the equal sizes make the
    // shared index below valid.
    ASSERT_EQ(std::size(rows), kZoomModes.size());
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(kZoomModes[i], row.zoom) << row.status; // the menus' order
        EXPECT_EQ(zoomStatusText(row.zoom), row.status);
        EXPECT_EQ(zoomMenuText(row.zoom), row.menu);
        EXPECT_EQ(zoomPopupText(row.zoom), row.popup);
        EXPECT_DOUBLE_EQ(fixedZoomFactor(row.zoom), row.factor) << row.status;
        EXPECT_EQ(hasHorizontalScrollBar(row.zoom), row.sideways) << row.status;
    }
}

TEST(PreviewZoom, FixedModesScaleThePageAndPageWidthFollowsTheWindow)
{
    ScriptedRuntime rt;
    PreviewSession session(rt, 3, kImage, kWindow);
    session.setZoom(Zoom::Percent200);
    // 500 * 2 = 1000 and 647 * 2 = 1294.
    EXPECT_EQ(session.zoomedSize(), QSize(1000, 1294));
    EXPECT_TRUE(session.horizontalScrollBar());

    session.setZoom(Zoom::PageWidth);
    EXPECT_DOUBLE_EQ(session.zoomModifier(), 400.0 / 500);
    EXPECT_FALSE(session.horizontalScrollBar());
    // Resizing in page-width mode recomputes the scale from the new width.
    session.resize(QSize(750, 300));
    EXPECT_DOUBLE_EQ(session.zoomModifier(), 1.5);
    // 647 * 1.5 is 970.5, and the half unit is dropped.
    EXPECT_EQ(session.zoomedSize(), QSize(750, 970));
    // The page's room in the zoom image can be narrower than the window (its scroll bar).
    session.resize(QSize(750, 300), 700);
    // The second argument takes the place of the window's width in the scale: 700 / 500 = 1.4 and
    // not 750 / 500 = 1.5.
    EXPECT_DOUBLE_EQ(session.zoomModifier(), 700.0 / 500);
    // A resize is a re-layout only: same page, same mode, same texts.
    EXPECT_EQ(session.zoomText(), "Zoom (Page Width)");
    EXPECT_EQ(session.pageText(), "Page 1 of 3");
}

// ---- The thumbnail grid --------------------------------------------------------

TEST(PreviewGrid, SlotsFillTheWindowKeepingThePageProportions)
{
    // A window, a grid and the page's height divided by its width, followed by the layout expected
    // from them.
    struct Row
    {
        const char* name;
        QSize window;
        int across, down;
        double aspect;
        int xSep, ySep, maxWidth, maxHeight, width, height;
    };
    const Row rows[] = {
        // 400 by 300 at 3 by 2: separations 8 and 5, at most 130 by 138; a tall page is
        // held by the height (138 / 1.294 = 106.6, truncated).
        { "tall page held by height", { 400, 300 }, 3, 2, 647.0 / 500, 8, 5, 130, 138, 106, 138 },
        // A wide window at 1 by 1: the page is held by the height.
        { "one slot, wide window", { 800, 300 }, 1, 1, 647.0 / 500, 2, 2, 798, 280, 216, 280 },
        // A narrow, high window: held by the width (130 x 1.294 = 168.2, truncated).
        { "held by width", { 400, 900 }, 3, 2, 647.0 / 500, 8, 5, 130, 438, 130, 168 },
        // Ten by ten in a window too small for it: every slot keeps one unit at least.
        { "too small", { 20, 30 }, 10, 10, 647.0 / 500, 29, 29, 1, 1, 1, 1 },
    };
    for (const Row& row : rows) {
        const ThumbnailGrid grid = thumbnailGrid(row.window, row.across, row.down, row.aspect);
        EXPECT_EQ(grid.totalXSeparation, row.xSep) << row.name;
        // In these rows the separation is three units for each slot, less one: 3 across give 8, 2
        // down give 5, and 10 give 29.
        EXPECT_EQ(grid.totalYSeparation, row.ySep) << row.name;
        // The width left after the separations is shared out and truncated: (400 - 8) / 3 = 130.67
        // gives 130. In the small window 20 - 29 is negative, so the least size of 1 applies.
        EXPECT_EQ(grid.maxWidth, row.maxWidth) << row.name;
        EXPECT_EQ(grid.maxHeight, row.maxHeight) << row.name;
        // The slot is the largest one of the page's shape that fits both limits. For one slot in
        // the wide window the height of 280 decides, and 280 / 1.294 = 216.4 gives a width of 216.
        EXPECT_EQ(grid.width, row.width) << row.name;
        EXPECT_EQ(grid.height, row.height) << row.name;
        EXPECT_EQ(grid.count(), row.across * row.down) << row.name;
    }
}

TEST(PreviewGrid, SlotsAreNumberedRowByRowThreeUnitsApart)
{
    const ThumbnailGrid grid = thumbnailGrid({ 400, 300 }, 3, 2, 647.0 / 500); // slots 106 by 138
    EXPECT_EQ(grid.slot(1), QRect(1, 1, 106, 138));
    // Each step is the slot's size plus 3: 1 + 106 + 3 = 110 across, and for the second row 1 +
    // 138 + 3 = 142 down.
    EXPECT_EQ(grid.slot(2), QRect(110, 1, 106, 138));
    EXPECT_EQ(grid.slot(3), QRect(219, 1, 106, 138));
    EXPECT_EQ(grid.slot(4), QRect(1, 142, 106, 138));
    EXPECT_EQ(grid.slot(6), QRect(219, 142, 106, 138));
    // Slots count from 1, so in a grid of six both 0 and 7 are outside and give a null rectangle.
    EXPECT_TRUE(grid.slot(0).isNull());
    EXPECT_TRUE(grid.slot(7).isNull());
}

// ---- Moving through the pages --------------------------------------------------

using Action = std::function<void(PreviewSession&, ScriptedRuntime&)>;

// One scenario: the state to set up, a single action, and what the session has to report
// afterwards.
struct MoveRow
{
    const char* name;
    int pages;
    int across, down;
    // The page given to setPage before the action; in thumbnails it is the page in the first slot.
    int start;
    Zoom zoom;
    Action action; // null: only the start
    QString pageText;
    QString zoomText;
    // Whether Next and Previous have to be enabled after the action.
    bool next, previous;
    std::vector<int> slots; // the page each slot shows, 0 hidden; empty in a zoom mode
};

// For rows that check only the start. The loop over kMoves calls the action of every row, so each
// row needs one that can be called.
void none(PreviewSession&, ScriptedRuntime&) { }
Action next = [](PreviewSession& s, ScriptedRuntime&) { s.nextPages(); };
Action previous = [](PreviewSession& s, ScriptedRuntime&) { s.previousPages(); };
Action click(int k)
{
    return [k](PreviewSession& s, ScriptedRuntime&) { s.clickSlot(k); };
}
// The answer is queued before jumpToPage is called, because that call uses it up at once. The page
// is filled in whatever the result is, so the cancelled row (result 2) shows that a page left in
// the prompt is ignored unless the result is 1.
Action jumpAnswer(int result, int page)
{
    return [result, page](PreviewSession& s, ScriptedRuntime& rt) {
        rt.answerWindow<JumpToPage>([result, page](JumpToPage& prompt) {
            prompt.page = page;
            return result;
        });
        s.jumpToPage();
    };
}

// In thumbnails Next moves by across times down pages, and only while a page lies beyond those
// shown. With 2 by 2 slots and 10 pages, page 6 shows 6-9 and leads to 10, while page 7 shows 7-10
// and Next does nothing. Previous moves back by the same amount but stops at page 1, so from page
// 3 it shows 1-4. In a zoom both move by a single page.
const MoveRow kMoves[] = {
    { "one page", 1, 1, 1, 1, Zoom::None, none, "Page 1 of 1", "No Zoom", false, false, { 1 } },
    { "one page zoomed", 1, 1, 1, 1, Zoom::Percent200, none, "Page 1 of 1", "Zoom (200%)", false, false, {} },
    { "1x1 from page 1", 3, 1, 1, 1, Zoom::None, none, "Page 1 of 3", "No Zoom", true, false, { 1 } },
    { "1x1 next", 3, 1, 1, 1, Zoom::None, next, "Page 2 of 3", "No Zoom", true, true, { 2 } },
    { "1x1 next at the last page", 3, 1, 1, 3, Zoom::None, next, "Page 3 of 3", "No Zoom", false, true,
        { 3 } },
    { "2x2 from page 1", 10, 2, 2, 1, Zoom::None, none, "Pages 1-4 of 10", "No Zoom", true, false,
        { 1, 2, 3, 4 } },
    { "2x2 next is a whole screen", 10, 2, 2, 1, Zoom::None, next, "Pages 5-8 of 10", "No Zoom", true, true,
        { 5, 6, 7, 8 } },
    { "2x2 from page 9 hides slots 3 and 4", 10, 2, 2, 9, Zoom::None, none, "Pages 9-10 of 10", "No Zoom",
        false, true, { 9, 10, 0, 0 } },
    { "2x2 from the last page says Page", 10, 2, 2, 10, Zoom::None, none, "Page 10 of 10", "No Zoom", false,
        true, { 10, 0, 0, 0 } },
    { "2x2 next from page 9 does nothing", 10, 2, 2, 9, Zoom::None, next, "Pages 9-10 of 10", "No Zoom",
        false, true, { 9, 10, 0, 0 } },
    { "2x2 next from page 7 does nothing", 10, 2, 2, 7, Zoom::None, next, "Pages 7-10 of 10", "No Zoom",
        false, true, { 7, 8, 9, 10 } },
    { "2x2 next from page 6 reaches the end", 10, 2, 2, 6, Zoom::None, next, "Page 10 of 10", "No Zoom",
        false, true, { 10, 0, 0, 0 } },
    { "2x2 previous from page 3 goes to page 1", 10, 2, 2, 3, Zoom::None, previous, "Pages 1-4 of 10",
        "No Zoom", true, false, { 1, 2, 3, 4 } },
    { "2x2 previous from page 9", 10, 2, 2, 9, Zoom::None, previous, "Pages 5-8 of 10", "No Zoom", true, true,
        { 5, 6, 7, 8 } },
    { "fewer pages than slots", 3, 2, 2, 1, Zoom::None, none, "Pages 1-3 of 3", "No Zoom", false, false,
        { 1, 2, 3, 0 } },
    { "Page Down acts as Next", 10, 2, 2, 1, Zoom::None,
        [](PreviewSession& s, ScriptedRuntime&) { s.pageDown(); }, "Pages 5-8 of 10", "No Zoom", true, true,
        { 5, 6, 7, 8 } },
    { "Page Up acts as Previous", 10, 2, 2, 5, Zoom::None,
        [](PreviewSession& s, ScriptedRuntime&) { s.pageUp(); }, "Pages 1-4 of 10", "No Zoom", true, false,
        { 1, 2, 3, 4 } },
    { "third slot from page 5 opens page 7 at page width", 10, 2, 2, 5, Zoom::None, click(3), "Page 7 of 10",
        "Zoom (Page Width)", true, true, {} },
    { "a hidden slot cannot be clicked", 10, 2, 2, 9, Zoom::None, click(3), "Pages 9-10 of 10", "No Zoom",
        false, true, { 9, 10, 0, 0 } },
    { "zoomed next goes one page", 10, 2, 2, 5, Zoom::Percent100, next, "Page 6 of 10", "Zoom (100%)", true,
        true, {} },
    { "zoomed next at the last page", 10, 2, 2, 10, Zoom::Percent100, next, "Page 10 of 10", "Zoom (100%)",
        false, true, {} },
    { "zoomed previous at page 1", 10, 2, 2, 1, Zoom::Percent50, previous, "Page 1 of 10", "Zoom (50%)", true,
        false, {} },
    { "click on the zoom image returns to thumbnails", 10, 2, 2, 3, Zoom::Percent300,
        [](PreviewSession& s, ScriptedRuntime&) { s.clickZoomImage(); }, "Pages 3-6 of 10", "No Zoom", true,
        true, { 3, 4, 5, 6 } },
    { "jump shows from the page chosen", 10, 2, 2, 1, Zoom::None, jumpAnswer(1, 8), "Pages 8-10 of 10",
        "No Zoom", false, true, { 8, 9, 10, 0 } },
    { "jump in a zoom shows the page chosen", 10, 1, 1, 1, Zoom::Percent75, jumpAnswer(1, 4), "Page 4 of 10",
        "Zoom (75%)", true, true, {} },
    { "jump cancelled keeps the page", 10, 2, 2, 5, Zoom::None, jumpAnswer(2, 8), "Pages 5-8 of 10",
        "No Zoom", true, true, { 5, 6, 7, 8 } },
    { "jump beyond the end is pulled back", 10, 1, 1, 1, Zoom::None, jumpAnswer(1, 99), "Page 10 of 10",
        "No Zoom", false, true, { 10 } },
    { "page box keeps the zoom", 10, 2, 2, 1, Zoom::Percent200,
        [](PreviewSession& s, ScriptedRuntime&) { s.setPage(6); }, "Page 6 of 10", "Zoom (200%)", true, true,
        {} },
    { "page box above its range", 10, 2, 2, 1, Zoom::None,
        [](PreviewSession& s, ScriptedRuntime&) { s.setPage(25); }, "Page 10 of 10", "No Zoom", false, true,
        { 10, 0, 0, 0 } },
    { "page box below its range", 10, 2, 2, 5, Zoom::None,
        [](PreviewSession& s, ScriptedRuntime&) { s.setPage(0); }, "Pages 1-4 of 10", "No Zoom", true, false,
        { 1, 2, 3, 4 } },
    { "across box returns to thumbnails", 10, 2, 2, 1, Zoom::PageWidth,
        [](PreviewSession& s, ScriptedRuntime&) { s.setPagesAcross(3); }, "Pages 1-6 of 10", "No Zoom", true,
        false, { 1, 2, 3, 4, 5, 6 } },
    { "down box above its range", 200, 1, 1, 1, Zoom::None,
        [](PreviewSession& s, ScriptedRuntime&) { s.setPagesDown(12); }, "Pages 1-10 of 200", "No Zoom", true,
        false, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 } },
    { "popup dismissed changes nothing", 10, 2, 2, 1, Zoom::Percent75,
        [](PreviewSession& s, ScriptedRuntime&) { s.choosePopupZoom(std::nullopt); }, "Page 1 of 10",
        "Zoom (75%)", true, false, {} },
    { "popup choice sets the mode", 10, 2, 2, 1, Zoom::None,
        [](PreviewSession& s, ScriptedRuntime&) { s.choosePopupZoom(Zoom::Percent300); }, "Page 1 of 10",
        "Zoom (300%)", true, false, {} },
};

TEST(PreviewMoves, StatusNextPreviousAndShownSlots)
{
    for (const MoveRow& row : kMoves) {
        // Each row gets its own runtime and session, so no answer, page or mode is left over from
        // the row before.
        ScriptedRuntime rt;
        PreviewSession s(rt, row.pages, kImage, kWindow);
        // A session of one page already starts at page 1 in a 1 by 1 grid, and its spin boxes are
        // disabled, so there is nothing to set.
        if (row.pages > 1) {
            s.setPagesAcross(row.across);
            s.setPagesDown(row.down);
            s.setPage(row.start);
        }
        // The zoom has to come last: setting the pages across returns the session to thumbnails
        // and would undo it.
        if (row.zoom != Zoom::None)
            s.setZoom(row.zoom);
        row.action(s, rt);
        EXPECT_EQ(s.pageText(), row.pageText) << row.name;
        EXPECT_EQ(s.zoomText(), row.zoomText) << row.name;
        EXPECT_EQ(s.nextEnabled(), row.next) << row.name;
        EXPECT_EQ(s.previousEnabled(), row.previous) << row.name;
        EXPECT_EQ(s.slotPages(), row.slots) << row.name;
        // A row without slots stands for a zoom mode, where the zoom image takes the place of the
        // thumbnails.
        EXPECT_EQ(s.zoomPresent(), row.slots.empty()) << row.name;
        // Hidden slots count as present: { 9, 10, 0, 0 } makes four.
        EXPECT_EQ(s.thumbnailsPresent(), int(row.slots.size())) << row.name;
        // The status texts all differ, so this requires exactly the mode named in the row to be
        // checked and the others not.
        for (Zoom zoom : kZoomModes)
            EXPECT_EQ(s.isChecked(zoom), zoomStatusText(zoom) == row.zoomText) << row.name;
    }
}

TEST(PreviewStart, OnePageDisablesTheViewMenuAndSpinBoxesButNotTheZoom)
{
    ScriptedRuntime rt;
    PreviewSession one(rt, 1, kImage, kWindow);
    EXPECT_FALSE(one.viewMenuEnabled());
    EXPECT_FALSE(one.spinBoxesEnabled());
    EXPECT_EQ(one.currentPage(), 1);
    // The grid is given as a QSize, with the pages across as its width and the pages down as its
    // height.
    EXPECT_EQ(one.displayedGrid(), QSize(1, 1));
    one.setZoom(Zoom::Percent200);
    EXPECT_EQ(one.zoomText(), "Zoom (200%)");

    PreviewSession many(rt, 3000, kImage, kWindow);
    EXPECT_TRUE(many.viewMenuEnabled());
    EXPECT_TRUE(many.spinBoxesEnabled());
    // The page box's limit follows the report's length, and the tool tip names the same range.
    EXPECT_EQ(many.pageSpinMaximum(), 3000);
    EXPECT_EQ(many.pageSpinToolTip(), "Enter a page number from 1 to 3000");
    EXPECT_EQ(many.zoom(), Zoom::None);
    EXPECT_EQ(many.slotPages(), std::vector<int>({ 1 }));
}

TEST(PreviewGridChange, TakesEffectAtOnceInThumbnailsOrOnTheNextReturnToThem)
{
    ScriptedRuntime rt;
    PreviewSession s(rt, 50, kImage, kWindow);
    s.setZoom(Zoom::Percent100);
    EXPECT_EQ(s.displayedGrid(), QSize(0, 0)); // the zoom image replaced the slots

    // The answer has to be queued before selectDisplay. The window arrives holding the current
    // grid, is edited in place, and 1 accepts it.
    rt.answerWindow<SelectDisplay>([](SelectDisplay& w) {
        EXPECT_EQ(w.pagesAcross, 1);
        w.pagesAcross = 3;
        w.pagesDown = 2;
        return 1;
    });
    s.selectDisplay();
    // Choosing a grid in this window does not leave the zoom, as the across box does. The new grid
    // waits until the click on the zoom image brings the thumbnails back.
    EXPECT_EQ(s.zoom(), Zoom::Percent100); // the zoom stays
    EXPECT_EQ(s.thumbnailsPresent(), 0);
    s.clickZoomImage();
    EXPECT_EQ(s.displayedGrid(), QSize(3, 2));
    EXPECT_EQ(s.thumbnailsPresent(), 6);
    // The session lays out its slots from the window and the page's shape, 647 / 500, so it has to
    // agree with a direct call of thumbnailGrid.
    EXPECT_EQ(s.grid().slot(6), thumbnailGrid(kWindow, 3, 2, 647.0 / 500).slot(6));

    // The window edits the grid in place: values left out of range are pulled in,
    // and closing the window instead of OK keeps them too.
    rt.answerWindow<SelectDisplay>([](SelectDisplay& w) {
        w.pagesAcross = 0;
        w.pagesDown = 15;
        return 2;
    });
    s.selectDisplay();
    // Both values are held between 1 and 10: 0 is raised to 1 and 15 is lowered to 10. One across
    // and ten down then show pages 1-10.
    EXPECT_EQ(s.pagesAcross(), 1);
    EXPECT_EQ(s.pagesDown(), 10);
    EXPECT_EQ(s.thumbnailsPresent(), 10);
    EXPECT_EQ(s.pageText(), "Pages 1-10 of 50");
}

TEST(PreviewOutcome, PrintAnswersOneAndEverythingElseTwo)
{
    ScriptedRuntime rt;
    PreviewSession printed(rt, 2, kImage, kWindow);
    // The response is 2 before anything is chosen, so a preview that ends without Print counts as
    // not printed.
    EXPECT_EQ(printed.response(), 2); // nothing chosen yet
    printed.print();
    EXPECT_TRUE(printed.finished());
    EXPECT_EQ(printed.response(), 1);

    PreviewSession left(rt, 2, kImage, kWindow);
    left.exit();
    EXPECT_TRUE(left.finished());
    EXPECT_EQ(left.response(), 2);
}

TEST(PreviewProcedure, RunsThroughTheRuntimeWithThePages)
{
    const Pages pages = makePages(4);
    struct Row
    {
        const char* name;
        int answer;
        int response;
    };
    // Only an answer of 1 means print; the odd answer 0 shows that any other value is turned into
    // 2.
    for (const Row& row : { Row { "print", 1, 1 }, Row { "exit", 2, 2 }, Row { "odd answer", 0, 2 } }) {
        ScriptedRuntime rt;
        const Pages* seen = nullptr;
        rt.answerWindow<ReportPreview>([&](ReportPreview& m) {
            seen = m.pages;
            return row.answer;
        });
        EXPECT_EQ(reportPreview(rt, pages), row.response) << row.name;
        // The window is given the caller's own list and not a copy, so that list has to live as
        // long as the preview runs.
        EXPECT_EQ(seen, &pages) << row.name;
        EXPECT_EQ(rt.windowsShown(), QStringList({ "REPORTPREVIEW" })) << row.name;
    }

    ScriptedRuntime rt;
    // An empty report gives the same response as leaving the preview, and no window is opened.
    EXPECT_EQ(reportPreview(rt, Pages {}), 2);
    EXPECT_TRUE(rt.windowsShown().isEmpty()); // nothing to show, nothing to print
}

TEST(PreviewSavePdf, WritesTheChosenFileOrSaysWhyNot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Pages pages = makePages(3);

    ScriptedRuntime rt;
    rt.cancelFileDialog();
    // Cancelling is the user's choice and not a failure: the result is false but no message is
    // shown.
    EXPECT_FALSE(savePagesAsPdf(rt, pages));
    EXPECT_TRUE(rt.messages().empty());
    ASSERT_EQ(rt.fileDialogs().size(), 1u);
    EXPECT_EQ(rt.fileDialogs()[0].fileMode, FileDialogMode::Save);
    EXPECT_EQ(rt.fileDialogs()[0].caption, savePdfTitle());

    const QString good = dir.filePath("report.pdf");
    rt.answerSaveFile(good);
    EXPECT_TRUE(savePagesAsPdf(rt, pages));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF-"));

    // The folder does not exist, so the write fails. The user has to get one message that names
    // the chosen path, and no file may be left there.
    const QString nowhere = dir.filePath("no such folder/report.pdf");
    rt.answerSaveFile(nowhere);
    EXPECT_FALSE(savePagesAsPdf(rt, pages));
    ASSERT_EQ(rt.messages().size(), 1u);
    EXPECT_EQ(rt.messages()[0].icon, MessageIcon::Exclamation);
    EXPECT_TRUE(rt.messages()[0].text.contains(nowhere)) << rt.transcript().toStdString();
    EXPECT_FALSE(QFile::exists(nowhere));

    // The catalogue the window has open, chosen in the dialog and confirmed.
    const QString open = test::makeCatalogue(dir.filePath("cards.lkp"), test::numberedCards(2));
    // The catalogue stays open during the save, because the refusal depends on its being held.
    CatalogueFile held(open);
    ASSERT_TRUE(held.open(OpenMode::ReadWrite));
    rt.answerSaveFile(open);
    EXPECT_FALSE(savePagesAsPdf(rt, pages));
    // The runtime keeps all its messages, so the one about the missing folder is still at index 0
    // and the new one follows it.
    ASSERT_EQ(rt.messages().size(), 2u);
    EXPECT_TRUE(rt.messages()[1].text.contains("it is open in this Larkspur window"))
        << rt.transcript().toStdString();
    // The header record and the two cards can still be read through the open file.
    EXPECT_EQ(held.recordCount(), 3);
}

TEST(PrintToFile, WritesThePdfWholeAndNeverOverAnOpenCatalogue)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Pages pages = makePages(3);
    const QString open = test::makeCatalogue(dir.filePath("cards.lkp"), test::numberedCards(2));
    CatalogueFile held(open);
    ASSERT_TRUE(held.open(OpenMode::ReadWrite));

    QPrinter printer(QPrinter::HighResolution);
    // With PDF output the printer writes to a file, so no real printer is needed to go through
    // printTo.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(open);
    QString error;
    EXPECT_FALSE(printTo(printer, pages, error));
    EXPECT_TRUE(error.contains("it is open in this Larkspur window")) << error.toStdString();
    EXPECT_EQ(held.recordCount(), 3);
    // Closed first, so that the reopening below reads what is really in the file.
    held.close();
    CatalogueFile again(open);
    EXPECT_TRUE(again.open(OpenMode::ReadOnly)) << "the catalogue is still one";

    const QString report = dir.filePath("report.pdf");
    // The same printer is used again with another file name: a refused print leaves it fit for the
    // next one.
    printer.setOutputFileName(report);
    error.clear();
    EXPECT_TRUE(printTo(printer, pages, error)) << error.toStdString();
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF-"));
}

// ---- The Qt windows ------------------------------------------------------------

class PreviewDialogTest : public ::testing::Test
{
protected:
    // The pages are stored in the fixture before the dialog is built, because the dialog shows
    // these very pages by address. Handling the pending events lets the window be shown and laid
    // out before a test asks for sizes or visibility.
    void open(int count)
    {
        pages = makePages(count);
        dialog = std::make_unique<PreviewDialog>(rt, pages);
        dialog->show();
        QApplication::processEvents();
    }
    // Zone 2 holds the page text and zone 3 the zoom text.
    QString zone(int n) const { return dialog->statusZone(n)->text(); }
    // pageSlots() also returns slots that are hidden for want of a page, so the visible ones are
    // picked out here.
    std::vector<PageSlot*> shownSlots() const
    {
        std::vector<PageSlot*> shown;
        for (PageSlot* slot : dialog->pageSlots()) {
            if (slot->isVisible())
                shown.push_back(slot);
        }
        return shown;
    }

    ScriptedRuntime rt;
    Pages pages;
    // Declared last and so destroyed first, while the runtime and the pages it refers to still
    // exist.
    std::unique_ptr<PreviewDialog> dialog;
};

TEST_F(PreviewDialogTest, OpensOnThousandsOfPagesPaintingOnlyTheFirst)
{
    open(3000);
    EXPECT_EQ(dialog->windowTitle(), "Report Preview");
    dialog->grab(); // paints the window as the screen would
    // There is one slot for each place in the grid, not for each page, so 3000 pages cost no more
    // than one.
    ASSERT_EQ(dialog->pageSlots().size(), 1u);
    PageSlot* first = dialog->pageSlots()[0];
    // The slot points into the list given to the dialog; the page is not copied.
    EXPECT_EQ(first->page(), &pages[0]);
    EXPECT_EQ(first->paintCount(), 1);
    EXPECT_GT(first->width(), 50);
    EXPECT_EQ(zone(2), "Page 1 of 3000");
    EXPECT_EQ(zone(3), "No Zoom");
    dialog->nextAction()->trigger();
    for (int n : { 2, 3 }) { // what a screen reader reads of the zone
        QAccessibleInterface* status = QAccessible::queryAccessibleInterface(dialog->statusZone(n));
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->text(QAccessible::Name), zone(n)) << "zone " << n;
    }
    EXPECT_EQ(zone(2), "Page 2 of 3000");
    // Back to page 1, which the check that Previous is disabled relies on.
    dialog->previousAction()->trigger();
    EXPECT_EQ(dialog->pageBox()->maximum(), 3000);
    EXPECT_EQ(dialog->pageBox()->toolTip(), "Enter a page number from 1 to 3000");
    EXPECT_TRUE(dialog->viewMenu()->isEnabled());
    EXPECT_FALSE(dialog->previousAction()->isEnabled());
    EXPECT_TRUE(dialog->nextAction()->isEnabled());
    EXPECT_TRUE(dialog->zoomAction(Zoom::None)->isChecked());
}

TEST_F(PreviewDialogTest, ABookOfPackedPagesShowsThePagesOnScreenUnpacked)
{
    pages = makePages(30);
    const PageBook book(pages);
    // open() would hand over the list itself, so the dialog is built here from the book. The list
    // is kept only to compare with.
    dialog = std::make_unique<PreviewDialog>(rt, book);
    dialog->show();
    QApplication::processEvents();
    dialog->grab();
    EXPECT_EQ(zone(2), "Page 1 of 30");
    ASSERT_EQ(dialog->pageSlots().size(), 1u);
    ASSERT_NE(dialog->pageSlots()[0]->page(), nullptr);
    // The contents are compared and not the addresses, since a packed page has to be unpacked into
    // a Page of its own.
    EXPECT_EQ(dialog->pageSlots()[0]->page()->items, pages[0].items);

    dialog->nextAction()->trigger();
    EXPECT_EQ(dialog->pageSlots()[0]->page()->items, pages[1].items);
    dialog->acrossBox()->setValue(3);
    const std::vector<PageSlot*> slots = shownSlots();
    ASSERT_EQ(slots.size(), 3u);
    // The first slot is still on page 2, so three across show pages 2 to 4, which are pages[1] to
    // pages[3].
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(slots[k]->page()->items, pages[1 + k].items) << "slot " << k + 1;
    dialog->grab();

    dialog->zoomAction(Zoom::Percent100)->trigger();
    ASSERT_NE(dialog->zoomView()->page(), nullptr);
    // The zoom opens on the page in the first slot, page 2.
    EXPECT_EQ(dialog->zoomView()->page()->items, pages[1].items);
    dialog->pageBox()->setValue(30);
    // Page 30 is pages[29]. Moving the page box while zoomed changes the page and keeps the mode.
    EXPECT_EQ(dialog->zoomView()->page()->items, pages[29].items);
    dialog->grab();
    EXPECT_EQ(zone(2), "Page 30 of 30");
}

TEST_F(PreviewDialogTest, OnePageLeavesOnlyZoomPrintAndExit)
{
    open(1);
    EXPECT_FALSE(dialog->viewMenu()->isEnabled());
    // Everything that moves between pages or changes the grid is off for a single page, while the
    // zoom below still works.
    for (QAction* action : { dialog->nextAction(), dialog->previousAction(), dialog->jumpAction(),
             dialog->changeDisplayAction() })
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    for (QSpinBox* box : { dialog->pageBox(), dialog->acrossBox(), dialog->downBox() })
        EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(zone(2), "Page 1 of 1");
    dialog->zoomAction(Zoom::Percent50)->trigger();
    EXPECT_EQ(zone(3), "Zoom (50%)");
    EXPECT_TRUE(dialog->zoomView()->isVisible());
}

TEST_F(PreviewDialogTest, GridFromTheSpinBoxesAndClicksOnSlotsAndTheZoomImage)
{
    open(10);
    dialog->acrossBox()->setValue(2);
    dialog->downBox()->setValue(2);
    ASSERT_EQ(shownSlots().size(), 4u);
    EXPECT_EQ(zone(2), "Pages 1-4 of 10");
    // The slots lie side by side, row by row, never overlapping.
    const auto slots = dialog->pageSlots();
    // QRect::right() is the last column inside the rectangle, so a strict "less than" means that
    // not even one column is shared. The same holds for bottom() and the rows.
    EXPECT_LT(slots[0]->geometry().right(), slots[1]->geometry().left());
    EXPECT_LT(slots[0]->geometry().bottom(), slots[2]->geometry().top());

    dialog->nextAction()->trigger();
    EXPECT_EQ(zone(2), "Pages 5-8 of 10");
    // The page box follows the first page on the screen.
    EXPECT_EQ(dialog->pageBox()->value(), 5);

    // The slots are fetched again after the move. The screen shows pages 5-8, so the third slot is
    // page 7.
    PageSlot* third = dialog->pageSlots()[2];
    const QPointF at(third->width() / 2.0, third->height() / 2.0);
    QMouseEvent press(
        QEvent::MouseButtonPress, at, third->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(third, &press);
    EXPECT_EQ(zone(2), "Page 7 of 10");
    EXPECT_EQ(zone(3), "Zoom (Page Width)");
    // In a zoom the slots are removed and not merely hidden, so pointers to them must not be used
    // after the click.
    EXPECT_TRUE(dialog->pageSlots().empty());
    ZoomView* zoom = dialog->zoomView();
    ASSERT_TRUE(zoom->isVisible());
    EXPECT_EQ(zoom->page(), &pages[6]);
    EXPECT_TRUE(dialog->zoomAction(Zoom::PageWidth)->isChecked());
    EXPECT_FALSE(dialog->zoomAction(Zoom::None)->isChecked());
    // At page width the page fits the view: nothing to scroll sideways.
    EXPECT_LE(zoom->pageSize().width(), zoom->viewport()->width());
    EXPECT_EQ(zoom->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    QWidget* view = zoom->viewport();
    // A scroll area gets its mouse events through its viewport, so the click is sent there and not
    // to the ZoomView itself.
    QMouseEvent back(QEvent::MouseButtonPress, QPointF(5, 5), view->mapToGlobal(QPointF(5, 5)),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &back);
    EXPECT_FALSE(zoom->isVisible());
    EXPECT_EQ(shownSlots().size(), 4u);
    // The thumbnails return with the zoomed page in the first slot: 7-10, not the 5-8 they were
    // left at.
    EXPECT_EQ(zone(2), "Pages 7-10 of 10");
}

TEST_F(PreviewDialogTest, TypedValuesOutsideTheirRangeArePulledIn)
{
    open(10);
    struct Row
    {
        const char* name;
        // A pointer to the member function that returns the box, so that one loop can try
        // different boxes of the same dialog.
        QSpinBox* (PreviewDialog::*box)() const;
        const char* typed;
        int value;
    };
    const Row rows[] = {
        { "page above", &PreviewDialog::pageBox, "25", 10 },
        { "page below", &PreviewDialog::pageBox, "0", 1 },
        { "across above", &PreviewDialog::acrossBox, "15", 10 },
        { "down below", &PreviewDialog::downBox, "0", 1 },
    };
    for (const Row& row : rows) {
        QSpinBox* box = (dialog.get()->*row.box)();
        // Typing alone must not be refused, which typeInto checks; the value is pulled into range
        // only when Return enters it.
        typeInto(box, row.typed);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        EXPECT_EQ(box->value(), row.value) << row.name;
    }
    // The rows all work on one dialog, so their results add up: 15 across became 10, 0 down became
    // 1, and the last page typed, 0, became page 1.
    EXPECT_EQ(dialog->session().pagesAcross(), 10);
    EXPECT_EQ(dialog->session().pagesDown(), 1);
    EXPECT_EQ(dialog->session().currentPage(), 1);
}

TEST_F(PreviewDialogTest, PageBoxTakesEveryDigitOfTheLastPage)
{
    open(12000);
    // The box checks its contents at every key: 1, 11, 115, 1150, 11500. With a spin box's default
    // maximum of 99 the third digit would already be refused.
    typeInto(dialog->pageBox(), "11500");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dialog->pageBox(), &enter);
    EXPECT_EQ(zone(2), "Page 11500 of 12000");
}

TEST_F(PreviewDialogTest, PageKeysMoveAndThePopupOffersTheModesChecked)
{
    open(10);
    EXPECT_EQ(dialog->pageDownShortcut()->key(), QKeySequence(Qt::Key_PageDown));
    EXPECT_EQ(dialog->pageUpShortcut()->key(), QKeySequence(Qt::Key_PageUp));
    // The signal is sent directly, so the result does not depend on which widget has the keyboard
    // focus.
    Q_EMIT dialog->pageDownShortcut()->activated();
    EXPECT_EQ(zone(2), "Page 2 of 10");
    Q_EMIT dialog->pageUpShortcut()->activated();
    EXPECT_EQ(zone(2), "Page 1 of 10");

    dialog->zoomAction(Zoom::Percent75)->trigger();
    const std::unique_ptr<QMenu> popup = dialog->makeZoomPopup();
    QStringList texts;
    QStringList checked;
    for (QAction* item : popup->actions()) {
        // A separator has no text to compare, so a dash marks its place in the list.
        texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
        if (item->isChecked())
            checked << item->text();
    }
    EXPECT_EQ(texts, QStringList({ "No Zoom", "-", "Page Width", "50%", "75%", "100%", "200%", "300%" }));
    EXPECT_EQ(checked, QStringList({ "75%" }));

    // Choosing from the real pop-up menu sets that mode.
    QTimer::singleShot(0, [] {
        // This runs inside the menu's own event loop. popUpZoomMenu returns only when the menu has
        // closed, so the timer has to be set before that call.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* item : menu->actions()) {
            // The item is made active first, because Return chooses the active item.
            if (item->text() == "200%")
                menu->setActiveAction(item);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
    });
    dialog->popUpZoomMenu();
    EXPECT_EQ(zone(3), "Zoom (200%)");
    // A fixed scale keeps the bar at all times, whereas at page width it is always off.
    EXPECT_EQ(dialog->zoomView()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // Dismissed, it changes nothing.
    QTimer::singleShot(0, [] {
        // Closing the menu chooses no mode, and the 200% set above has to stay.
        if (QWidget* menu = QApplication::activePopupWidget())
            menu->close();
    });
    dialog->popUpZoomMenu();
    EXPECT_EQ(zone(3), "Zoom (200%)");
}

TEST_F(PreviewDialogTest, JumpAndChangeDisplayGoThroughTheRuntime)
{
    open(10);
    // The prompt is told the current page and the total, and hands the chosen page back in its own
    // field.
    rt.answerWindow<JumpToPage>([](JumpToPage& prompt) {
        EXPECT_EQ(prompt.currentPage, 1);
        EXPECT_EQ(prompt.totalPages, 10);
        prompt.page = 6;
        return 1;
    });
    dialog->jumpAction()->trigger();
    EXPECT_EQ(zone(2), "Page 6 of 10");
    rt.answerWindow<SelectDisplay>([](SelectDisplay& w) {
        w.pagesAcross = 2;
        return 1;
    });
    dialog->changeDisplayAction()->trigger();
    // Page 6 stays in the first slot and the grid is still one down, so two across show pages 6
    // and 7.
    EXPECT_EQ(zone(2), "Pages 6-7 of 10");
    // The spin box has to follow a grid that was changed through the window and not through the
    // box.
    EXPECT_EQ(dialog->acrossBox()->value(), 2);
}

TEST_F(PreviewDialogTest, SaveAsPdfWritesTheFileAndLeavesThePreviewOpen)
{
    open(2);
    QTemporaryDir dir;
    const QString path = dir.filePath("pages.pdf");
    rt.answerSaveFile(path);
    dialog->savePdfAction()->trigger();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(dialog->isVisible());
    // Saving is not a way out of the preview: no response is settled by it, and Print or Exit can
    // still follow.
    EXPECT_FALSE(dialog->session().finished());
}

TEST(PreviewUnderQt, PrintAnswersOneAndExitOrClosingTwo)
{
    const Pages pages = makePages(500);
    struct Row
    {
        const char* name;
        // What the user does while the preview is open. It runs inside the modal loop, before
        // reportPreview returns.
        std::function<void(PreviewDialog*)> act;
        int response;
    };
    const Row rows[] = {
        { "print", [](PreviewDialog* d) { d->printAction()->trigger(); }, 1 },
        { "exit", [](PreviewDialog* d) { d->exitAction()->trigger(); }, 2 },
        { "closed", [](PreviewDialog* d) { d->close(); }, 2 },
        { "zoomed, then print",
            [](PreviewDialog* d) {
                d->zoomAction(Zoom::Percent300)->trigger();
                d->printAction()->trigger();
            },
            1 },
    };
    for (const Row& row : rows) {
        QtRuntime rt;
        // Tells the runtime how to show the preview's windows; this has to come before
        // reportPreview asks for one.
        registerPreviewWindow(rt);
        QString title;
        // Set up before reportPreview, which does not return until the window has closed. The
        // title is copied here and checked after the window is done.
        test::whenModalShown([&](QWidget* modal) {
            title = modal->windowTitle();
            auto* preview = qobject_cast<PreviewDialog*>(modal);
            ASSERT_NE(preview, nullptr);
            row.act(preview);
        });
        EXPECT_EQ(reportPreview(rt, pages), row.response) << row.name;
        EXPECT_EQ(title, "Report Preview") << row.name;
    }
}

TEST(PreviewUnderQt, JumpPromptAnswersThePageOrTheOneBefore)
{
    // Each prompt opens on page 3 of 10. OK gives the typed page, pulled into range, so 99 becomes
    // 10; Cancel gives back 3 whatever was typed.
    struct Row
    {
        const char* name;
        const char* typed;
        bool ok;
        int page;
    };
    const Row rows[] = {
        { "ok", "7", true, 7 },
        { "typed beyond the end", "99", true, 10 },
        { "cancel", "7", false, 3 },
    };
    for (const Row& row : rows) {
        QtRuntime rt;
        registerPreviewWindow(rt);
        test::whenModalShown([&](QWidget* modal) {
            auto* prompt = qobject_cast<JumpToPageDialog*>(modal);
            ASSERT_NE(prompt, nullptr);
            EXPECT_EQ(prompt->windowTitle(), "Jump to a Report Page");
            EXPECT_EQ(prompt->pageBox()->value(), 3);
            EXPECT_EQ(prompt->pageBox()->toolTip(), "Select a page of the report");
            // No Return is sent, so OK has to enter the typed text by itself.
            typeInto(prompt->pageBox(), row.typed);
            (row.ok ? prompt->okButton() : prompt->cancelButton())->click();
        });
        EXPECT_EQ(jumpToPage(rt, 3, 10), row.page) << row.name;
    }
}

TEST(PreviewUnderQt, ChangeDisplayEditsTheGridInPlace)
{
    QtRuntime rt;
    registerPreviewWindow(rt);
    test::whenModalShown([](QWidget* modal) {
        auto* window = qobject_cast<SelectDisplayDialog*>(modal);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), "Change the Report Display");
        window->acrossBox()->setValue(4);
        // The text is still 12 when the window closes, so closing has to read the box and pull the
        // value down to its limit of 10.
        typeInto(window->downBox(), "12"); // typed, not yet entered
        window->close(); // the system menu's close keeps what the boxes show
    });
    // Both are passed by reference and carry the current grid in and the chosen one out, even when
    // the window is closed instead of accepted.
    int across = 1;
    int down = 2;
    selectDisplay(rt, across, down);
    EXPECT_EQ(across, 4);
    EXPECT_EQ(down, 10);
}

} // namespace
