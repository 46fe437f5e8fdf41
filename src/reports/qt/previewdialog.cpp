/*
 * Shows a report's pages in a window that mirrors a PreviewSession, which holds the page, grid and
 * zoom state. Menus, toolbar, shortcuts and clicks on a page change the session through act(), and
 * apply() then copies its state back to the widgets, or closes the window once the session has
 * finished. Pages are fetched through pageAt(), which keeps unpacked copies only while they are on
 * screen. The constructor creates the session late, since it needs the laid-out size of the page
 * area; until then act() and relayout() do nothing.
 */
#include "reports/qt/previewdialog.h"

#include "reports/qt/previewparts.h"
#include "reports/qt/previewprompts.h"
#include "runtime/qt/windowparts.h"
#include "runtime/texts.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

namespace lark::report {

void registerPreviewWindow(Runtime& runtime)
{
    runtime.registerWindow<ReportPreview>([&runtime](ReportPreview& model) {
        // A report without pages opens no window and counts as cancelled; PreviewDialog expects at
        // least one page.
        if (model.pages.empty())
            return WindowResult::Cancelled;
        PreviewDialog dialog(runtime, model.pages, QApplication::activeWindow());
        centreOnScreen(&dialog);
        dialog.exec();
        return dialog.session().response();
    });
    runtime.registerWindow<JumpToPage>([](JumpToPage& model) {
        JumpToPageDialog dialog(model, QApplication::activeWindow());
        return dialog.exec() == QDialog::Accepted ? WindowResult::Completed : WindowResult::Cancelled;
    });
    runtime.registerWindow<SelectDisplay>([](SelectDisplay& model) {
        SelectDisplayDialog dialog(model, QApplication::activeWindow());
        dialog.exec();
        // Completed however the window was closed, because its spin boxes edit the model directly.
        return WindowResult::Completed;
    });
}

namespace {
    QLabel* addPrompt(QToolBar* bar, const QString& text, QWidget* buddy)
    {
        auto* label = new QLabel(text, bar);
        label->setBuddy(buddy);
        label->setContentsMargins(6, 0, 2, 0);
        bar->addWidget(label);
        bar->addWidget(buddy);
        return label;
    }

