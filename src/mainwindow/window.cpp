/*
 * Holds the main window's fixed tables (control names, menus, layout, commands) and the routines
 * that start it, drive it and close it. startUp gives the view a sink that passes the user's
 * events to dispatch; dispatch finds the table row for the control and event, drops what a closed
 * window or a disabled command sends, and runs the row's action on the shared MainWindow. Start-up
 * order matters: label slots and catalogue path come before the splash, the open window before the
 * fitting, and the catalogue's display after both. Closing passes through closeSequence, which can
 * refuse, and closeNow, which does its work once.
 */
#include "mainwindow/window.h"

#include "catalogue/cataloguefile.h"
#include "catalogue/errorcheck.h"
#include "catalogue/labelslots.h"
#include "catalogue/settings.h"
#include "csv/csvcommands.h"
#include "csv/sheetcommands.h"
#include "mainwindow/captions.h"
#include "mainwindow/editing.h"
#include "mainwindow/filecommands.h"
#include "mainwindow/find.h"
#include "mainwindow/lists.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/summarycommand.h"
#include "reports/customoptions.h"
#include "reports/labels.h"
#include "reports/listings.h"
#include "reports/menutexts.h"
#include "reports/shortreports.h"
#include "runtime/formats.h"
#include "runtime/runtime.h"
#include "runtime/texts.h"
#include "windows/about.h"
#include "windows/help.h"
#include "windows/notices.h"
#include "windows/splash.h"
#include "windows/viewgraphic.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <cstring>
#include <type_traits>
#include <vector>

namespace lark {

// ---- The controls' names ----

namespace {
    // The names of the controls that are not letters or prompts, in enum order.
    struct Named
    {
        Control control;
        const char* name;
    };

    // The names do not follow the enumerators: CardName is "TITLE" and Brand is "ARTIST", so
    // renaming an enumerator leaves its text name as it was. names() files each row under its own
    // control value, so a row out of order still lands in the right place, while a control with no
    // row, and outside the letters and prompts, ends up with an empty name.
    constexpr Named kNames[] = {
        { Control::None, "" },
        { Control::Window, "WINDOW" },
        { Control::FileNew, "FILENEW" },
        { Control::FileOpen, "FILEOPEN" },
        { Control::FileSaveAs, "FILESAVEAS" },
        { Control::ConvertToCsv, "CONVERTTOCSV" },
        { Control::ConvertFromCsv, "CONVERTFROMCSV" },
        { Control::ImportSheet, "IMPORTSHEET" },
        { Control::UndoImport, "UNDOIMPORT" },
        { Control::ExportSheet, "EXPORTSHEET" },
        { Control::FileExit, "FILEEXIT" },
        { Control::CardNew, "QUENBYNEW" },
        { Control::CardDuplicate, "QUENBYDUPLICATE" },
        { Control::CardDelete, "QUENBYDELETE" },
        { Control::CardSave, "QUENBYSAVE" },
        { Control::CardUndo, "QUENBYUNDO" },
        { Control::CardRedo, "CARDREDO" },
        { Control::CardFind, "QUENBYFIND" },
        { Control::GraphicView, "GRAPHICVIEW" },
        { Control::GraphicNew, "GRAPHICNEW" },
        { Control::Avery5160, "AVERY5160" },
        { Control::BusinessCards5371, "BUSINESSCARDS5371" },
        { Control::NoteCard5315, "NOTECARD5315" },
        { Control::ReturnAddress5167, "RETURNADDRESS5167" },
        { Control::FileFolder5066, "FILEFOLDER5066" },
        { Control::CustomReport, "CUSTOMREPORT" },
        { Control::PrintCardNameList, "PRINTTITLELIST" },
        { Control::JustCardNameReport, "JUSTTITLEREPORT" },
        { Control::JustBrandReport, "JUSTARTISTREPORT" },
        { Control::JustCategoryReport, "JUSTCATEGORYREPORT" },
        { Control::JustThemeReport, "JUSTRATINGREPORT" },
        { Control::JustLocationReport, "JUSTLOCATIONREPORT" },
        { Control::JustCardDateReport, "JUSTDATEREPORT" },
        { Control::JustSeriesReport, "JUSTMEDIAREPORT" },
        { Control::JustTeamReport, "JUSTLABELREPORT" },
        { Control::JustCustom1Report, "JUSTCUSTOM1REPORT" },
        { Control::JustCustom2Report, "JUSTCUSTOM2REPORT" },
        { Control::JustPositionReport, "JUSTLENTTOREPORT" },
        { Control::JustBuyDateReport, "JUSTLENTDATEREPORT" },
        { Control::JustValueReport, "JUSTVALUEREPORT" },
        { Control::AllFieldsReport, "TITLEREPORT" },
        { Control::NotesIncludedReport, "TITLEREVIEWREPORT" },
        { Control::CollectionSummary, "COLLECTIONSUMMARY" },
        { Control::CustomFields, "CUSTOMFIELDS" },
        { Control::HelpContents, "HELPCONTENTS" },
        { Control::HelpSearch, "HELPSEARCH" },
        { Control::Larkspur, "LARKSPUR" },
        { Control::Fennick, "FENNICK" },
        { Control::HelpAbout, "HELPABOUT" },
        { Control::New, "NEW" },
        { Control::Duplicate, "DUPLICATE" },
        { Control::Delete, "DELETE" },
        { Control::Save, "SAVE" },
        { Control::Undo, "UNDO" },
        { Control::Find, "FIND" },
        { Control::NotesButton, "COMMENT" },
        { Control::StatisticsButton, "SONGSWINDOW" },
        { Control::ImageButton, "IMAGEBUTTON" },
        { Control::AddButton, "ADDBUTTON" },
        { Control::AddPic, "ADDPIC" },
        { Control::CopyPic, "COPYPIC" },
        { Control::DeletePic, "DELETEPIC" },
        { Control::SavePic, "SAVEPIC" },
        { Control::UndoPic, "UNDOPIC" },
        { Control::FindPic, "FINDPIC" },
        { Control::NotesPic, "REVIEWPIC" },
        { Control::StatisticsPic, "CASTPIC" },
        { Control::Sheet, "SHEET" },
        { Control::CardList, "QUENBYLIST" },
        { Control::ListByBrand, "LISTBYSTARS" },
        { Control::TotalLabel, "TOTALLABEL" },
        { Control::TotalEntries, "TOTALENTRIES" },
        { Control::Image, "IMAGE" },
        { Control::PanelUse, "PANELUSE" },
        { Control::Letter, "LETTER" },
        { Control::CardName, "TITLE" },
        { Control::Category, "CATEGORY" },
        { Control::Brand, "ARTIST" },
        { Control::Theme, "RATING" },
        { Control::Location, "LOCATION" },
        { Control::CardNumber, "LENGTH" },
        { Control::Series, "MEDIA" },
        { Control::Value, "VALUE" },
        { Control::Team, "LABEL" },
        { Control::CardDate, "COPYDATE" },
        { Control::Acquired, "ENGINEER" },
        { Control::Custom1, "CUSTOM1" },
        { Control::Drafted, "PRODUCER" },
        { Control::Custom2, "CUSTOM2" },
        { Control::Condition, "CONDITION" },
        { Control::BuyPrice, "BUYPRICE" },
        { Control::Position, "LENTTO" },
        { Control::BuyDate, "LENDDATE" },
        { Control::EntryArea, "" },
    };

