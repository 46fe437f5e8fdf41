#pragma once
// The main window's state: one value that its routines share. Texts are held
// clipped (without trailing blanks; TITLESTRING alone keeps its 40 characters)
// and compare equal but for trailing blanks. A file name is held whole, however
// long, since a cut path would open or overwrite the wrong file. Record numbers
// are 32-bit everywhere.

#include "catalogue/cardrecord.h"
#include "catalogue/queues.h"

#include <QString>

#include <optional>

namespace lark {

inline constexpr const char* kAllTab = "ALL"; // the caption of the fixed first tab
inline constexpr int kAllTabNumber = 1;

// What the list shows: the three bindings of the active queue.
enum class ListBinding
{
    ShowAll, // ALLQUEUE under "ALL"
    ShowTab, // TABQUEUE under a category tab
    ShowFind, // TABQUEUE under the find tab, showing SORTKEY
};

// The entry list as the view was last told of it (showActiveList), and the
// changes noted to the queue it shows since: how many lines at its head and
// at its tail no change has touched. The view then hears of the lines between
// alone, however long the list.
struct ShownList
{
    bool valid = false; // the view shows the lines of the queue below
    ListBinding binding = ListBinding::ShowAll;
    bool byBrand = false; // LISTBYSTARS when it was shown
    int count = 0; // the lines the view was told of
    int length = 0; // the lines of the queue now, as its changes were noted
    int head = 0; // lines untouched at the head, and at the tail
    int tail = 0;
    bool changed = false; // a change was noted since
};

// A catalogue opened and scanned beside the splash, for OPENCATALOGUE to show.
struct LoadedCatalogue
{
    QString file; // QUENBYFILE when it was loaded
    bool opened = false;
    ErrorState openError; // what its open left in the error state
    QString backupFailed; // the scan's backup could not be written: why
};

struct MainState
{
    // ---- The catalogue ----
    QString cataloguePath; // QUENBYFILE: the current catalogue file, its whole path
    QString changeFile; // CHANGEFILE: the target chosen for Save As
    QString titleString; // TITLESTRING: the fixed first part of the window caption, 40 characters

    // ---- The list ----
    int currentTab = kAllTabNumber; // CURRENTTAB: the selected tab, 1 = "ALL"
    QString currentText = QString::fromLatin1(kAllTab); // CURRENTTEXT: caption of the tab listed
    ListBinding binding = ListBinding::ShowAll;
    ShownList shownList; // what the list's view was told of
    bool listByBrand = false; // LISTBYSTARS: "Sort by Brand:" is ticked
    int letter = 0; // LETTER: the letter radio chosen, 1 = A .. 26 = Z
    int totalEntries = 0; // TOTALENTRIES: shown after "Total Cards:"

    // ---- The displayed entry ----
    qint32 currentPointer = 0; // CURRENTPOINTER: its record number
    QString currentSortKey; // CURRENTSORTKEY: its list key
    QString newSortKey; // NEWSORTKEY: the key of the line just clicked, during an automatic save
    qint32 clickedPosition = 0; // the record number of that line: copies of one card share its key
    quint8 currentKeyType = 0; // CURRENTKEYTYPE
    CardRecord currentRecord; // CURRENTRECORD: the record exactly as it was displayed

    // ---- Editing ----
    qint32 pendingAdd = 0; // PENDINGADD: the placeholder of an unsaved new entry; 0 = none
    int pendingFind = 0; // PENDINGFIND: the find tab's number while it exists; 0 = none
    bool recordChanged = false; // RECORDCHANGED: the user entered a field of the displayed entry

    // ---- Find ----
    QString findString; // FINDSTRING, 30 characters
    bool ignoreCase = false; // IGNORECASE

    // ---- The picture box ----
    int iWidth = 0; // IWIDTH
    int iHeight = 0; // IHEIGHT

    // ---- The in-memory lists ----
    Queue<IndexRow> allQueue; // ALLQUEUE: one row per listed card
    Queue<IndexRow> tabQueue; // TABQUEUE: the rows of a category tab or of a find
    Queue<UndoRow> undoQueue; // UNDOQUEUE
    QString undoCatalogue; // the catalogue the undo list's records are in (editing.h)
    Queue<CategoryRow> categoryQueue; // CATEGORYQUEUE
    Queue<BrandRow> brandQueue; // ARTISTQUEUE

    // ---- Start-up ----
    bool newFile = false; // NEWFILE: a new catalogue was created during start-up
    std::optional<LoadedCatalogue> loaded; // loaded beside the splash, not yet shown

    MainState();
};

// "'Larkspur'" padded with blanks to 40 characters.
QString titleString();

} // namespace lark
