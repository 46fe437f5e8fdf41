/*
 * Holds the logic of the report preview apart from its drawing: the procedures that open its
 * windows, the table of zoom modes, the thumbnail layout and the state in PreviewSession.
 * Zoom::None shows a grid of thumbnails starting at m_currentPage, and the other modes show that
 * one page enlarged. Actions that change the page, zoom or grid end in changeDisplay(), which
 * works out the sizes, texts and button states again; resize() redoes only the sizing. print() and
 * exit() just set flags, from which response() makes the window's result.
 */
#include "reports/preview.h"

#include "reports/painter.h"
#include "runtime/filefilter.h"
#include "runtime/texts.h"

#include <algorithm>
#include <cassert>

namespace lark::report {

// ---- The window procedures -------------------------------------------------

int reportPreview(Runtime& runtime, PageList pages)
{
    // PreviewSession expects at least one page, so an empty report opens no window.
    if (pages.empty())
        return WindowResult::Cancelled;
    ReportPreview model { pages };
    return runtime.runWindow(model) == WindowResult::Completed ? WindowResult::Completed
                                                               : WindowResult::Cancelled;
}

int jumpToPage(Runtime& runtime, int currentPage, int totalPages)
{
    JumpToPage prompt { currentPage, totalPages, currentPage };
    if (runtime.runWindow(prompt) != WindowResult::Completed)
        return currentPage;
    // A number out of range goes to the nearest page: 99 of 12 gives 12. With a total of 0 the
    // upper bound is still 1.
    return clampToRange(prompt.page, 1, std::max(1, totalPages));
}

void selectDisplay(Runtime& runtime, int& pagesAcross, int& pagesDown)
{
    SelectDisplay window { pagesAcross, pagesDown };
    // The window's result is not looked at: whatever its two fields hold when it closes is clamped
    // and written back to the caller.
    runtime.runWindow(window);
    pagesAcross = clampToRange(window.pagesAcross, 1, kMaxGrid);
    pagesDown = clampToRange(window.pagesDown, 1, kMaxGrid);
}

bool savePagesAsPdf(Runtime& runtime, PageList pages)
{
    // Without a path nothing is written or reported, so false covers both a dismissed dialog and a
    // failed save.
    const std::optional<QString> path = runtime.saveFileDialog(savePdfTitle(), savePdfFilter());
    if (!path)
        return false;
    QString error;
    if (writeBookToPdf(*path, pages, &error))
        return true;
    // Both values go in with one arg() call, so a "%2" in the file name is not taken for the place
    // of the error text.
    runtime.message(ReportsText::tr("Can't save the report as %1|%2").arg(*path, error),
        ReportsText::tr("Save as PDF"), MessageIcon::Exclamation);
    return false;
}

QString savePdfTitle()
{
    return ReportsText::tr("Save the Report as PDF");
}

QString savePdfFilter()
{
    return fileFilter({ { ReportsText::tr("PDF Files"), "*.pdf" }, { ReportsText::tr("All Files"), "*.*" } });
}

// ---- Zoom modes --------------------------------------------------------------

namespace {
    struct ZoomRow
    {
        Zoom zoom;
        const char* status;
        const char* menu;
        const char* popup;
        // The fixed scale, 1.0 being the image's own size; 0 for the modes without one.
        double factor;
    };
    // The texts are only marked for translation here and translated at each use, so they follow
    // the translator installed by then. The first row is also what zoomRow() falls back to.
    constexpr ZoomRow kZoomTable[] = {
        { Zoom::None, QT_TRANSLATE_NOOP("Reports", "No Zoom"), QT_TRANSLATE_NOOP("Reports", "No &Zoom"),
            QT_TRANSLATE_NOOP("Reports", "No Zoom"), 0 },
        { Zoom::PageWidth, QT_TRANSLATE_NOOP("Reports", "Zoom (Page Width)"),
            QT_TRANSLATE_NOOP("Reports", "Page &Width"), QT_TRANSLATE_NOOP("Reports", "Page Width"), 0 },
        { Zoom::Percent50, QT_TRANSLATE_NOOP("Reports", "Zoom (50%)"),
            QT_TRANSLATE_NOOP("Reports", "&50 Percent"), QT_TRANSLATE_NOOP("Reports", "50%"), 0.5 },
        { Zoom::Percent75, QT_TRANSLATE_NOOP("Reports", "Zoom (75%)"),
            QT_TRANSLATE_NOOP("Reports", "&75 Percent"), QT_TRANSLATE_NOOP("Reports", "75%"), 0.75 },
        { Zoom::Percent100, QT_TRANSLATE_NOOP("Reports", "Zoom (100%)"),
            QT_TRANSLATE_NOOP("Reports", "&100 Percent"), QT_TRANSLATE_NOOP("Reports", "100%"), 1.0 },
        { Zoom::Percent200, QT_TRANSLATE_NOOP("Reports", "Zoom (200%)"),
            QT_TRANSLATE_NOOP("Reports", "&200 Percent"), QT_TRANSLATE_NOOP("Reports", "200%"), 2.0 },
        { Zoom::Percent300, QT_TRANSLATE_NOOP("Reports", "Zoom (300%)"),
            QT_TRANSLATE_NOOP("Reports", "&300 Percent"), QT_TRANSLATE_NOOP("Reports", "300%"), 3.0 },
    };