    const std::array<QString, kControlCount>& names()
    {
        // Built on the first call and kept from then on. The enum value is the index, so the table
        // needs the value of each control filed in it to lie below kControlCount.
        static const std::array<QString, kControlCount> table = [] {
            std::array<QString, kControlCount> t;
            for (const Named& n : kNames)
                t[static_cast<size_t>(n.control)] = QString::fromLatin1(n.name);
            for (int letter = 1; letter <= 26; ++letter) {
                // Counting from A makes letter 1 "A" and letter 26 "Z".
                const QChar c = QChar(u'A' + letter - 1);
                // The radio for K is named KA.
                t[static_cast<size_t>(letterRadio(letter))] = c == u'K' ? QStringLiteral("KA") : QString(c);
            }
            for (int slot = 1; slot <= 18; ++slot)
                t[static_cast<size_t>(prompt(slot))] = QStringLiteral("FC%1").arg(slot);
            return t;
        }();
        return table;
    }
} // namespace

// The range test comes before the table is read, so a number cast to Control from outside the enum
// gives a null string and does not read past the array.
QString controlName(Control control)
{
    const int i = static_cast<int>(control);
    return i >= 0 && i < kControlCount ? names()[static_cast<size_t>(i)] : QString();
}

// Searches in enum order and compares exactly, so upper and lower case count: "TITLE" finds
// CardName, "title" finds nothing.
std::optional<Control> controlNamed(const QString& name)
{
    // The empty name belongs to more than one control and so identifies none. Without this test
    // the search would stop at the first nameless control and return it as a match.
    if (name.isEmpty())
        return std::nullopt;
    for (int i = 0; i < kControlCount; ++i) {
        if (names()[static_cast<size_t>(i)] == name)
            return static_cast<Control>(i);
    }
    return std::nullopt;
}

// This test and the ones for prompts, entries, menu items and buttons rest on the order of the
// Control enum. A control inserted between the two ends joins the group, and one moved past an end
// leaves it, with effects on dispatch and on the enlargement of the layout.
bool isLetterRadio(Control control)
{
    return control >= Control::LetterA && control <= Control::LetterZ;
}

// A gives 1 and Z gives 26. The argument is not checked, so test it with isLetterRadio first where
// it may be another control.
int letterOf(Control radio)
{
    return offsetOf(radio, Control::LetterA) + 1;
}

bool isPrompt(Control control)
{
    return control >= Control::Fc1 && control <= Control::Fc18;
}

bool isEntry(Control control)
{
    return control >= Control::CardName && control <= Control::BuyDate;
}

bool isMenuItem(Control control)
{
    return control >= Control::FileNew && control <= Control::HelpAbout;
}

bool isButton(Control control)
{
    return control >= Control::New && control <= Control::AddButton;
}

// ---- The view and its events ----

ListLines::~ListLines() = default;

MainView::~MainView() = default;

QString eventKindName(EventKind kind)
{
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a kind is added. A value outside the enum drops to the empty string below.
    switch (kind) {
    case EventKind::Accepted:
        return QStringLiteral("Accepted");
    case EventKind::NewSelection:
        return QStringLiteral("NewSelection");
    case EventKind::Selected:
        return QStringLiteral("Selected");
    case EventKind::Edited:
        return QStringLiteral("Edited");
    case EventKind::Reverted:
        return QStringLiteral("Reverted");
    case EventKind::InsertKey:
        return QStringLiteral("InsertKey");
    case EventKind::DeleteKey:
        return QStringLiteral("DeleteKey");
    case EventKind::FocusGained:
        return QStringLiteral("FocusGained");
    case EventKind::FocusLost:
        return QStringLiteral("FocusLost");
    case EventKind::CloseRequested:
        return QStringLiteral("CloseRequested");
    }
    return {};
}

// ---- The state ----

QString titleString()
{
    // The name with its two quotes takes 10 characters, so 30 blanks follow it.
    return padToWidth(QStringLiteral("'Larkspur'"), 40);
}

// The call is qualified because the plain name would mean the member being initialised, not the
// free function.
MainState::MainState()
    : titleString(lark::titleString())
{
}

// ---- The menu bar ----

namespace {
    // None together with a null text stands for a separating line between items.
    constexpr MenuItemDef kSeparator { Control::None, nullptr, nullptr };

    // QT_TRANSLATE_NOOP only marks a text for the translation tools; the table keeps the source
    // text. The translation is looked up when menuTitle or menuItemText is called, so it follows
    // the translator installed at that moment.
    constexpr MenuItemDef kFile[] = {
        { Control::FileNew, QT_TRANSLATE_NOOP("MainWindow", "&New Larkspur File..."), nullptr },
        { Control::FileOpen, QT_TRANSLATE_NOOP("MainWindow", "&Open Larkspur File ..."), nullptr },
        { Control::FileSaveAs, QT_TRANSLATE_NOOP("MainWindow", "&Save Larkspur File As ..."), nullptr },
        kSeparator,
        { Control::ConvertToCsv, QT_TRANSLATE_NOOP("MainWindow", "Convert To .CSV (comma-delimited) File..."),
            nullptr },
        { Control::ConvertFromCsv,
            QT_TRANSLATE_NOOP("MainWindow", "Convert From .CSV (comma-delimited) File..."), nullptr },
        { Control::ImportSheet, QT_TRANSLATE_NOOP("MainWindow", "Import Cards from a Spreadsheet (CSV)..."),
            nullptr },
        { Control::UndoImport, QT_TRANSLATE_NOOP("MainWindow", "Undo Import"), nullptr },
        { Control::ExportSheet, QT_TRANSLATE_NOOP("MainWindow", "Export Cards to a Spreadsheet (CSV)..."),
            nullptr },
        kSeparator,
        kSeparator,
        { Control::FileExit, QT_TRANSLATE_NOOP("MainWindow", "E&xit"), nullptr },
    };