    // Rounds down to whole units: 801 pixels at 2 pixels a unit give 400. A unit size of zero
    // gives 0 instead of a division by zero.
    int toUnits(int pixels, qreal unitPixels)
    {
        return unitPixels > 0 ? int(pixels / unitPixels) : 0;
    }
} // namespace

PreviewDialog::PreviewDialog(Runtime& runtime, PageList pages, QWidget* parent)
    : QDialog(parent)
    , m_runtime(runtime)
    , m_pages(pages)
{
    setWindowTitle(ReportsText::tr("Report Preview"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setMinimumWidth(m_du.x(kMinimumWindowWidth));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The order matters: the menus need the layout set above, and the toolbar reuses the Print and
    // Exit actions that buildMenus() creates.
    buildMenus();
    buildToolbar();

    m_area = new QWidget(this);
    m_area->setAccessibleName(ReportsText::tr("Pages"));
    m_area->installEventFilter(this);
    layout->addWidget(m_area, 1);
    m_zoomView = new ZoomView([this] { act([this] { m_session->clickZoomImage(); }); }, m_area);
    m_zoomView->hide();

    auto* status = new QStatusBar(this);
    for (size_t zone = 0; zone < m_zones.size(); ++zone) {
        // A zone has no name of its own: a screen reader reads what it says, and
        // hears each change of it.
        m_zones[zone] = new QLabel(status);
        m_zones[zone]->setTextFormat(Qt::PlainText);
        if (zone > 0)
            m_zones[zone]->setMinimumWidth(m_du.x(70));
        status->addWidget(m_zones[zone], zone == 0 ? 1 : 0);
    }
    layout->addWidget(status);

    m_pageUp = new QShortcut(QKeySequence(Qt::Key_PageUp), this);
    m_pageDown = new QShortcut(QKeySequence(Qt::Key_PageDown), this);
    connect(m_pageUp, &QShortcut::activated, this, [this] { act([this] { m_session->pageUp(); }); });
    connect(m_pageDown, &QShortcut::activated, this, [this] { act([this] { m_session->pageDown(); }); });

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // Two thirds of the width and nine tenths of the height: 1920 by 1040 available pixels
        // give a window of 1280 by 936.
        resize(std::max(minimumWidth(), available.width() * 2 / 3), available.height() * 9 / 10);
    }
    layout->activate(); // the page area gets its size before the first layout of the pages

    // The page's natural size on this screen, in window units.
    const QSize imageUnits(int(std::lround(8.5 * logicalDpiX() * 4 / m_du.averageCharWidth())),
        int(std::lround(11.0 * logicalDpiY() * 8 / m_du.fontHeight())));
    const int count = int(pages.size());
    // From here on act() and relayout() take effect. At 96 dpi, with an average character 8 pixels
    // wide and a font 16 high, imageUnits is 408 by 528: 8.5 * 96 * 4 / 8 and 11 * 96 * 8 / 16.
    m_session.emplace(runtime, std::max(1, count), imageUnits, windowUnits());
    m_session->resize(windowUnits(), zoomViewUnits());
    if (m_session->spinBoxesEnabled()) {
        m_pageBox->setRange(1, m_session->pageSpinMaximum());
        // Four digits, or as many as the last page needs.
        m_pageBox->setDigits(std::max(4, int(QString::number(m_session->pageSpinMaximum()).size())));
        m_pageBox->setToolTip(m_session->pageSpinToolTip());
    }
    apply();
}

PreviewDialog::~PreviewDialog() = default;

void PreviewDialog::buildMenus()
{
    auto* bar = new QMenuBar(this);
    static_cast<QVBoxLayout*>(QDialog::layout())->setMenuBar(bar);

    QMenu* file = bar->addMenu(ReportsText::tr("&File"));
    m_print = file->addAction(printerIcon(), ReportsText::tr("&Print"));
    m_print->setToolTip(ReportsText::tr("Print this report"));
    m_savePdf = file->addAction(ReportsText::tr("Save as P&DF..."));
    file->addSeparator();
    m_exit = file->addAction(crossIcon(), ReportsText::tr("E&xit"));
    m_exit->setToolTip(ReportsText::tr("Exit without printing the report"));
    connect(m_print, &QAction::triggered, this, [this] { act([this] { m_session->print(); }); });
    connect(m_exit, &QAction::triggered, this, [this] { act([this] { m_session->exit(); }); });
    // Goes past act(): saving is given the pages, not the session, so there is no new state to
    // show and the window stays open.
    connect(m_savePdf, &QAction::triggered, this, [this] { savePagesAsPdf(m_runtime, m_pages); });

    m_viewMenu = bar->addMenu(ReportsText::tr("&View"));
    m_next = m_viewMenu->addAction(ReportsText::tr("&Next Page(s)"));
    m_previous = m_viewMenu->addAction(ReportsText::tr("&Previous Page(s)"));
    m_jump = m_viewMenu->addAction(ReportsText::tr("&Jump to a page"));
    m_changeDisplay = m_viewMenu->addAction(ReportsText::tr("&Change Display"));
    connect(m_next, &QAction::triggered, this, [this] { act([this] { m_session->nextPages(); }); });
    connect(m_previous, &QAction::triggered, this, [this] { act([this] { m_session->previousPages(); }); });
    connect(m_jump, &QAction::triggered, this, [this] { act([this] { m_session->jumpToPage(); }); });
    connect(
        m_changeDisplay, &QAction::triggered, this, [this] { act([this] { m_session->selectDisplay(); }); });

    QMenu* zoom = bar->addMenu(ReportsText::tr("&Zoom"));
    // m_zoomActions runs parallel to kZoomModes; apply() and zoomAction() rely on the same index
    // meaning the same mode.
    for (size_t i = 0; i < kZoomModes.size(); ++i) {
        const Zoom mode = kZoomModes[i];
        m_zoomActions[i] = zoom->addAction(zoomMenuText(mode));
        m_zoomActions[i]->setCheckable(true);
        connect(m_zoomActions[i], &QAction::triggered, this,
            [this, mode] { act([this, mode] { m_session->setZoom(mode); }); });
    }
}

void PreviewDialog::buildToolbar()
{
    auto* tools = new QToolBar(this);
    tools->setAccessibleName(ReportsText::tr("Toolbar"));
    QDialog::layout()->addWidget(tools);
    tools->addAction(m_print);
    tools->addAction(m_exit);
    m_zoomButton = tools->addAction(magnifierIcon(), ReportsText::tr("Zoom"));
    m_zoomButton->setToolTip(ReportsText::tr("Zoom in on a page of the report"));
    connect(m_zoomButton, &QAction::triggered, this, &PreviewDialog::popUpZoomMenu);
    tools->addSeparator();

    m_pageBox = new PreviewSpinBox(4, tools);
    // A placeholder until the session knows the last page. A new spin box holds 0, so this moves
    // it to 1, before valueChanged is connected below.
    m_pageBox->setRange(1, 1);
    m_pageBox->setMinimumWidth(m_du.x(28));
    m_pageBox->setAccessibleName(ReportsText::tr("Page"));
    addPrompt(tools, ReportsText::tr("&Page:"), m_pageBox);
    m_acrossBox = new PreviewSpinBox(2, tools);
    m_acrossBox->setRange(1, kMaxGrid);
    m_acrossBox->setToolTip(ReportsText::tr("Select the number of thumbnails in a row"));
    m_acrossBox->setAccessibleName(ReportsText::tr("Across"));
    addPrompt(tools, ReportsText::tr("&Across:"), m_acrossBox);
    m_downBox = new PreviewSpinBox(2, tools);
    m_downBox->setRange(1, kMaxGrid);
    m_downBox->setToolTip(ReportsText::tr("Select the number of thumbnails in a column"));
    m_downBox->setAccessibleName(ReportsText::tr("Down"));
    addPrompt(tools, ReportsText::tr("&Down:"), m_downBox);

    connect(m_pageBox, &QSpinBox::valueChanged, this,
        [this](int page) { act([this, page] { m_session->setPage(page); }); });
    connect(m_acrossBox, &QSpinBox::valueChanged, this,
        [this](int across) { act([this, across] { m_session->setPagesAcross(across); }); });
    connect(m_downBox, &QSpinBox::valueChanged, this,
        [this](int down) { act([this, down] { m_session->setPagesDown(down); }); });
}

QAction* PreviewDialog::zoomAction(Zoom zoom) const
{
    for (size_t i = 0; i < kZoomModes.size(); ++i) {
        if (kZoomModes[i] == zoom)
            return m_zoomActions[i];
    }
    return nullptr;
}

// Defined here because the header only declares PreviewSpinBox: converting its pointer to QSpinBox
// needs the full class.
QSpinBox* PreviewDialog::pageBox() const
{
    return m_pageBox;
}

QSpinBox* PreviewDialog::acrossBox() const
{
    return m_acrossBox;
}

QSpinBox* PreviewDialog::downBox() const
{
    return m_downBox;
}

QLabel* PreviewDialog::statusZone(int zone) const
{
    // Zones count from 1: zone 2 is m_zones[1], and 0 or 4 gives null.
    return zone >= 1 && zone <= int(m_zones.size()) ? m_zones[size_t(zone - 1)] : nullptr;
}

std::unique_ptr<QMenu> PreviewDialog::makeZoomPopup() const
{
    auto menu = std::make_unique<QMenu>();
    for (Zoom zoom : kZoomModes) {
        QAction* item = menu->addAction(zoomPopupText(zoom));
        item->setCheckable(true);
        item->setChecked(m_session->isChecked(zoom));
        item->setData(int(zoom));
        if (zoom == Zoom::None)
            menu->addSeparator();
    }
    return menu;
}

void PreviewDialog::popUpZoomMenu()
{
    // The menu must live to the end of the function: the chosen action belongs to it and is still
    // read inside act().
    const std::unique_ptr<QMenu> menu = makeZoomPopup();
    QWidget* button = nullptr;
    if (auto* tools = findChild<QToolBar*>())
        button = tools->widgetForAction(m_zoomButton);
    const QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos();
    QAction* chosen = menu->exec(at);
    if (!chosen)
        return; // dismissed: nothing changes
    act([this, chosen] { m_session->choosePopupZoom(Zoom(chosen->data().toInt())); });
}

// Ends the session before the window closes, so the response read after exec() comes from a
// session that has been told to exit. apply() closes through done(), which does not come back
// here.
void PreviewDialog::reject()
{
    m_session->exit();
    QDialog::reject();
}

// When the resize event arrives the area already has its new size, so relayout() can measure it.
// The event is passed on and the area still handles it.
bool PreviewDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area && event->type() == QEvent::Resize)
        relayout();
    return QDialog::eventFilter(watched, event);
}