    const ZoomRow& zoomRow(Zoom zoom)
    {
        const auto row = std::find_if(std::begin(kZoomTable), std::end(kZoomTable),
            [zoom](const ZoomRow& r) { return r.zoom == zoom; });
        // Every Zoom value needs a row: a missing one stops a debug build here, while a release
        // build shows it as No Zoom.
        assert(row != std::end(kZoomTable));
        return row != std::end(kZoomTable) ? *row : kZoomTable[0];
    }
} // namespace

QString zoomStatusText(Zoom zoom)
{
    return ReportsText::tr(zoomRow(zoom).status);
}

QString zoomMenuText(Zoom zoom)
{
    return ReportsText::tr(zoomRow(zoom).menu);
}

QString zoomPopupText(Zoom zoom)
{
    return ReportsText::tr(zoomRow(zoom).popup);
}

double fixedZoomFactor(Zoom zoom)
{
    return zoomRow(zoom).factor;
}

bool hasHorizontalScrollBar(Zoom zoom)
{
    // Page Width fits the view by its own calculation and thumbnails do not scroll sideways; both
    // have factor 0, so only the percentages qualify.
    return fixedZoomFactor(zoom) > 0;
}

// ---- The thumbnail grid --------------------------------------------------------

QRect ThumbnailGrid::slot(int k) const
{
    if (k < 1 || k > count())
        return {};
    // Slots are numbered from 1, row by row: with three across, slot 5 is in row 1, column 1, both
    // counted from 0.
    const int row = (k - 1) / across;
    const int column = (k - 1) % across;
    return QRect(1 + column * (width + kSlotGap), 1 + row * (height + kSlotGap), width, height);
}

ThumbnailGrid thumbnailGrid(QSize window, int across, int down, double imageAspect)
{
    ThumbnailGrid grid;
    grid.across = std::max(1, across);
    grid.down = std::max(1, down);
    // Room set aside for the gaps between and around the slots. Three across take 8, so a window
    // 608 wide leaves (608 - 8) / 3 = 200 for each.
    grid.totalXSeparation = 3 * grid.across - 1;
    grid.totalYSeparation = 3 * grid.down - 1;
    // A window too small for the grid still gets slots of one unit, never none
    // (or a division by zero).
    grid.maxWidth = std::max(1, (window.width() - grid.totalXSeparation) / grid.across);
    grid.maxHeight = std::max(1, (window.height() - kToolbarBand - grid.totalYSeparation) / grid.down);
    grid.aspectRatio = double(grid.maxHeight) / grid.maxWidth;
    grid.width = grid.maxWidth;
    grid.height = grid.maxHeight;
    // Aspects are height over width. A taller image keeps the full height and gives up width: a
    // Letter page (about 1.294) in a 200 x 200 slot becomes 154 x 200. A flatter one keeps the
    // width and gives up height.
    if (imageAspect > grid.aspectRatio)
        grid.width = std::max(1, int(grid.maxHeight / imageAspect));
    else
        grid.height = std::max(1, int(grid.maxWidth * imageAspect));
    return grid;
}

int clampToRange(int value, int minimum, int maximum)
{
    // std::clamp is undefined when the maximum is below the minimum, so the maximum is raised
    // first: a range of 1 to 0 gives 1.
    return std::clamp(value, minimum, std::max(minimum, maximum));
}

// ---- The preview's state -------------------------------------------------------

PreviewSession::PreviewSession(Runtime& runtime, int imageCount, QSize imageSize, QSize window)
    : m_runtime(runtime)
    , m_imageCount(std::max(1, imageCount))
    , m_imageSize(
          imageSize.width() > 0 && imageSize.height() > 0 ? imageSize : QSize(kPageWidth, kPageHeight))
    , m_imageAspect(double(m_imageSize.height()) / m_imageSize.width())
    , m_window(window)
    , m_zoomViewWidth(window.width())
{
    // A release build goes on with a count of 1. An image size without area was replaced by the
    // Letter page above, which keeps the aspect from dividing by zero.
    assert(imageCount >= 1);
    changeDisplay();
}

void PreviewSession::print()
{
    // Nothing is printed here: the flag makes response() return Completed, and acting on that is
    // left to whoever ran the window.
    m_print = true;
    m_finished = true;
}

void PreviewSession::exit()
{
    m_finished = true;
}

int PreviewSession::response() const
{
    return m_print ? WindowResult::Completed : WindowResult::Cancelled;
}

void PreviewSession::nextPages()
{
    if (m_zoom == Zoom::None) {
        // Moves by a whole grid, and only if a page is there: of 10 pages, four at a time, the
        // steps are 1, 5, 9, and then it stays at 9.
        if (m_currentPage + m_thumbnailsPresent <= m_imageCount)
            m_currentPage += m_thumbnailsPresent;
    } else if (m_currentPage < m_imageCount) {
        ++m_currentPage;
    }
    changeDisplay();
}

void PreviewSession::previousPages()
{
    // A step past the beginning stops at page 1, so the grid's starting pages can shift: from 3,
    // four at a time, it goes to 1, and Next then leads to 5.
    if (m_zoom == Zoom::None)
        m_currentPage = std::max(1, m_currentPage - m_thumbnailsPresent);
    else if (m_currentPage > 1)
        --m_currentPage;
    changeDisplay();
}

void PreviewSession::jumpToPage()
{
    // The qualifier is needed because this method hides the free function of the same name.
    m_currentPage = report::jumpToPage(m_runtime, m_currentPage, m_imageCount);
    changeDisplay();
}

void PreviewSession::selectDisplay()
{
    // Both counts are changed in place. The zoom stays, so a grid chosen while zoomed appears only
    // on the return to thumbnails.
    report::selectDisplay(m_runtime, m_across, m_down);
    changeDisplay();
}

void PreviewSession::setZoom(Zoom zoom)
{
    m_zoom = zoom;
    changeDisplay();
}

void PreviewSession::choosePopupZoom(std::optional<Zoom> zoom)
{
    if (zoom)
        setZoom(*zoom);
}

void PreviewSession::setPage(int page)
{
    m_currentPage = clampToRange(page, 1, m_imageCount);
    changeDisplay();
}

void PreviewSession::setPagesAcross(int across)
{
    m_across = clampToRange(across, 1, kMaxGrid);
    // Choosing a count leaves the zoomed page, since the grid is visible only without zoom.
    m_zoom = Zoom::None;
    changeDisplay();
}

void PreviewSession::setPagesDown(int down)
{
    m_down = clampToRange(down, 1, kMaxGrid);
    m_zoom = Zoom::None;
    changeDisplay();
}

void PreviewSession::clickSlot(int k)
{
    if (slotPage(k) == 0)
        return; // a hidden slot cannot be clicked
    // Slot 1 already shows m_currentPage, hence k - 1: with the grid starting at 5, a click on
    // slot 3 zooms page 7.
    m_currentPage += k - 1;
    m_zoom = Zoom::PageWidth;
    changeDisplay();
}

void PreviewSession::clickZoomImage()
{
    if (!m_zoomPresent)
        return;
    m_zoom = Zoom::None;
    changeDisplay();
}

void PreviewSession::resize(QSize window, int zoomViewWidth)
{
    m_window = window;
    // A negative width means that none was given, and the whole window's width is used.
    m_zoomViewWidth = zoomViewWidth >= 0 ? zoomViewWidth : window.width();
    if (m_zoom == Zoom::None)
        positionThumbnails();
    else
        configureZoomRatio();
}

int PreviewSession::slotPage(int k) const
{
    if (k < 1 || k > m_thumbnailsPresent)
        return 0;
    // Zero marks a slot without a page: with 10 pages and four slots starting at 9, the slots give
    // 9, 10, 0, 0.
    const int page = m_currentPage + k - 1;
    return page <= m_imageCount ? page : 0;
}

std::vector<int> PreviewSession::slotPages() const
{
    std::vector<int> pages;
    // Empty slots stay in the list as 0, so that entry k - 1 belongs to slot k.
    for (int k = 1; k <= m_thumbnailsPresent; ++k)
        pages.push_back(slotPage(k));
    return pages;
}

QSize PreviewSession::zoomedSize() const
{
    if (!m_zoomPresent)
        return {};
    // Fractions are dropped: 850 x 1100 at 75% gives 637 x 825.
    return QSize(int(m_imageSize.width() * m_zoomModifier), int(m_imageSize.height() * m_zoomModifier));
}

QString PreviewSession::pageSpinToolTip() const
{
    return ReportsText::tr("Enter a page number from 1 to %1").arg(m_imageCount);
}

// What the window shows after each action: thumbnails (rebuilt only when the
// grid changed) or the zoom image, the status texts and Next and Previous.
void PreviewSession::changeDisplay()
{
    if (m_zoom == Zoom::None) {
        m_zoomPresent = false;
        m_zoomModifier = 0;
        if (m_displayedGrid != QSize(m_across, m_down)) {
            m_thumbnailsPresent = m_across * m_down;
            m_displayedGrid = QSize(m_across, m_down);
        }
        // Must follow the update of m_displayedGrid, from which the layout takes its rows and
        // columns.
        positionThumbnails();
        fillThumbnails();
        m_zoomText = zoomStatusText(Zoom::None);
    } else {
        // No slots exist while zoomed. This is why m_displayedGrid is reset below: with an
        // unchanged grid, the count would otherwise stay 0 after zooming out.
        m_thumbnailsPresent = 0;
        m_zoomPresent = true;
        fillZoomControl();
        m_displayedGrid = QSize(0, 0); // the next return to thumbnails rebuilds them
    }
}

void PreviewSession::positionThumbnails()
{
    m_grid = thumbnailGrid(m_window, m_displayedGrid.width(), m_displayedGrid.height(), m_imageAspect);
}

void PreviewSession::fillThumbnails()
{
    if (m_imageCount > 1) {
        m_previousEnabled = m_currentPage != 1;
        // On while a page follows the last slot, the same test as in nextPages(): of 10 pages,
        // four at a time, it is on at 6 and off at 7.
        m_nextEnabled = !(m_imageCount < m_currentPage + m_thumbnailsPresent);
    } else {
        m_previousEnabled = m_nextEnabled = false;
    }
    // The last grid may be only partly filled: 9 with four slots of 10 pages reads "Pages 9-10 of
    // 10".
    const int lastShown = std::min(m_currentPage + m_thumbnailsPresent - 1, m_imageCount);
    if (m_thumbnailsPresent == 1 || m_currentPage == m_imageCount)
        m_pageText = ReportsText::tr("Page %1 of %2").arg(m_currentPage).arg(m_imageCount);
    else
        m_pageText = ReportsText::tr("Pages %1-%2 of %3").arg(m_currentPage).arg(lastShown).arg(m_imageCount);
}

void PreviewSession::configureZoomRatio()
{
    if (m_zoom == Zoom::None)
        return;
    // Page Width scales the image to the view: an 850 wide image in a 425 wide view gets 0.5. It
    // therefore changes with each resize, unlike the fixed percentages.
    m_zoomModifier
        = m_zoom == Zoom::PageWidth ? double(m_zoomViewWidth) / m_imageSize.width() : fixedZoomFactor(m_zoom);
    m_zoomText = zoomStatusText(m_zoom);
}

void PreviewSession::fillZoomControl()
{
    configureZoomRatio();
    m_pageText = ReportsText::tr("Page %1 of %2").arg(m_currentPage).arg(m_imageCount);
    // One page at a time: Next and Previous are there while there is a page to go to.
    m_previousEnabled = m_imageCount > 1 && m_currentPage > 1;
    m_nextEnabled = m_imageCount > 1 && m_currentPage < m_imageCount;
}

} // namespace lark::report