    constexpr MenuItemDef kCard[] = {
        { Control::CardNew, QT_TRANSLATE_NOOP("MainWindow", "&New"), "Ctrl+N" },
        { Control::CardDuplicate, QT_TRANSLATE_NOOP("MainWindow", "Duplicate"), "Ctrl+M" },
        { Control::CardDelete, QT_TRANSLATE_NOOP("MainWindow", "&Delete"), "Ctrl+D" },
        { Control::CardSave, QT_TRANSLATE_NOOP("MainWindow", "&Save"), "Ctrl+S" },
        { Control::CardUndo, QT_TRANSLATE_NOOP("MainWindow", "&Undo"), "Ctrl+U" },
        { Control::CardRedo, QT_TRANSLATE_NOOP("MainWindow", "&Redo"), "Ctrl+Y" },
        { Control::CardFind, QT_TRANSLATE_NOOP("MainWindow", "&Find"), "Ctrl+F" },
    };

    constexpr MenuItemDef kGraphics[] = {
        { Control::GraphicView, QT_TRANSLATE_NOOP("MainWindow", "View Graphic"), "Ctrl+I" },
        kSeparator,
        { Control::GraphicNew, QT_TRANSLATE_NOOP("MainWindow", "New Graphic"), "Ctrl+G" },
    };

    // The items are paired with kLabelMenuTexts by index, so a change of order there has to be
    // repeated here, or an item would print another sheet than its text says.
    constexpr MenuItemDef kLabels[] = {
        { Control::Avery5160, kLabelMenuTexts[0], nullptr },
        { Control::BusinessCards5371, kLabelMenuTexts[1], nullptr },
        { Control::NoteCard5315, kLabelMenuTexts[2], nullptr },
        { Control::ReturnAddress5167, kLabelMenuTexts[3], nullptr },
        { Control::FileFolder5066, kLabelMenuTexts[4], nullptr },
    };

    // A null text means that the caption is not fixed here: the report items get theirs from the
    // label slots through showFieldPrintMenu, at start-up and again after the custom names window.
    constexpr MenuItemDef kReports[] = {
        { Control::CustomReport, kCustomReportText, nullptr },
        kSeparator,
        { Control::PrintCardNameList, nullptr, nullptr },
        kSeparator,
        { Control::JustCardNameReport, nullptr, nullptr },
        { Control::JustBrandReport, nullptr, nullptr },
        { Control::JustCategoryReport, nullptr, nullptr },
        { Control::JustThemeReport, nullptr, nullptr },
        { Control::JustLocationReport, nullptr, nullptr },
        { Control::JustCardDateReport, nullptr, nullptr },
        { Control::JustSeriesReport, nullptr, nullptr },
        { Control::JustTeamReport, nullptr, nullptr },
        { Control::JustCustom1Report, nullptr, nullptr },
        { Control::JustCustom2Report, nullptr, nullptr },
        { Control::JustPositionReport, nullptr, nullptr },
        { Control::JustBuyDateReport, nullptr, nullptr },
        kSeparator,
        { Control::JustValueReport, nullptr, nullptr },
        kSeparator,
        { Control::AllFieldsReport, nullptr, nullptr },
        { Control::NotesIncludedReport, nullptr, nullptr },
        kSeparator,
        { Control::CollectionSummary, QT_TRANSLATE_NOOP("MainWindow", "Collection &Summary..."), "Ctrl+T" },
    };

    constexpr MenuItemDef kCustomFields[] = {
        { Control::CustomFields, QT_TRANSLATE_NOOP("MainWindow", "Set up Custom Field Names"), nullptr },
    };

    constexpr MenuItemDef kHelp[] = {
        { Control::HelpContents, QT_TRANSLATE_NOOP("MainWindow", "How to Use Larkspur ..."), nullptr },
        { Control::HelpSearch, QT_TRANSLATE_NOOP("MainWindow", "Search Larkspur Help..."), nullptr },
        kSeparator,
        { Control::Larkspur, QT_TRANSLATE_NOOP("MainWindow", "Go to Larkspur Home Page..."), nullptr },
        kSeparator,
        { Control::Fennick, QT_TRANSLATE_NOOP("MainWindow", "Go to Fennick..."), nullptr },
        kSeparator,
        { Control::HelpAbout, QT_TRANSLATE_NOOP("MainWindow", "About Larkspur ..."), nullptr },
    };

