#pragma once
// The "Report Preview" window as Qt draws it: menus, toolbar, the page area and
// the status bar show a PreviewSession and pass the collector's actions to it.
// Only the pages on screen are painted, so thousands of pages open at once.

#include "reports/preview.h"
#include "runtime/qt/dialogunits.h"

#include <QDialog>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QShortcut;
class QSpinBox;
class QToolButton;

namespace lark {
class Runtime;
}

namespace lark::report {

class PageSlot;
class PreviewSpinBox;
class ZoomView;

// Registers the preview and its two small windows (jump to a page, change the
// display) with `runtime`, which must outlive them.
void registerPreviewWindow(Runtime& runtime);

class PreviewDialog : public QDialog
{
    Q_OBJECT
public:
    // `pages` (at least one) must outlive the window.
    PreviewDialog(Runtime& runtime, PageList pages, QWidget* parent = nullptr);
    ~PreviewDialog() override;

    const PreviewSession& session() const { return *m_session; }

    // The parts tests drive and look at.
    QAction* printAction() const { return m_print; }
    QAction* exitAction() const { return m_exit; }
    QAction* savePdfAction() const { return m_savePdf; }
    QAction* nextAction() const { return m_next; }
    QAction* previousAction() const { return m_previous; }
    QAction* jumpAction() const { return m_jump; }
    QAction* changeDisplayAction() const { return m_changeDisplay; }
    QAction* zoomAction(Zoom zoom) const;
    QAction* zoomButtonAction() const { return m_zoomButton; }
    QMenu* viewMenu() const { return m_viewMenu; }
    QSpinBox* pageBox() const;
    QSpinBox* acrossBox() const;
    QSpinBox* downBox() const;
    QLabel* statusZone(int zone) const; // 1 to 3
    QShortcut* pageUpShortcut() const { return m_pageUp; }
    QShortcut* pageDownShortcut() const { return m_pageDown; }
    std::vector<PageSlot*> pageSlots() const { return m_slots; }
    ZoomView* zoomView() const { return m_zoomView; }

    // The magnifier's pop-up menu, built for the current mode: "No Zoom", a
    // separator, then the six zooms, the current one checked. Each action holds
    // its mode (QAction::data, an int of Zoom).
    std::unique_ptr<QMenu> makeZoomPopup() const;
    // Shows the pop-up at the magnifier button and applies the choice.
    void popUpZoomMenu();

    void reject() override; // "E&xit", Escape or the window's close: no Print

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    template <class Action> void act(Action action);
    void apply(); // shows the session's state
    void showPages(); // the slots and the zoom image
    void applyThumbnails();
    void applyZoom();
    void relayout();
    QSize windowUnits() const;
    int zoomViewUnits() const;

    const Page* pageAt(int n); // page n (1-based), unpacked while it is on screen; null past the end

    Runtime& m_runtime;
    PageList m_pages;
    std::map<int, std::unique_ptr<Page>> m_unpacked; // the pages of a book on screen, by number
    std::map<int, std::unique_ptr<Page>>* m_shownBefore = nullptr; // while the screen is refilled
    DialogUnits m_du;
    std::optional<PreviewSession> m_session;

    QAction* m_print = nullptr;
    QAction* m_savePdf = nullptr;
    QAction* m_exit = nullptr;
    QAction* m_next = nullptr;
    QAction* m_previous = nullptr;
    QAction* m_jump = nullptr;
    QAction* m_changeDisplay = nullptr;
    std::array<QAction*, kZoomModes.size()> m_zoomActions {};
    QAction* m_zoomButton = nullptr;
    QMenu* m_viewMenu = nullptr;
    PreviewSpinBox* m_pageBox = nullptr;
    PreviewSpinBox* m_acrossBox = nullptr;
    PreviewSpinBox* m_downBox = nullptr;
    std::array<QLabel*, 3> m_zones {};
    QShortcut* m_pageUp = nullptr;
    QShortcut* m_pageDown = nullptr;

    QWidget* m_area = nullptr; // the page area: thumbnail slots or the zoom image
    std::vector<PageSlot*> m_slots;
    ZoomView* m_zoomView = nullptr;
};

} // namespace lark::report