// Runs one change on the session, then refreshes the window. Calls made before the session exists
// or after it has finished are dropped, so a late signal changes nothing.
template <class Action> void PreviewDialog::act(Action action)
{
    if (!m_session || m_session->finished())
        return;
    action();
    apply();
}

// Refreshes only the pages; menus, status text and spin boxes are left as they are.
void PreviewDialog::relayout()
{
    if (!m_session)
        return;
    m_session->resize(windowUnits(), zoomViewUnits());
    showPages();
}

void PreviewDialog::showPages()
{
    // Only the pages on screen are unpacked; the others go.
    std::map<int, std::unique_ptr<Page>> shown;
    // The old pages move into `shown`, and pageAt() takes back those still needed; the rest are
    // freed when the function ends, after the slots have their new pointers. For an unpacked book,
    // going from pages 1-4 to 3-6 keeps 3 and 4, copies 5 and 6 and drops 1 and 2.
    std::swap(shown, m_unpacked);
    m_shownBefore = &shown;
    applyThumbnails();
    applyZoom();
    // The pointer refers to a local map, so it is cleared before that map goes.
    m_shownBefore = nullptr;
}

// Tries the cheapest source first: pages already held in memory, then those fetched in this pass,
// then those of the previous screen, and only then a fresh copy. The pointer to an unpacked page
// is good until a later showPages() drops that page.
const Page* PreviewDialog::pageAt(int n)
{
    if (n < 1 || size_t(n) > m_pages.size())
        return nullptr;
    if (const Pages* held = m_pages.held())
        return &(*held)[size_t(n - 1)];
    // A page that is both in a slot and zoomed is found here the second time, so it is not
    // unpacked twice.
    if (auto known = m_unpacked.find(n); known != m_unpacked.end())
        return known->second.get();
    std::unique_ptr<Page> page;
    if (m_shownBefore) {
        if (auto before = m_shownBefore->find(n); before != m_shownBefore->end())
            page = std::move(before->second);
    }
    if (!page)
        page = std::make_unique<Page>(m_pages.copy(size_t(n - 1)));
    return m_unpacked.emplace(n, std::move(page)).first->second.get();
}

