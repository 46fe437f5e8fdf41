#pragma once
// The main window as Qt draws it: a thin view that shows what the logic tells
// it and passes the user's actions on as events. Every control stands at its
// place in dialog units (mainwindow/layout.h) over the tab sheet, named for
// screen readers; the window opens maximized. The sheet sits in a scroll area:
// where the window's client area is smaller than the sheet and its margins (a
// small screen, a large text size), scroll bars reach the rest, and a control
// that gets the focus is scrolled into view.
//
// Only what the user does becomes an event: whatever the logic selects, ticks
// or fills here changes with the control's signals blocked. An entry reports
// Selected when the user moved the focus there (a click, Tab, Backtab or a
// shortcut), never when the window is reactivated, a popup closes or the
// program sets the focus; and when the user first edits the entry that holds
// the focus (a key, paste, drop, input-method text or a choice from its list)
// since the program last showed its text. An entry left with a new text (the
// focus moved on by a click, Tab or the program, or Return pressed) reports
// Accepted; the window going inactive or a menu opening leaves it in the entry.
// When the logic answers by giving the entry the focus again (the collector
// fixes an amount or a date), the click that took the focus does nothing more.
// Escape in an entry reports Reverted.
// The menu's shortcuts reach their items from inside an entry and never edit
// its text. A line of the list clicked is reported once the click's own
// handling is over, so the logic may show the list anew.

#include "mainwindow/window.h"
#include "runtime/qt/dialogunits.h"

#include <QMainWindow>
#include <QRect>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>

class QAction;
class QCheckBox;
class QComboBox;
class QEventLoop;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QRadioButton;
class QScrollArea;
class QTabWidget;

namespace lark {

class ClickDrop;
class FixedLines;
class ListLinesModel;
class PictureBox;
class Runtime;
struct EntryDef;

class QtMainView final : public QMainWindow, public MainView
{
    Q_OBJECT
public:
    // Beeps (text beyond an entry's width) go through `runtime`, which must outlive the window.
    explicit QtMainView(Runtime& runtime, QWidget* parent = nullptr);
    ~QtMainView() override;

    // ---- For tests and tools ----
    QAction* action(Control item) const; // a menu item; null for other controls
    QWidget* widget(Control control) const; // a placed control; null for menu items
    QLineEdit* lineEdit(Control entry) const; // an entry's line (also a combo box's)
    QTabWidget* sheet() const { return m_sheet; }
    QScrollArea* sheetArea() const { return m_sheetArea; } // holds clientArea()
    QWidget* clientArea() const { return m_client; } // the controls' parent
    QListView* list() const { return m_list; }
    // Shows fixed lines, as the logic's lines would show them.
    void setListRows(const QStringList& rows);
    QLabel* statusLabel() const { return m_status; }
    const DialogUnits& dialogUnits() const { return m_du; }

    // ---- MainView ----
    void setEventSink(std::function<void(const Event&)> sink) override;
    void open() override;
    void runEventLoop() override;
    void closeWindow() override;
    void setWindowCaption(const QString& caption) override;
    void setStatusText(const QString& text) override;
    int widthInDialogUnits() const override;
    int heightInDialogUnits() const override;
    void redraw() override;
    void setEnabled(Control control, bool enabled) override;
    bool isEnabled(Control control) const override;
    void setFocus(Control control) override;
    void setText(Control control, const QString& text) override;
    QString text(Control control) const override;
    void place(Control control, const Placement& placement) override;
    QSize sizeOf(Control control) const override;
    int tabCount() const override;
    QString tabCaption(int tab) const override;
    void addTab(const QString& caption) override;
    void removeTab(int tab) override;
    void setTabCaption(int tab, const QString& caption) override;
    void selectTab(int tab) override;
    int selectedTab() const override;
    void showListLines(const ListLines* lines) override;
    void listLinesChanged(int first, int count) override;
    void listLinesInserted(int first, int count) override;
    void listLinesRemoved(int first, int count) override;
    int listRowCount() const override;
    void selectListLine(int line) override;
    int selectedListLine() const override;
    void showRecord(const CardRecord& record) override;
    void selectEntryText(Control entry, int start, int length) override;
    void setChoices(Control combo, const QStringList& choices) override;
    void setChecked(Control checkBox, bool checked) override;
    void setLetter(int letter) override;
    void setPicture(const QString& file) override;
    FocusedEntry focusedEntry() const override;
    void setEntriesReadOnly(bool readOnly) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void send(const Event& event);
    void buildMenus();
    void buildSheetAndList();
    void buildButtons();
    void buildLetters();
    void buildEntryArea();
    void addPlaced(Control control, QWidget* widget);
    void showPicture();
    QSize roomInPixels() const;
    bool isExposed() const;
    void showWhole(QWidget* control); // scrolls the sheet area until `control` is in view
    void fitClientToSheet();
    void setEntryLine(const EntryDef& entry, const QString& text);
    void entryEdited(Control entry, const QString& text);
    void entryFinished(Control entry, QLineEdit* line); // Return, or the focus left it
    QAction* menuShortcut(const QKeyEvent* key) const; // the menu item whose shortcut `key` is
    bool refusesDropDown(QObject* watched, QEvent* event) const;
    void matchComboCase(QObject* watched, QEvent* event); // completion ignores case, matching does not

    Runtime& m_runtime;
    DialogUnits m_du;
    std::function<void(const Event&)> m_sink;
    QScrollArea* m_sheetArea = nullptr;
    QWidget* m_client = nullptr;
    QTabWidget* m_sheet = nullptr;
    QStringList m_tabCaptions; // as given, before any "&" is doubled
    QListView* m_list = nullptr;
    ListLinesModel* m_rows = nullptr;
    std::unique_ptr<FixedLines> m_fixedLines; // what setListRows shows
    PictureBox* m_image = nullptr;
    QString m_pictureFile;
    QLabel* m_status = nullptr;
    std::map<Control, QAction*> m_actions;
    std::map<Control, QWidget*> m_widgets;
    std::map<Control, QRect> m_units; // each placed control's rect in dialog units
    std::map<QObject*, Control> m_entryOf; // entry widgets to their entry
    std::map<QObject*, Control> m_comboLineOf; // the combo boxes' lines to their entry
    // The entries the logic has heard the user enter since it last showed their
    // text: the first edit of any other entry tells it the user entered that one.
    std::set<Control> m_entered;
    bool m_entriesReadOnly = false;
    // The entry losing the focus, and why, until its own handling tells it was left.
    Control m_leaving = Control::None;
    Qt::FocusReason m_leavingReason = Qt::OtherFocusReason;
    ClickDrop* m_clickDrop = nullptr;
    std::array<QRadioButton*, 26> m_letters {};
    int m_letterToggled = 0; // a letter checked by a toggle that no click has reported yet
    QEventLoop* m_loop = nullptr;
    bool m_closing = false;
    bool m_inCloseEvent = false;
};

} // namespace lark
