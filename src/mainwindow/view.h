#pragma once
// The main window as its logic sees it: the operations the routines drive the
// screen with. The Qt window (mainwindow/qt/) implements it; the tests use a
// recording fake. The view shows what it is told and reports what the user does
// as events (events.h); it decides nothing.
//
// Tabs and list lines are numbered from 1, as the routines count them: tab 1 is
// "ALL". Positions and sizes are in dialog units. Whatever the program selects,
// ticks or fills here changes with the control's signals blocked, so it raises
// no event.

#include "mainwindow/controls.h"
#include "mainwindow/events.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lark {

struct CardRecord;

// The entry that holds the keyboard focus: its text as shown, and whether the
// user changed that text since the program last showed or committed it.
struct FocusedEntry
{
    Control entry = Control::None; // None: no entry has the focus
    QString text;
    bool changed = false;
};

// The lines a list shows, read as the list draws them: the list holds no
// copy of them. Lines are numbered from 1.
class ListLines
{
public:
    virtual ~ListLines();
    virtual int lineCount() const = 0;
    virtual QString lineText(int line) const = 0;
};

// Coordinates to set; the others stay as they are.
struct Placement
{
    std::optional<int> x;
    std::optional<int> y;
    std::optional<int> width;
    std::optional<int> height;
};

class MainView
{
public:
    virtual ~MainView();

    // Where the view sends the user's events.
    virtual void setEventSink(std::function<void(const Event&)> sink) = 0;

    // ---- The window ----
    virtual void open() = 0; // shows it maximized with the program's icon
    virtual void runEventLoop() = 0; // returns once closeWindow() has run
    virtual void closeWindow() = 0;
    virtual void setWindowCaption(const QString& caption) = 0;
    virtual void setStatusText(const QString& text) = 0; // the status bar; empty clears it
    // The room for the sheet: the window's client area (under the menu bar, over
    // the status bar), as large as it is once the window is maximized on its
    // screen, that is the screen's available area less the frame, the menu bar
    // and the status bar.
    virtual int widthInDialogUnits() const = 0;
    virtual int heightInDialogUnits() const = 0;
    virtual void redraw() = 0; // repaints the whole window

    // ---- Controls by name ----
    virtual void setEnabled(Control control, bool enabled) = 0;
    virtual bool isEnabled(Control control) const = 0;
    virtual void setFocus(Control control) = 0; // no Selected event follows
    // The text of a menu item, a prompt, an entry (as shown) or the total.
    virtual void setText(Control control, const QString& text) = 0;
    virtual QString text(Control control) const = 0;
    virtual void place(Control control, const Placement& placement) = 0;
    virtual QSize sizeOf(Control control) const = 0;

    // ---- The tab sheet ----
    virtual int tabCount() const = 0;
    virtual QString tabCaption(int tab) const = 0;
    virtual void addTab(const QString& caption) = 0; // after the last one
    virtual void removeTab(int tab) = 0;
    virtual void setTabCaption(int tab, const QString& caption) = 0;
    virtual void selectTab(int tab) = 0;
    virtual int selectedTab() const = 0;

    // ---- The list ----
    // The list shows `lines` (null: none) anew, with no line selected. The
    // lines outlive the list's use of them, and every change to them is told
    // below before the list is drawn again: the list counts the lines it was
    // told of, reading their text only as it draws them.
    virtual void showListLines(const ListLines* lines) = 0;
    // Lines `first` .. `first + count - 1` read otherwise now.
    virtual void listLinesChanged(int first, int count) = 0;
    // `count` lines came in at `first`; the lines that stood there moved down.
    virtual void listLinesInserted(int first, int count) = 0;
    // The `count` lines from `first` went; the lines after them moved up.
    virtual void listLinesRemoved(int first, int count) = 0;
    virtual int listRowCount() const = 0; // the lines the list was told of
    virtual void selectListLine(int line) = 0; // 0: none
    virtual int selectedListLine() const = 0; // 0: none

    // ---- The entry area and the controls beside the list ----
    // Every entry shows its field of `record` in its picture.
    virtual void showRecord(const CardRecord& record) = 0;
    // Gives an entry the focus with `length` characters from `start` (1-based,
    // counted in characters) selected; length 0 selects its whole text.
    virtual void selectEntryText(Control entry, int start, int length) = 0;
    // The drop-down list of the category or brand combo box.
    virtual void setChoices(Control combo, const QStringList& choices) = 0;
    virtual void setChecked(Control checkBox, bool checked) = 0;
    // Checks the radio of letter 1 .. 26; any other value checks none.
    virtual void setLetter(int letter) = 0;
    // The picture box's picture file; empty shows the program's "noimage.gif".
    virtual void setPicture(const QString& file) = 0;
    // The entry holding the focus (a text typed into an amount or a date is read
    // into the record only when it is committed).
    virtual FocusedEntry focusedEntry() const = 0;
    // Read-only entries show their text and take the focus but refuse typing,
    // pasting and choosing from a drop-down list.
    virtual void setEntriesReadOnly(bool readOnly) = 0;
};

} // namespace lark