    const MenuDef kMenus[] = {
        { "", QT_TRANSLATE_NOOP("MainWindow", "&File"), kFile },
        { "QUENBY", QT_TRANSLATE_NOOP("MainWindow", "&Card"), kCard },
        { "", QT_TRANSLATE_NOOP("MainWindow", "&Graphics"), kGraphics },
        { "", QT_TRANSLATE_NOOP("MainWindow", "&Labels"), kLabels },
        { "", QT_TRANSLATE_NOOP("MainWindow", "&Reports"), kReports },
        { "", QT_TRANSLATE_NOOP("MainWindow", "&Custom Fields"), kCustomFields },
        { "HELP", QT_TRANSLATE_NOOP("MainWindow", "&Help"), kHelp },
    };
    // The label sheets' items and "Custom Report" share their texts with the
    // report batch form, and so are translated in the reports' context.
    QString shownText(const char* text)
    {
        // The texts are compared by content, not by address, so an equal literal from another
        // source file matches as well. strcmp reads through its argument, so a null text must not
        // get here; menuItemText tests for it first.
        if (std::strcmp(text, kCustomReportText) == 0)
            return ReportsText::tr(text);
        for (const char* label : kLabelMenuTexts) {
            if (std::strcmp(text, label) == 0)
                return ReportsText::tr(text);
        }
        return MainWindowText::tr(text);
    }
} // namespace

std::span<const MenuDef> menuDefs()
{
    return kMenus;
}

QString menuTitle(const MenuDef& menu)
{
    return MainWindowText::tr(menu.text);
}

// Returns the first item that has both this control and a text. Separators and the report items
// without a fixed caption are passed over, so asking for one of them, or for a control that is in
// no menu, gives an empty string.
QString menuItemText(Control control)
{
    for (const MenuDef& menu : kMenus) {
        for (const MenuItemDef& item : menu.items) {
            if (item.control == control && item.text)
                return shownText(item.text);
        }
    }
    return {};
}

// ---- The layout ----

namespace {
    // The order carries meaning. The first eight are the buttons with a caption picture, and both
    // makePlaces and the enlargement of the layout take them by position; "View Graphic" and "Add
    // Graphic" have no picture and must stay behind them. A button inserted among the first eight
    // shifts the places of those after it.
    const ButtonDef kButtons[] = {
        { Control::New, QT_TRANSLATE_NOOP("MainWindow", "Add New Card"), "card3.ICO", Control::AddPic,
            "add.gif", QT_TRANSLATE_NOOP("MainWindow", "Add") },
        { Control::Duplicate, QT_TRANSLATE_NOOP("MainWindow", "Create Duplicate Card"), "card2copy.ICO",
            Control::CopyPic, "Copy.gif", QT_TRANSLATE_NOOP("MainWindow", "Copy") },
        { Control::Delete, QT_TRANSLATE_NOOP("MainWindow", "Delete Card"), "cancel.ICO", Control::DeletePic,
            "delete.gif", QT_TRANSLATE_NOOP("MainWindow", "Delete") },
        { Control::Save, QT_TRANSLATE_NOOP("MainWindow", "Save Card Contents"), "file1.ICO", Control::SavePic,
            "save.gif", QT_TRANSLATE_NOOP("MainWindow", "Save") },
        { Control::Undo, QT_TRANSLATE_NOOP("MainWindow", "Undo Last Operation"), "undo.ICO", Control::UndoPic,
            "undo.gif", QT_TRANSLATE_NOOP("MainWindow", "Undo") },
        { Control::Find, QT_TRANSLATE_NOOP("MainWindow", "Find Matching Card"), "gFind.ICO", Control::FindPic,
            "find.gif", QT_TRANSLATE_NOOP("MainWindow", "Find") },
        { Control::NotesButton, QT_TRANSLATE_NOOP("MainWindow", "Notes About Card"), "bluewrite.ico",
            Control::NotesPic, "notes.gif", QT_TRANSLATE_NOOP("MainWindow", "Notes") },
        { Control::StatisticsButton, QT_TRANSLATE_NOOP("MainWindow", "Enter Player Statistics"), "stats.ico",
            Control::StatisticsPic, "stats.gif", QT_TRANSLATE_NOOP("MainWindow", "Stats") },
        { Control::ImageButton, QT_TRANSLATE_NOOP("MainWindow", "View Graphic"), "", Control::None, "", "" },
        { Control::AddButton, QT_TRANSLATE_NOOP("MainWindow", "Add Graphic"), "", Control::None, "", "" },
    };

    // The prompt and entry of each slot: prompt x, y; entry x, y, width.
    struct EntryPlace
    {
        // Stands for the whole slot: the prompt is found through this entry's definition.
        Control entry;
        int promptX, promptY, entryX, entryY, entryWidth;
    };
    // In each row the prompt starts 2 units below its entry and is 2 units lower in height, so
    // both end level: 65 + 10 and 63 + 12 are both 75. The left entries that share a row with a
    // right-hand prompt are 70 wide and end at 309, clear of the prompt at 317. CardName and
    // Category are wider, ending at 389 and 339, and so have rows of their own.
    constexpr EntryPlace kEntryPlaces[] = {
        { Control::CardName, 203, 65, 239, 63, 150 },
        { Control::Category, 203, 82, 239, 80, 100 },
        { Control::Brand, 203, 98, 239, 96, 70 },
        { Control::Theme, 317, 98, 355, 96, 50 },
        { Control::Location, 203, 115, 239, 113, 70 },
        { Control::CardNumber, 317, 115, 355, 113, 50 },
        { Control::Series, 203, 132, 239, 130, 70 },
        { Control::Value, 317, 132, 355, 130, 50 },
        { Control::Team, 203, 149, 239, 147, 70 },
        { Control::CardDate, 317, 149, 355, 147, 50 },
        { Control::Acquired, 203, 166, 239, 164, 70 },
        { Control::Custom1, 317, 166, 355, 164, 50 },
        { Control::Drafted, 203, 183, 239, 181, 70 },
        { Control::Custom2, 317, 183, 355, 181, 50 },
        { Control::Condition, 203, 200, 239, 198, 70 },
        { Control::BuyPrice, 317, 200, 355, 198, 50 },
        { Control::Position, 203, 216, 239, 214, 70 },
        { Control::BuyDate, 317, 216, 355, 214, 50 },
    };
    constexpr int kEntryHeight = 12;
    constexpr int kPromptHeight = 10;