QSize PreviewDialog::windowUnits() const
{
    // A horizontal unit is a quarter of the average character width, a vertical one an eighth of
    // the font height. The height passed on is the area's plus kToolbarBand.
    return QSize(toUnits(m_area->width(), m_du.averageCharWidth() / 4),
        toUnits(m_area->height(), m_du.fontHeight() / 8.0) + kToolbarBand);
}

int PreviewDialog::zoomViewUnits() const
{
    // The scroll bar's width is taken off whether or not the bar is showing: an area of 900 pixels
    // with a bar of 20 leaves 880.
    const int bar = m_zoomView->verticalScrollBar()->sizeHint().width();
    return toUnits(std::max(0, m_area->width() - bar), m_du.averageCharWidth() / 4);
}

void PreviewDialog::apply()
{
    const PreviewSession& s = *m_session;
    if (s.finished()) {
        done(s.printChosen() ? QDialog::Accepted : QDialog::Rejected);
        return;
    }
    m_zones[1]->setText(s.pageText());
    m_zones[2]->setText(s.zoomText());

    m_viewMenu->setEnabled(s.viewMenuEnabled());
    m_next->setEnabled(s.viewMenuEnabled() && s.nextEnabled());
    m_previous->setEnabled(s.viewMenuEnabled() && s.previousEnabled());
    m_jump->setEnabled(s.viewMenuEnabled());
    m_changeDisplay->setEnabled(s.viewMenuEnabled());
    for (size_t i = 0; i < kZoomModes.size(); ++i)
        m_zoomActions[i]->setChecked(s.isChecked(kZoomModes[i]));

    // The program sets these: their signals stay quiet.
    const std::pair<PreviewSpinBox*, int> boxes[]
        = { { m_pageBox, s.currentPage() }, { m_acrossBox, s.pagesAcross() }, { m_downBox, s.pagesDown() } };
    for (auto [box, value] : boxes) {
        // Without the blocker setValue() would emit valueChanged and enter act() and apply() again
        // from inside apply().
        const QSignalBlocker quiet(box);
        box->setValue(value);
        box->setEnabled(s.spinBoxesEnabled());
    }
    showPages();
}

void PreviewDialog::applyThumbnails()
{
    const PreviewSession& s = *m_session;
    const size_t wanted = size_t(s.thumbnailsPresent());
    // Slots are numbered from 1 without gaps, so while their number stays the same the old ones
    // fit and only their pages and places change.
    if (m_slots.size() != wanted) {
        for (PageSlot* slot : m_slots)
            delete slot;
        m_slots.clear();
        for (size_t k = 1; k <= wanted; ++k) {
            m_slots.push_back(new PageSlot(
                int(k), [this](int number) { act([this, number] { m_session->clickSlot(number); }); },
                m_area));
        }
    }
    for (PageSlot* slot : m_slots) {
        // Null for a number outside the report, and such a slot is hidden below. New slots need
        // that setVisible() too: a child added to a window already shown starts hidden.
        const Page* page = pageAt(s.slotPage(slot->number()));
        slot->setGeometry(m_du.rect(s.grid().slot(slot->number())));
        slot->setPage(page);
        slot->setVisible(page != nullptr);
    }
}

void PreviewDialog::applyZoom()
{
    const PreviewSession& s = *m_session;
    if (!s.zoomPresent()) {
        m_zoomView->hide();
        return;
    }
    const QSize units = s.zoomedSize();
    m_zoomView->setGeometry(m_area->rect());
    m_zoomView->showPage(pageAt(s.currentPage()), QSize(m_du.x(units.width()), m_du.y(units.height())),
        s.horizontalScrollBar());
    m_zoomView->show();
    // Slots created after the zoom view lie above it, so it has to be raised to cover them.
    m_zoomView->raise();
}

} // namespace lark::report
