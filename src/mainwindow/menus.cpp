/*
 * Holds the menu bar as constant tables and turns their texts into the wording shown. Each menu
 * has an array of items, and one outer table puts the menus in order and points at those arrays,
 * so a caller walks menus and items without knowing their sizes. The tables keep the untranslated
 * source texts; translation happens on each request, when a title or an item's text is asked for.
 * Nothing here changes at run time, so the functions may be called in any order.
 */
#include "mainwindow/menus.h"

#include "reports/menutexts.h"
#include "runtime/texts.h"

#include <cstring>

namespace lark {

namespace {
    // The null text matters as well as the control: a lookup of Control::None matches this entry
    // but finds no text, so it ends with an empty string.
    constexpr MenuItemDef kSeparator { Control::None, nullptr, nullptr };

    // QT_TRANSLATE_NOOP only marks a literal for the translation tools and yields it unchanged, so
    // these entries still hold the source text.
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
        { Control::CardFind, QT_TRANSLATE_NOOP("MainWindow", "&Find"), "Ctrl+F" },
    };

    constexpr MenuItemDef kGraphics[] = {
        { Control::GraphicView, QT_TRANSLATE_NOOP("MainWindow", "View Graphic"), "Ctrl+I" },
        kSeparator,
        { Control::GraphicNew, QT_TRANSLATE_NOOP("MainWindow", "New Graphic"), "Ctrl+G" },
    };

    // Control and text are paired by index, so a change in the order of kLabelMenuTexts would put
    // the wrong text on these items without any compile error.
    constexpr MenuItemDef kLabels[] = {
        { Control::Avery5160, kLabelMenuTexts[0], nullptr },
        { Control::BusinessCards5371, kLabelMenuTexts[1], nullptr },
        { Control::NoteCard5315, kLabelMenuTexts[2], nullptr },
        { Control::ReturnAddress5167, kLabelMenuTexts[3], nullptr },
        { Control::FileFolder5066, kLabelMenuTexts[4], nullptr },
    };

    // Only the first item has a fixed text. The null ones make menuItemText return an empty
    // string, which tells a caller to take the text from elsewhere.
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

    // Array order is menu order. Each span takes its length from its array, so an item added to a
    // table above needs no change here.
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
        // Compares the characters, not the pointers, so it does not matter whether equal literals
        // share one address. The text must not be null; menuItemText checks that before calling.
        if (std::strcmp(text, kCustomReportText) == 0)
            return ReportsText::tr(text);
        for (const char* label : kLabelMenuTexts) {
            if (std::strcmp(text, label) == 0)
                return ReportsText::tr(text);
        }
        // Reached by every text that is neither "Custom Report" nor a label sheet's, such as
        // "&Save".
        return MainWindowText::tr(text);
    }
} // namespace

std::span<const MenuDef> menuDefs()
{
    // The span refers to a table with static storage, so it stays valid after the call returns.
    return kMenus;
}

QString menuTitle(const MenuDef& menu)
{
    return MainWindowText::tr(menu.text);
}

// Searches the tables from the first menu on and returns the first match, with any "&" mnemonic
// kept. For Control::CardSave it passes over the File items, then stops at the fourth Card item
// and translates "&Save".
QString menuItemText(Control control)
{
    for (const MenuDef& menu : kMenus) {
        for (const MenuItemDef& item : menu.items) {
            // An item without text does not end the search: Control::JustBrandReport matches in
            // the Reports menu, is passed over, and the loops run out to the empty result below.
            if (item.control == control && item.text)
                return shownText(item.text);
        }
    }
    return {};
}

} // namespace lark