    // The order of the list is part of the result: resolutionPlaces walks it to enlarge the
    // prompts and entries row by row, with a prompt before its entry.
    std::vector<ControlPlace> makePlaces()
    {
        std::vector<ControlPlace> places = {
            { Control::Sheet, QRect(3, 3, 417, 249) },
            { Control::CardList, QRect(9, 21, 185, 150) },
            { Control::ListByBrand, QRect(15, 180, 64, 10) },
            { Control::TotalLabel, QRect(15, 195, 45, 10) },
            { Control::TotalEntries, QRect(80, 195, 44, 10) },
            { Control::ImageButton, QRect(15, 210, 50, 14) },
            { Control::AddButton, QRect(70, 210, 50, 14) },
            { Control::Image, QRect(130, 175, 60, 56) },
            { Control::PanelUse, QRect(199, 58, 213, 173) },
            { Control::Letter, QRect(19, 235, 26 * 13, 13) },
        };
        // Radio k starts at 19 + 13 * k, which puts A at 19 and Z at 344. Z ends at 357, exactly
        // where the Letter strip above ends (19 + 338).
        for (int k = 0; k < 26; ++k)
            places.push_back({ letterRadio(k + 1), QRect(19 + 13 * k, 235, 13, 13) });
        // Buttons 22 units wide at steps of 25 leave 3 units between them; they run from 205 to
        // 380.
        for (int k = 0; k < 8; ++k)
            places.push_back({ kButtons[k].button, QRect(205 + 25 * k, 22, 22, 22) });
        // Seven captions keep the step of 25, from 207 to 357. The eighth would come to 382 by the
        // same rule but stands at 378, so it is placed by itself after the loop.
        for (int k = 0; k < 7; ++k)
            places.push_back({ kButtons[k].picture, QRect(207 + 25 * k, 45, 20, 9) });
        places.push_back({ Control::StatisticsPic, QRect(378, 45, 20, 9) });
        // A prompt is as wide as the distance to its entry less one unit. For the card name that
        // is 239 - 203 - 1 = 35, so it ends at 238, one unit before the entry; in the right column
        // it is 355 - 317 - 1 = 37.
        for (const EntryPlace& p : kEntryPlaces) {
            // The definition is used without a null test, so an entry added to kEntryPlaces needs
            // an EntryDef as well.
            const EntryDef* entry = entryDef(p.entry);
            // The prompt reaches up to its entry.
            places.push_back(
                { entry->prompt(), QRect(p.promptX, p.promptY, p.entryX - p.promptX - 1, kPromptHeight) });
            places.push_back({ p.entry, QRect(p.entryX, p.entryY, p.entryWidth, kEntryHeight) });
        }
        return places;
    }
} // namespace

std::span<const ControlPlace> controlPlaces()
{
    // Made once and kept until the program ends, so the span handed out stays valid and callers
    // may hold on to it.
    static const std::vector<ControlPlace> places = makePlaces();
    return places;
}

// Gives the place as drawn, not where an enlarged window has put the control. One without a place,
// such as a menu item, gives an empty rectangle at 0, 0.
QRect placeOf(Control control)
{
    for (const ControlPlace& place : controlPlaces()) {
        if (place.control == control)
            return place.units;
    }
    return {};
}

// The margin to the left of the sheet and above it is counted again on the right and below. The
// sheet as drawn needs 2 * 3 + 417 = 423 by 2 * 3 + 249 = 255 units.
QSize roomForSheet(const QRect& sheet)
{
    return { 2 * sheet.x() + sheet.width(), 2 * sheet.y() + sheet.height() };
}

std::span<const ButtonDef> buttonDefs()
{
    return kButtons;
}

// The pointer leads into the static table, so it stays valid and is not the caller's to free. It
// is null for a control that is no button.
const ButtonDef* buttonDef(Control button)
{
    for (const ButtonDef& def : kButtons) {
        if (def.button == button)
            return &def;
    }
    return nullptr;
}

// Letter 1 gives "LA.ICO", 2 gives "B.ICO" and 26 gives "Z.ICO". The number is not checked;
// outside 1 to 26 the name would start with some character that is no letter of the row.
QString letterIconName(int letter)
{
    const QChar c(u'A' + letter - 1);
    return letter == 1 ? QStringLiteral("LA.ICO") : QString(c) + QStringLiteral(".ICO");
}

// ---- The command table and dispatch ----

namespace {
    using K = EventKind;

    // Queues count their rows from 1, so the loop includes count() itself. The record numbers keep
    // the order of the rows, and an empty queue gives an empty vector.
    std::vector<qint32> listedPositions(const Queue<IndexRow>& queue)
    {
        std::vector<qint32> positions;
        for (int i = 1; i <= queue.count(); ++i)
            positions.push_back(queue.at(i).pointer);
        return positions;
    }

    // The Insert and Delete keys in the list act as the menu items: their accept
    // event is posted and meets the item as the user would.
    void postAccept(MainWindow& w, Control item)
    {
        // The lambda runs after this call has returned, so it holds the window's address and a
        // copy of the item, and the window has to outlive the posted event. Because it goes
        // through dispatch, the closed and enabled tests are made at that later moment: a Delete
        // key does nothing while the Delete menu item is disabled.
        MainWindow* window = &w;
        w.runtime.postEvent([window, item] { dispatch(*window, Event { item, K::Accepted, 0, {} }); });
    }

    // A report or label sheet releases the catalogue when it ends: the window reloads it.
    // The displayed card is saved first (as a click on another line would), so
    // the report shows it and the reload drops no edit.
    template <auto Procedure> void thenReload(MainWindow& w, const Event&)
    {
        // If the save does not go through, neither the report nor the reload runs and the card
        // stays as it is on the screen. Each procedure makes its own instance of this template
        // with the signature of an action, which is why its address can stand in the command
        // table.
        if (!saveMarkedCard(w))
            return;
        // Decided at compile time for each procedure: one that accepts the label slots gets them,
        // any other gets the file alone. A procedure that fits neither form does not compile.
        if constexpr (std::is_invocable_v<decltype(Procedure), CatalogueFile&, const LabelSlots&>)
            Procedure(w.file, w.slots);
        else
            Procedure(w.file); // a label sheet prints no caption
        openCatalogue(w);
    }

