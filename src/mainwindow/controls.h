#pragma once
// The controls of the main window, named by what they show or do. The logic
// names a control to the view (enable it, give it the focus, set its text), and
// the view names the control an event came from.

#include <QString>

#include <optional>

namespace lark {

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
    ExportSheet,
    FileExit,
    // Menu "&Card"
    CardNew,
    CardDuplicate,
    CardDelete,
    CardSave,
    CardUndo,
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

    // The caption prompts of the eighteen label slots, FC1 .. FC18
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

} // namespace lark
