#pragma once
// The main window itself: its state, the controls it names, the view
// interface it drives the screen through, the events the view reports, the
// menus, the layout of the controls, the command table with its dispatch, the
// start-up, the window's own commands and its close, and the redraw.

#include "catalogue/cardrecord.h"
#include "catalogue/queues.h"
#include "mainwindow/undolist.h"
#include "runtime/wholefile.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>

namespace lark {

struct MainWindow;

// The controls of the main window, named by what they show or do. The logic
// names a control to the view (enable it, give it the focus, set its text), and
// the view names the control an event came from.

enum class Control : int
{
    None,
    Window,

    // Menu "&File"
    FileNew,
    FileOpen,
    FileSaveAs,
    ConvertToCsv,
    ConvertFromCsv,
    ImportSheet,
    UndoImport,
    ExportSheet,
    FileExit,
    // Menu "&Card"
    CardNew,
    CardDuplicate,
    CardDelete,
    CardSave,
    CardUndo,
    CardRedo,
    CardFind,
    // Menu "&Graphics"
    GraphicView,
    GraphicNew,
    // Menu "&Labels"
    Avery5160,
    BusinessCards5371,
    NoteCard5315,
    ReturnAddress5167,
    FileFolder5066,
    // Menu "&Reports"
    CustomReport,
    PrintCardNameList,
    JustCardNameReport,
    JustBrandReport,
    JustCategoryReport,
    JustThemeReport,
    JustLocationReport,
    JustCardDateReport,
    JustSeriesReport,
    JustTeamReport,
    JustCustom1Report,
    JustCustom2Report,
    JustPositionReport,
    JustBuyDateReport,
    JustValueReport,
    AllFieldsReport,
    NotesIncludedReport,
    CollectionSummary,
    // Menu "&Custom Fields"
    CustomFields,
    // Menu "&Help"
    HelpContents,
    HelpSearch,
    Larkspur,
    Fennick,
    HelpAbout,

    // The eight buttons along the top right, then the picture box's two
    New,
    Duplicate,
    Delete,
    Save,
    Undo,
    Find,
    NotesButton,
    StatisticsButton,
    ImageButton,
    AddButton,
    // The caption pictures under the eight buttons
    AddPic,
    CopyPic,
    DeletePic,
    SavePic,
    UndoPic,
    FindPic,
    NotesPic,
    StatisticsPic,

    Sheet,
    CardList,
    ListByBrand,
    TotalLabel,
    TotalEntries,
    Image,
    PanelUse,
    Letter, // the radio group; its radios follow
    LetterA,
    LetterZ = LetterA + 25,

    // The caption prompts of the eighteen label slots, 1 .. 18
    Fc1,
    Fc18 = Fc1 + 17,

    // The entry controls, in tab order
    CardName,
    Category,
    Brand,
    Theme,
    Location,
    CardNumber,
    Series,
    Value,
    Team,
    CardDate,
    Acquired,
    Custom1,
    Drafted,
    Custom2,
    Condition,
    BuyPrice,
    Position,
    BuyDate,

    // Any entry control of the entry area, in the event table
    EntryArea,