    // actionFor takes the first row that matches, so a second row for the same control and event
    // would never run. The rows for Letter and EntryArea serve their whole groups through
    // rowControl. A menu item or button without an Accepted row counts as not built, and start-up
    // leaves it disabled.
    const CommandRow kTable[] = {
        // Menu "&File"
        { Control::FileNew, K::Accepted, &fileNew },
        { Control::FileOpen, K::Accepted, &fileOpen },
        { Control::FileSaveAs, K::Accepted, &fileSaveAs },
        // The conversions work on files of their own: nothing here is refreshed.
        { Control::ConvertToCsv, K::Accepted, [](MainWindow&, const Event&) { toCsv(); } },
        { Control::ConvertFromCsv, K::Accepted, [](MainWindow&, const Event&) { fromCsv(); } },
        // The spreadsheet import adds cards to this catalogue: the lists reload,
        // and Undo Import can take the catalogue back to the backup the import
        // made. Both save the displayed card first, so the reload drops no edit
        // and the export holds it.
        { Control::ImportSheet, K::Accepted,
            [](MainWindow& w, const Event&) {
                if (!saveMarkedCard(w))
                    return;
                SheetImportDone done;
                // A false result ends the command with the lists untouched: no reload follows and
                // no import is recorded.
                if (!importSheetCommand(w.runtime, w.file, w.slots, &done))
                    return;
                openCatalogue(w);
                // An import is recorded for undo only if cards came in and there is a backup,
                // because the backup is what Undo Import goes back to.
                if (done.added > 0 && !done.backup.isEmpty())
                    recordImport(w, done.backup, done.added);
            } },
        { Control::UndoImport, K::Accepted, &undoImportCommand },
        { Control::ExportSheet, K::Accepted,
            [](MainWindow& w, const Event&) {
                if (!saveMarkedCard(w))
                    return;
                // The rows come from allQueue whatever tab or find is showing, so the export is
                // not limited to the lines on the screen.
                const QString written
                    = exportSheetCommand(w.runtime, w.file, w.slots, listedPositions(w.state.allQueue));
                // An empty result leaves the status bar alone; passing it on would clear the text
                // shown there.
                if (!written.isEmpty())
                    w.view.setStatusText(written);
            } },
        { Control::FileExit, K::Accepted, [](MainWindow& w, const Event&) { closeSequence(w); } },
        // Menu "&Card"
        { Control::CardNew, K::Accepted, &newEntry },
        { Control::CardDuplicate, K::Accepted, &duplicateEntry },
        { Control::CardDelete, K::Accepted, &deleteEntry },
        { Control::CardSave, K::Accepted, &saveEntry },
        { Control::CardUndo, K::Accepted, &undoLast },
        { Control::CardRedo, K::Accepted, &redoNext },
        { Control::CardFind, K::Accepted, &findEntries },
        // Menu "&Graphics"
        { Control::GraphicView, K::Accepted, &viewGraphicThenSave },
        { Control::GraphicNew, K::Accepted, &newGraphicCommand },
        // Menu "&Labels": each prints, then reloads the catalogue
        { Control::Avery5160, K::Accepted, &thenReload<&report::avery5160> },
        { Control::BusinessCards5371, K::Accepted, &thenReload<&report::businessCards5371> },
        { Control::NoteCard5315, K::Accepted, &thenReload<&report::noteCard5315> },
        { Control::ReturnAddress5167, K::Accepted, &thenReload<&report::returnAddress5167> },
        { Control::FileFolder5066, K::Accepted, &thenReload<&report::fileFolder5066> },
        // Menu "&Reports": each prints, then reloads the catalogue
        // The options window runs the report on "Print"; a cancelled window left the catalogue alone.
        { Control::CustomReport, K::Accepted,
            [](MainWindow& w, const Event&) {
                if (!saveMarkedCard(w))
                    return;
                // The field list is built from the label slots at each call, so it follows the
                // captions as they stand now.
                report::customOptions(w.file, w.slots, buildTempFieldQueue(w.slots));
                if (!report::customReportState().cancelPrint)
                    openCatalogue(w);
            } },
        { Control::PrintCardNameList, K::Accepted, &thenReload<&report::printCardNameList> },
        { Control::JustCardNameReport, K::Accepted, &thenReload<&report::justCardNameReport> },
        { Control::JustBrandReport, K::Accepted, &thenReload<&report::justBrandReport> },
        { Control::JustCategoryReport, K::Accepted, &thenReload<&report::justCategoryReport> },
        { Control::JustThemeReport, K::Accepted, &thenReload<&report::justThemeReport> },
        { Control::JustLocationReport, K::Accepted, &thenReload<&report::justLocationReport> },
        { Control::JustCardDateReport, K::Accepted, &thenReload<&report::justCardDateReport> },
        { Control::JustSeriesReport, K::Accepted, &thenReload<&report::justSeriesReport> },
        { Control::JustTeamReport, K::Accepted, &thenReload<&report::justTeamReport> },
        { Control::JustCustom1Report, K::Accepted, &thenReload<&report::justCustom1Report> },
        { Control::JustCustom2Report, K::Accepted, &thenReload<&report::justCustom2Report> },
        { Control::JustPositionReport, K::Accepted, &thenReload<&report::justPositionReport> },
        { Control::JustBuyDateReport, K::Accepted, &thenReload<&report::justBuyDateReport> },
        { Control::JustValueReport, K::Accepted, &thenReload<&report::justValueReport> },
        { Control::AllFieldsReport, K::Accepted, &thenReload<&report::allFieldsReport> },
        { Control::NotesIncludedReport, K::Accepted, &thenReload<&report::notesIncludedReport> },
        // The summary only reads the catalogue: nothing is reloaded after it.
        { Control::CollectionSummary, K::Accepted, &summaryCommand },
        // Menu "&Custom Fields"
        { Control::CustomFields, K::Accepted, [](MainWindow& w, const Event&) { customFieldsCommand(w); } },
        // Menu "&Help"
        { Control::HelpContents, K::Accepted, [](MainWindow& w, const Event&) { helpContents(w.runtime); } },
        { Control::HelpSearch, K::Accepted, [](MainWindow& w, const Event&) { helpSearch(w.runtime); } },
        { Control::Larkspur, K::Accepted, [](MainWindow& w, const Event&) { productPageCommand(w); } },
        { Control::Fennick, K::Accepted, [](MainWindow& w, const Event&) { makerPageCommand(w); } },
        { Control::HelpAbout, K::Accepted, [](MainWindow& w, const Event&) { aboutCommand(w); } },
        // The buttons
        { Control::New, K::Accepted, &newEntry },
        { Control::Duplicate, K::Accepted, &duplicateEntry },
        { Control::Delete, K::Accepted, &deleteEntry },
        { Control::Save, K::Accepted, &saveEntry },
        { Control::Undo, K::Accepted, &undoLast },
        { Control::Find, K::Accepted, &findEntries },
        { Control::NotesButton, K::Accepted, &notesCommand },
        { Control::StatisticsButton, K::Accepted, &statisticsCommand },
        // The viewer changes nothing, so nothing is saved after it.
        { Control::ImageButton, K::Accepted,
            [](MainWindow& w, const Event&) { viewGraphic(w.runtime, w.file.record); } },
        { Control::AddButton, K::Accepted, &newGraphicCommand },
        // The other controls
        { Control::Sheet, K::NewSelection, &tabChange },
        { Control::Letter, K::Accepted, &letterJump },
        { Control::CardList, K::NewSelection, &listLineSelected },
        { Control::CardList, K::InsertKey,
            [](MainWindow& w, const Event&) { postAccept(w, Control::CardNew); } },
        { Control::CardList, K::DeleteKey,
            [](MainWindow& w, const Event&) { postAccept(w, Control::CardDelete); } },
        { Control::ListByBrand, K::Accepted, &sortToggle },
        { Control::EntryArea, K::Selected, &changeMarking },
        { Control::EntryArea, K::Edited, &entryChanged },
        { Control::EntryArea, K::Accepted, &entryAccepted },
        { Control::EntryArea, K::Reverted, &entryChangeGivenUp },
        { Control::Window, K::FocusGained, [](MainWindow& w, const Event&) { windowFocusGained(w); } },
        { Control::Window, K::FocusLost, [](MainWindow& w, const Event&) { windowFocusLost(w); } },
        { Control::Window, K::CloseRequested, [](MainWindow& w, const Event&) { closeSequence(w); } },
    };

