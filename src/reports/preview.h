#pragma once
// The print preview every report and label run ends with. It shows the rendered
// pages as a grid of thumbnails or as one page at a zoom, lets the collector
// move through them and answers 1 for Print, 2 otherwise.
//
// The report run:
//     const int response = report::reportPreview(runtime(), pages);
//     if (response == WindowResult::Completed) print(pages);
//
// What the window does lives here, free of widgets, in PreviewSession; the Qt
// window (reports/qt/previewdialog.h) only shows the session's state and passes
// the collector's actions on. All sizes of the page area are in window units
// (the window's dialog units).

#include "reports/page.h"
#include "reports/pagebook.h"
#include "runtime/runtime.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace lark::report {

// ---- The window procedures -------------------------------------------------

// The preview's model. The pages are the run's (a book of packed pages, or
// pages held as drawing items); the preview never changes them.
struct ReportPreview
{
    static constexpr std::string_view windowName = "REPORTPREVIEW";
    PageList pages = {};
};

// Shows the pages and returns 1 when the collector chose Print, 2 in every other
// case. An empty list is not shown (there is nothing to print): the answer is 2.
int reportPreview(Runtime& runtime, PageList pages);

// The "Jump to a Report Page" prompt: `page` starts at `currentPage`; OK answers 1
// with the page chosen.
struct JumpToPage
{
    static constexpr std::string_view windowName = "JUMPTOPAGE";
    int currentPage = 1;
    int totalPages = 1;
    int page = 1;
};

// The page to show: the one chosen (pulled into 1..totalPages), or `currentPage`
// when the prompt was cancelled or closed.
int jumpToPage(Runtime& runtime, int currentPage, int totalPages);

// The "Change the Report Display" window: edits the grid in place; OK closes it.
struct SelectDisplay
{
    static constexpr std::string_view windowName = "SELECTDISPLAY";
    int pagesAcross = 1;
    int pagesDown = 1;
};

// Runs the window on the preview's grid; whatever way it closes, the values it
// was left with stay, each pulled into 1..10.
void selectDisplay(Runtime& runtime, int& pagesAcross, int& pagesDown);

// "Save as PDF...": asks for a file name through the save dialog and writes the
// pages there. A failure is shown in a message box and leaves any file that was
// there untouched. False when cancelled or failed.
bool savePagesAsPdf(Runtime& runtime, PageList pages);
QString savePdfTitle(); // "Save the Report as PDF"
QString savePdfFilter(); // "PDF Files|*.pdf|All Files|*.*"

// ---- Zoom modes --------------------------------------------------------------

enum class Zoom
{
    None, // thumbnails
    PageWidth,
    Percent50,
    Percent75,
    Percent100,
    Percent200,
    Percent300,
};
inline constexpr std::array<Zoom, 7> kZoomModes = { Zoom::None, Zoom::PageWidth, Zoom::Percent50,
    Zoom::Percent75, Zoom::Percent100, Zoom::Percent200, Zoom::Percent300 };

QString zoomStatusText(Zoom zoom); // "No Zoom", "Zoom (Page Width)", "Zoom (50%)" ...
QString zoomMenuText(Zoom zoom); // "No &Zoom", "Page &Width", "&50 Percent" ...
QString zoomPopupText(Zoom zoom); // "No Zoom", "Page Width", "50%" ...
// The scale of the five fixed modes (0.5 to 3.0); 0 for no zoom and page width.
double fixedZoomFactor(Zoom zoom);
// Only the fixed modes scroll sideways; page width always fits.
bool hasHorizontalScrollBar(Zoom zoom);

// ---- The thumbnail grid --------------------------------------------------------

inline constexpr int kMaxGrid = 10; // thumbnails across and down: 1 to 10
inline constexpr int kSlotGap = 3; // window units between slots
inline constexpr int kToolbarBand = 18; // of the window's height, held back for the toolbar
inline constexpr int kMinimumWindowWidth = 315;

// The slots' layout for a window size, `across` by `down`, for pages whose height
// is `imageAspect` times their width. Integer division truncates.
struct ThumbnailGrid
{
    int across = 0;
    int down = 0;
    int totalXSeparation = 0; // 3 x across - 1
    int totalYSeparation = 0; // 3 x down - 1
    int maxWidth = 0; // a slot before the aspect correction (at least 1)
    int maxHeight = 0;
    double aspectRatio = 0; // maxHeight / maxWidth
    int width = 0; // a slot, with the page's proportions
    int height = 0;

    int count() const { return across * down; }
    // Slot k (1-based, row by row, left to right), measured from the page area's
    // top left corner.
    QRect slot(int k) const;
};