    Count
};

inline constexpr int kControlCount = static_cast<int>(Control::Count);

// "FILENEW", "QUENBYLIST", "KA", "FC10", "TITLE"...: the control's own name.
QString controlName(Control control);
std::optional<Control> controlNamed(const QString& name);

inline Control nth(Control first, int offset)
{
    return static_cast<Control>(static_cast<int>(first) + offset);
}
inline int offsetOf(Control control, Control first)
{
    return static_cast<int>(control) - static_cast<int>(first);
}

// The radio of letter 1 (A) .. 26 (Z).
inline Control letterRadio(int letter)
{
    return nth(Control::LetterA, letter - 1);
}
bool isLetterRadio(Control control);
int letterOf(Control radio); // 1 .. 26

// The prompt of label slot 1 .. 18.
inline Control prompt(int slot)
{
    return nth(Control::Fc1, slot - 1);
}
bool isPrompt(Control control);

bool isEntry(Control control); // one of the eighteen entry controls
bool isMenuItem(Control control);
bool isButton(Control control); // a push button

// What the view reports of the user's actions. Only what the user does becomes
// an event: a tab, list line, check box or entry that the program itself
// changes raises none.

enum class EventKind
{
    Accepted, // a menu item chosen, a button clicked, the check box ticked or cleared,
              // a letter radio chosen, an entry left with a new text
    NewSelection, // another tab or list line selected
    Selected, // the user moved the focus into an entry (a click, Tab, Backtab or a shortcut)
    Edited, // the text of an entry changed as the user typed, pasted or chose from a drop-down
    Reverted, // Escape in an entry: what it shows goes back to what the record holds
    InsertKey, // the Insert key in the list
    DeleteKey, // the Delete key in the list
    FocusGained, // the window became the active one
    FocusLost,
    CloseRequested, // the window's frame asks to close it
};

struct Event
{
    Control control = Control::None;
    EventKind kind = EventKind::Accepted;
    // Accepted: the check box's new state (1 ticked, 0 cleared), the letter (1..26)
    // of a radio. NewSelection: the tab or list line selected (1-based).
    int value = 0;
    QString text; // Accepted, Edited: the entry's text as shown
};

QString eventKindName(EventKind kind);

// The main window's state: one value that its routines share. Texts are held
// clipped (without trailing blanks; the caption's fixed first part alone keeps its 40 characters)
// and compare equal but for trailing blanks. A file name is held whole, however
// long, since a cut path would open or overwrite the wrong file. Record numbers
// are 32-bit everywhere.

// The caption of the fixed first tab, as the logic knows it; the tab shows it translated.
inline constexpr const char* kAllTab = QT_TRANSLATE_NOOP("MainWindow", "ALL");
inline constexpr int kAllTabNumber = 1;

// What the list shows: the three bindings of the active queue.
enum class ListBinding
{
    ShowAll, // every card, under "ALL"
    ShowTab, // the tab's cards, under a category tab
    ShowFind, // the matches, under the find tab, showing their sort keys
};

// The entry list as the view was last told of it (showActiveList), and the
// changes noted to the queue it shows since: how many lines at its head and
// at its tail no change has touched. The view then hears of the lines between
// alone, however long the list.
struct ShownList
{
    bool valid = false; // the view shows the lines of the queue below
    ListBinding binding = ListBinding::ShowAll;
    bool byBrand = false; // "Sort by Brand:" was ticked when it was shown
    int count = 0; // the lines the view was told of
    int length = 0; // the lines of the queue now, as its changes were noted
    int head = 0; // lines untouched at the head, and at the tail
    int tail = 0;
    bool changed = false; // a change was noted since
};

// A catalogue opened and scanned beside the splash, for openCatalogue to show.
struct LoadedCatalogue
{
    QString file; // the catalogue's path when it was loaded
    bool opened = false;
    ErrorState openError; // what its open left in the error state
    QString scanNotice; // what the status bar tells of the scan (scanCatalogue), else empty
};

struct MainState
{
    // ---- The catalogue ----
    QString cataloguePath; // the current catalogue file, its whole path
    QString changeFile; // the target chosen for Save As
    QString titleString; // the fixed first part of the window caption, 40 characters

    // ---- The list ----
    int currentTab = kAllTabNumber; // the selected tab, 1 = "ALL"
    QString currentText = QString::fromLatin1(kAllTab); // caption of the tab listed
    ListBinding binding = ListBinding::ShowAll;
    ShownList shownList; // what the list's view was told of
    bool listByBrand = false; // "Sort by Brand:" is ticked
    int letter = 0; // the letter radio chosen, 1 = A .. 26 = Z
    int totalEntries = 0; // the count of cards, shown after "Total Cards:"
    bool listPartial = false; // the last scan ended at a read error: the file may hold more cards

    // ---- The displayed entry ----
    qint32 currentPointer = 0; // its record number
    QString currentSortKey; // its list key
    QString newSortKey; // the key of the line just clicked, during an automatic save
    qint32 clickedPosition = 0; // the record number of that line: copies of one card share its key
    quint8 currentKeyType = 0; // its line's key type (1 card name, 2 brand), kept with its undo entries
    CardRecord currentRecord; // the record exactly as it was displayed