    // Turns a control into the one its table row names: CardName becomes EntryArea, the radio for
    // C becomes Letter, and other controls stand for themselves.
    Control rowControl(Control control)
    {
        if (isEntry(control))
            return Control::EntryArea;
        if (isLetterRadio(control))
            return Control::Letter;
        return control;
    }
} // namespace

std::span<const CommandRow> commandTable()
{
    return kTable;
}

// Null means that no row fits; dispatch then ignores the event, and isBuilt calls the control not
// built. Only the lookup uses the group's control: the event is passed on unchanged, so an action
// for EntryArea can still tell which entry raised it.
Action actionFor(Control control, EventKind event)
{
    const Control row = rowControl(control);
    for (const CommandRow& r : kTable) {
        if (r.control == row && r.event == event)
            return r.action;
    }
    return nullptr;
}

// Names the controls that act as commands and can be switched off as such. The sheet, the card
// list and the entries are left out, so dispatch passes their events without asking whether they
// are enabled, and enableControl does not hold them back.
bool isCommandControl(Control control)
{
    return isMenuItem(control) || isButton(control) || control == Control::ListByBrand
        || control == Control::Letter || isLetterRadio(control);
}

// Looks at Accepted alone. The card list, for instance, has rows for other events and still counts
// as not built, which has no effect because it is no command control.
bool isBuilt(Control control)
{
    return actionFor(control, EventKind::Accepted) != nullptr;
}

void dispatch(MainWindow& w, const Event& event)
{
    // Events that arrive after closeNow has set the flag, such as a posted Insert key, end here
    // before they can reach the closed file.
    if (w.closed)
        return;
    const Action action = actionFor(event.control, event.kind);
    if (!action)
        return;
    // This test has to stand before the state is changed below: a disabled "Sort by Brand:" must
    // not alter listByBrand while its action is held back. It asks at the moment the event is
    // handled, not when it was posted, and it concerns Accepted events only.
    if (event.kind == EventKind::Accepted && isCommandControl(event.control)
        && !w.view.isEnabled(event.control))
        return;
    // The controls bound to a variable of the state set it before their action runs.
    if (event.kind == EventKind::Accepted && event.control == Control::ListByBrand)
        w.state.listByBrand = event.value != 0;
    if (event.kind == EventKind::Accepted && event.control == Control::Letter)
        w.state.letter = event.value;
    action(w, event);
}

// A command is enabled only if it has an action, so routines can enable whole groups of controls
// without bringing back one that start-up disabled for good. Controls that are no commands are
// enabled without this question.
void enableControl(MainWindow& w, Control control)
{
    if (!isCommandControl(control) || isBuilt(control))
        w.view.setEnabled(control, true);
}

void disableControl(MainWindow& w, Control control)
{
    w.view.setEnabled(control, false);
}

void disableUnbuiltControls(MainWindow& w)
{
    // Going through the whole enum catches a new menu item or button that has no row yet, with no
    // separate list to keep up to date.
    for (int i = 0; i < kControlCount; ++i) {
        const auto control = static_cast<Control>(i);
        if (isCommandControl(control) && !isBuilt(control))
            disableControl(w, control);
    }
}

// ---- Start-up ----

MainWindow::MainWindow(
    MainView& view, Runtime& runtime, CatalogueFile& file, SettingsFile& settings, LabelSlots& slots)
    : view(view)
    , runtime(runtime)
    , file(file)
    , settings(settings)
    , slots(slots)
{
}

void mainWindow(MainWindow& w)
{
    startUp(w);
    // The loop ends through closeWindow, so it is not entered when the window was already closed
    // during start-up.
    if (!w.closed)
        w.view.runEventLoop();
    // closeSequence can refuse while an entry holds an amount or date it cannot read. The event
    // loop is over by now and the user can no longer correct it, so closeNow follows and closes in
    // any case. After an ordinary close both return at once on the closed flag.
    closeSequence(w);
    closeNow(w);
}

void startUp(MainWindow& w)
{
    MainState& s = w.state;

    // The window's controls report to the dispatcher; what is not built stays disabled.
    MainWindow* window = &w;
    // Set before the window opens, so the first events already find their way to dispatch. The
    // sink keeps the window's address, so the MainWindow must live as long as the view may call
    // it.
    w.view.setEventSink([window](const Event& event) { dispatch(*window, event); });
    disableUnbuiltControls(w);

    // The slots have to be filled before showFieldPrintMenu and showFieldComma put their texts on
    // the window further down.
    loadLabelSlots(w.slots, w.settings);
    w.links = readWebLinks(w.settings);

    // The catalogue named loads while the splash shows; a first start finds or
    // makes its catalogue once the window is open.
    s.newFile = false;
    // A catalogue from the command line goes before the one in the settings. A path still blank
    // after this line marks a first start; it is tested here to choose the splash, and again below
    // to call firstStart.
    s.cataloguePath = w.commandLineCatalogue.isEmpty() ? readCurrentFile(w.settings) : w.commandLineCatalogue;
    if (isBlank(s.cataloguePath))
        splashWindow(w.runtime);
    else
        splashWindow(w.runtime, [&w] { loadCatalogue(w); });
    // The window must be open before fitToScreen, which goes by the room of the maximized window.
    w.view.open();
    fitToScreen(w);

    updateUndoControls(w);

    showFieldPrintMenu(w.view, w.slots);
    showFieldComma(w.view, w.slots);

    // A tab selected by the program raises no event, so tabChange does not run and the state's tab
    // number has to be set by hand to agree with the view.
    w.view.selectTab(kAllTabNumber);
    s.currentTab = kAllTabNumber;

    // firstStart leaves a path in cataloguePath on each of its ways out, so openCatalogue below
    // has a catalogue to work on.
    if (isBlank(s.cataloguePath))
        firstStart(w);

    openCatalogue(w);

    w.view.setFocus(Control::New);
    redrawWindow(w);

    // The notice waits until the window has been drawn with its catalogue. Clearing the flag
    // afterwards keeps it to a single showing.
    if (s.newFile) {
        newFileOpened(w.runtime);
        s.newFile = false;
    }
}

void firstStart(MainWindow& w)
{
    MainState& s = w.state;
    s.cataloguePath = QDir::current().absoluteFilePath(QString::fromLatin1(kExampleCatalogue));
    // The file object serves one file at a time, so whatever it has open is closed before it is
    // given another name.
    w.file.close();
    w.file.name = s.cataloguePath;
    // Opening the example is itself the test whether it can be used; on success its path simply
    // stays in the state.
    if (w.file.open(OpenMode::ReadWrite))
        return;

    s.cataloguePath = QDir::current().absoluteFilePath(QString::fromLatin1(kNewCatalogue));
    // Leaving here keeps newFile false, so an existing catalogue is taken up without the notice
    // for a new one.
    if (QFileInfo::exists(s.cataloguePath))
        return;
    createCatalogueFile(w, Replacing::nothing()); // a Newfile.lkp that came meanwhile stays
    s.newFile = true;
}

void createCatalogueFile(MainWindow& w, const Replacing& replacing)
{
    w.file.close();
    w.file.name = w.state.cataloguePath;
    w.file.create(replacing);
    // checkError is given only a caption and reports what the call just before it left in the
    // error state. A step put between a call and its check could hide the error or blame the wrong
    // step.
    checkError(CatalogueText::tr(CantCaption::CreateFile));
    w.file.open(OpenMode::ReadWrite);
    checkError(CatalogueText::tr(CantCaption::OpenNewFile));
    // add() takes no argument: the header reaches the file through the record buffer, which must
    // therefore be filled first.
    w.file.record = headerRecord(w.runtime.today(), w.runtime.timeOfDay());
    w.file.add();
    checkError(CatalogueText::tr(CantCaption::AddFirstRecord));
    // The new catalogue is left closed; at start-up openCatalogue opens it next.
    w.file.close();
    // The buttons and the menu items are separate controls for the same commands, so both pairs
    // have to be enabled.
    for (Control c : { Control::New, Control::Duplicate, Control::CardNew, Control::CardDuplicate })
        enableControl(w, c);
}

// ---- The window's own commands and its close ----

namespace {
    void openPage(MainWindow& w, const QString& address, const char* entry, const QString& ignored)
    {
        // A browser that could not be opened comes first: its message replaces the one about an
        // ignored address. That second message gives both texts to a single arg call, which fills
        // %1 and %2 in one pass; with two calls in a row, a sequence such as "%20" in the first
        // text could be taken for a placeholder by the second.
        if (!w.runtime.openUrl(address))
            w.view.setStatusText(MainWindowText::tr("Could not open %1 in the web browser").arg(address));
        else if (!ignored.isEmpty())
            w.view.setStatusText(
                MainWindowText::tr("%1; opening %2").arg(ignoredWebAddressText(entry, ignored), address));
    }
} // namespace

void closeSequence(MainWindow& w)
{
    // mainWindow calls this again after the loop has ended. The flag turns that into nothing and
    // keeps the card from being saved twice.
    if (w.closed)
        return;
    // A marked card is saved on the way out, as a click on another line would
    // save it. An amount or a date that cannot be read keeps the window open
    // (corrected, or given up with Escape, it lets the window close); a save
    // that fails has shown its message, and the window closes.
    if (!commitFocusedEntry(w))
        return;
    // The focused entry had to be committed before this, because a typed amount or date reaches
    // the record only then, and the save would miss it. The result is not looked at, since a
    // failed save does not keep the window open.
    saveMarkedCard(w);
    closeNow(w);
}

void closeNow(MainWindow& w)
{
    if (w.closed)
        return;
    // Set before anything is torn down, so that an event raised by the steps below is dropped in
    // dispatch and a nested call returns at the top.
    w.closed = true;
    // Stops the focus timer, which would otherwise run on after the window has gone.
    windowFocusLost(w);
    w.file.close();
    // This lets the event loop return, so it comes last, when the catalogue file is already
    // closed.
    w.view.closeWindow();
}

void windowFocusGained(MainWindow& w)
{
    // 0 means that no timer runs. If focus is gained twice without a loss between, the test keeps
    // a second timer from starting; its number would overwrite the first, and the first could no
    // longer be stopped.
    if (w.focusTimer == 0)
        w.focusTimer = w.runtime.startTimer(kFocusTimerHundredths, [] {});
}

void windowFocusLost(MainWindow& w)
{
    // Setting the number back to 0 lets the next gain start a new timer and makes a second loss do
    // nothing. closeNow depends on that, because the window may have lost the focus before it
    // closes.
    if (w.focusTimer != 0) {
        w.runtime.stopTimer(w.focusTimer);
        w.focusTimer = 0;
    }
}

// "ProductPage" names the settings entry for the message shown when its address was ignored; the
// page opened is the one in w.links.
void productPageCommand(MainWindow& w)
{
    openPage(w, w.links.productPage, "ProductPage", w.links.ignoredProductPage);
}

void makerPageCommand(MainWindow& w)
{
    openPage(w, w.links.makerPage, "MakerPage", w.links.ignoredMakerPage);
}

void aboutCommand(MainWindow& w)
{
    // The About box links the maker's page: the status bar says beforehand when its entry is ignored.
    if (!w.links.ignoredMakerPage.isEmpty())
        w.view.setStatusText(
            MainWindowText::tr("%1; the About box links %2")
                .arg(ignoredWebAddressText("MakerPage", w.links.ignoredMakerPage), w.links.makerPage));
    aboutWindow(w.runtime, w.links);
}

void customFieldsCommand(MainWindow& w)
{
    // The prompts and the report items both take their texts from the slots, so both are set
    // again; leaving one out would show old names there. This also runs when the user changed
    // nothing, and then writes the same texts once more.
    customNames(w.runtime, w.slots, w.settings);
    showFieldComma(w.view, w.slots);
    showFieldPrintMenu(w.view, w.slots);
}

// ---- Redraw ----

void redrawWindow(MainWindow& w)
{
    // The entries take the file's record buffer, not the state's currentRecord, so a routine has
    // to fill the buffer before it calls this. Setting the letter and the tick here raises no
    // events, so a redraw starts neither a jump nor a new sort.
    w.view.showRecord(w.file.record);
    w.view.setText(Control::TotalEntries, QString::number(w.state.totalEntries));
    w.view.setLetter(w.state.letter);
    w.view.setChecked(Control::ListByBrand, w.state.listByBrand);
    // Comes last, so that the repaint shows the values just set.
    w.view.redraw();
}

} // namespace lark