ThumbnailGrid thumbnailGrid(QSize window, int across, int down, double imageAspect);

// A value typed into a spin box, pulled into its range.
int clampToRange(int value, int minimum, int maximum);

// ---- The preview's state -------------------------------------------------------

class PreviewSession
{
public:
    // `imageCount` pages (at least 1), each `imageSize` in window units, in a
    // window of `window` units (toolbar band included). Starts with one thumbnail
    // at page 1.
    PreviewSession(Runtime& runtime, int imageCount, QSize imageSize, QSize window);

    // ---- What the collector does (each refreshes the state) ----
    void print(); // "&Print" or the printer button: remembers Print; the window closes
    void exit(); // "E&xit", the cross button or closing the window
    void nextPages(); // "&Next Page(s)", Page Down
    void previousPages(); // "&Previous Page(s)", Page Up
    void pageDown() { nextPages(); }
    void pageUp() { previousPages(); }
    void jumpToPage(); // "&Jump to a page": runs the prompt
    void selectDisplay(); // "&Change Display": runs the grid window; the zoom stays
    void setZoom(Zoom zoom); // a Zoom menu item
    // A choice of the magnifier's pop-up menu; nothing when it was dismissed,
    // which changes nothing at all.
    void choosePopupZoom(std::optional<Zoom> zoom);
    void setPage(int page); // the Page spin box: same mode, from that page
    void setPagesAcross(int across); // the Across spin box: back to thumbnails
    void setPagesDown(int down); // the Down spin box: back to thumbnails
    void clickSlot(int k); // left click on thumbnail slot k (1-based): that page at page width
    void clickZoomImage(); // left click on the zoom image: back to thumbnails
    // The window was resized: re-layout only. `zoomViewWidth` is the width the
    // zoom image's page can use (its view less the vertical scroll bar); by
    // default the window's width.
    void resize(QSize window, int zoomViewWidth = -1);

    // ---- The outcome ----
    bool finished() const { return m_finished; }
    bool printChosen() const { return m_print; }
    int response() const; // 1 when Print was chosen, else 2

    // ---- What the window shows ----
    int imageCount() const { return m_imageCount; }
    QSize imageSize() const { return m_imageSize; }
    double imageAspectRatio() const { return m_imageAspect; }
    QSize windowSize() const { return m_window; }
    int currentPage() const { return m_currentPage; }
    int pagesAcross() const { return m_across; }
    int pagesDown() const { return m_down; }
    Zoom zoom() const { return m_zoom; }
    bool isChecked(Zoom zoom) const { return m_zoom == zoom; } // the Zoom menu's check marks

    QSize displayedGrid() const { return m_displayedGrid; } // 0 by 0 when none
    int thumbnailsPresent() const { return m_thumbnailsPresent; }
    bool zoomPresent() const { return m_zoomPresent; }
    const ThumbnailGrid& grid() const { return m_grid; }
    int slotPage(int k) const; // the page slot k shows; 0 when it is hidden or not there
    std::vector<int> slotPages() const; // slotPage(1) .. slotPage(thumbnailsPresent())

    double zoomModifier() const { return m_zoomModifier; } // 0 in thumbnails
    QSize zoomedSize() const; // the page in the zoom image, window units
    bool horizontalScrollBar() const { return hasHorizontalScrollBar(m_zoom); }

    QString pageText() const { return m_pageText; } // status zone 2
    QString zoomText() const { return m_zoomText; } // status zone 3

    bool viewMenuEnabled() const { return m_imageCount > 1; }
    bool spinBoxesEnabled() const { return m_imageCount > 1; }
    bool nextEnabled() const { return m_nextEnabled; }
    bool previousEnabled() const { return m_previousEnabled; }
    int pageSpinMaximum() const { return m_imageCount; }
    QString pageSpinToolTip() const; // "Enter a page number from 1 to N"

private:
    void changeDisplay();
    void positionThumbnails();
    void fillThumbnails();
    void configureZoomRatio();
    void fillZoomControl();

    Runtime& m_runtime;
    int m_imageCount;
    QSize m_imageSize;
    double m_imageAspect;
    QSize m_window;
    int m_zoomViewWidth;

    int m_currentPage = 1;
    int m_across = 1;
    int m_down = 1;
    Zoom m_zoom = Zoom::None;
    QSize m_displayedGrid { 0, 0 };
    int m_thumbnailsPresent = 0;
    bool m_zoomPresent = false;
    ThumbnailGrid m_grid;
    double m_zoomModifier = 0;

    QString m_pageText;
    QString m_zoomText;
    bool m_nextEnabled = false;
    bool m_previousEnabled = false;
    bool m_print = false;
    bool m_finished = false;
};

} // namespace lark::report