    // ---- Editing ----
    qint32 pendingAdd = 0; // the placeholder of an unsaved new entry; 0 = none
    int pendingFind = 0; // the find tab's number while it exists; 0 = none
    bool pendingIsCopy = false; // the pending new entry is a copy (Duplicate): it may be saved as it is
    bool recordChanged = false; // a value the entries hold differs from the card displayed
    // An amount or a date entry whose text could not be read, until it is read,
    // given up or another card is shown; the status bar says why. None: no such entry.
    Control refusedEntry = Control::None;

    // ---- Find ----
    QString findString; // the text to find, 30 characters
    bool ignoreCase = false; // "&Ignore Upper/Lower Case" is ticked

    // ---- The picture box ----
    int iWidth = 0; // the picture box's width and height, within the largest box
    int iHeight = 0;

    // ---- The in-memory lists ----
    Queue<IndexRow> allQueue; // one row per listed card
    Queue<IndexRow> tabQueue; // the rows of a category tab or of a find
    UndoList undoQueue; // the actions Undo can take back and Redo can do again
    QString undoCatalogue; // the catalogue the undo list's records are in (endEditingForReload)
    Queue<CategoryRow> categoryQueue; // the distinct categories, one tab each
    Queue<BrandRow> brandQueue; // the distinct brands

    // ---- Start-up ----
    bool newFile = false; // a new catalogue was created during start-up
    std::optional<LoadedCatalogue> loaded; // loaded beside the splash, not yet shown

    MainState();
};

// "'Larkspur'" padded with blanks to 40 characters.
QString titleString();

// The main window as its logic sees it: the operations the routines drive the
// screen with. The Qt window (mainwindow/qt/) implements it; the tests use a
// recording fake. The view shows what it is told and reports what the user does
// as events (above); it decides nothing.
//
// Tabs and list lines are numbered from 1, as the routines count them: tab 1 is
// "ALL". Positions and sizes are in dialog units. Whatever the program selects,
// ticks or fills here changes with the control's signals blocked, so it raises
// no event.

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

// The main window's menu bar: menus in order, each with its items, separators,
// texts and shortcuts. The report items carry no fixed text: the captions of
// the label slots give them theirs.

struct MenuItemDef
{
    Control control; // None: a separator
    const char* text; // null: set from the captions
    const char* shortcut; // "Ctrl+N"; null: none
};

struct MenuDef
{
    const char* name; // "QUENBY" for the card menu, "HELP" for help; else ""
    const char* text;
    std::span<const MenuItemDef> items;
};

std::span<const MenuDef> menuDefs();

// The menu's title as shown, translated.
QString menuTitle(const MenuDef& menu);

// The menu item's fixed text as shown, translated; empty for a report item or a
// control that is no menu item.
QString menuItemText(Control control);

// Where the main window's controls stand, in dialog units, at the unscaled
// layout: the list on the left with "Sort by Brand:", the total and the picture
// box under it, the eight buttons along the top right with their caption
// pictures beneath, the entry area on the right, the letter radios along the
// bottom of the tab sheet. The window is laid out for about 429 units across.

inline constexpr int kLayoutWidth = 429; // the width the layout was drawn for

struct ControlPlace
{
    Control control;
    QRect units;
};

// Every placed control: the sheet, the list and the controls under it, the
// letter group and its 26 radios, the buttons, their pictures, the panel of the
// entry area, and the eighteen prompts and entries.
std::span<const ControlPlace> controlPlaces();
QRect placeOf(Control control); // an empty rect for a control that is not placed

// The room the window's client area must give a sheet standing at `sheet`: the
// sheet's margin from the top left is kept on the right and at the bottom too.
// For the sheet as drawn, 423 by 255 units.
QSize roomForSheet(const QRect& sheet);

struct ButtonDef
{
    Control button;
    const char* text;
    const char* icon; // the icon's name
    Control picture; // the caption picture beneath it; None for the picture box's buttons
    const char* pictureName;
    const char* pictureWord; // what the caption picture says
};

// The eight buttons along the top, in order, then "View Graphic" and "Add Graphic".
std::span<const ButtonDef> buttonDefs();
const ButtonDef* buttonDef(Control button);

// "LA.ICO" for A, "B.ICO" .. "Z.ICO" for the others.
QString letterIconName(int letter);

// The command table of the main window: for each control and event, the
// action that serves it. Dispatch looks the event up here and runs its action;
// an event no row names is ignored. A row whose action is not built yet holds
// null, and its control stays disabled: nothing pretends to work.
//
// A routine that enables a control goes through enableControl(), which leaves a
// control without an action disabled.

using Action = void (*)(MainWindow& w, const Event& event);

struct CommandRow
{
    Control control; // EntryArea: any of the eighteen entries
    EventKind event;
    Action action; // null: not built yet
};

std::span<const CommandRow> commandTable();

// The action for `event` of `control`; null when no row names it or it is not built.
Action actionFor(Control control, EventKind event);

// Whether choosing the control does something: a menu item, a button, the check
// box or a letter radio whose Accepted row holds an action.
bool isBuilt(Control control);

// The controls that are chosen to act: the menu items, the buttons, the check
// box and the letter radios.
bool isCommandControl(Control control);

// Runs the action of `event`. Accepted events of a disabled control are ignored
// (a posted one may meet its control disabled meanwhile).
void dispatch(MainWindow& w, const Event& event);

void enableControl(MainWindow& w, Control control); // only when it is built
void disableControl(MainWindow& w, Control control);
// Disables every command control that is not built.
void disableUnbuiltControls(MainWindow& w);

// The main window's start-up: the captions, the splash (the current catalogue
// loads while it shows), the window, the
// current catalogue (or at first start the example catalogue, or "Newfile.lkp"),
// the first-use notice.

inline constexpr const char* kExampleCatalogue = "Example.lkp";
inline constexpr const char* kNewCatalogue = "Newfile.lkp";

// Everything up to the event loop.
void startUp(MainWindow& w);

// First start (no current catalogue named): "Example.lkp" in the working folder is opened
// as it is. If it cannot be opened, "Newfile.lkp" becomes the current catalogue:
// an existing one is kept as it is, never created anew; a missing one is
// created with its header record and the state notes that it is new. Both names are made
// absolute, so the next start finds them from any folder.
void firstStart(MainWindow& w);

// Creates the current catalogue file with its header record, as a new
// catalogue file is made: closed, created, opened, the header record added,
// closed again; each failure is reported ("Can't Create File", "Can't Open New
// File", "Can't Add First Record") and the next step runs. New and Duplicate
// are enabled afterwards.
void createCatalogueFile(MainWindow& w, const Replacing& replacing = Replacing::anything());

// The commands of the window itself: leaving it, the focus timer, the Help
// menu's pages and About box, and the label editor.

// The close sequence ("E&xit", the frame closing the window, the session
// ending): a marked card is saved as a click on another line would save it,
// then the catalogue file is closed and the window with it. An amount or a
// date that cannot be read keeps the window open, its entry holding the focus.
void closeSequence(MainWindow& w);
// The catalogue file and the window close, nothing saved (the run is over).
void closeNow(MainWindow& w);

// While the window has the focus its timer fires every 20 hundredths of a
// second; nothing answers it, it keeps the event loop turning.
inline constexpr int kFocusTimerHundredths = 20;
void windowFocusGained(MainWindow& w);
void windowFocusLost(MainWindow& w);

// "Go to Larkspur Home Page..." and "Go to Fennick...": the page in the browser.
void productPageCommand(MainWindow& w);
void makerPageCommand(MainWindow& w);
// "About Larkspur ...".
void aboutCommand(MainWindow& w);
// "Set up Custom Field Names": the label editor, then the prompts and the
// report menu texts follow the captions, whichever button closed it.
void customFieldsCommand(MainWindow& w);

// Redisplays the window from the state and the record buffer: the entries show
// the buffer, "Total Cards:" its number, the letter radios and "Sort by Brand:"
// their values; then the whole window is repainted.

void redrawWindow(MainWindow& w);

} // namespace lark
