#include "mainwindow/menus.h"

#include "reports/menutexts.h"
#include "runtime/texts.h"

#include <cstring>

namespace lark {

namespace {
    constexpr MenuItemDef kSeparator { Control::None, nullptr, nullptr };

    constexpr MenuItemDef kFile[] = {
        { Control::FileNew, "&New Larkspur File...", nullptr },
        { Control::FileOpen, "&Open Larkspur File ...", nullptr },
        { Control::FileSaveAs, "&Save Larkspur File As ...", nullptr },
        kSeparator,
        { Control::ConvertToCsv, "Convert To .CSV (comma-delimited) File...", nullptr },
        { Control::ConvertFromCsv, "Convert From .CSV (comma-delimited) File...", nullptr },
        { Control::ImportSheet, "Import Cards from a Spreadsheet (CSV)...", nullptr },
        { Control::ExportSheet, "Export Cards to a Spreadsheet (CSV)...", nullptr },
        kSeparator,
        kSeparator,
        { Control::FileExit, "E&xit", nullptr },
    };

    constexpr MenuItemDef kCard[] = {
        { Control::QuenbyNew, "&New", "Ctrl+N" },
        { Control::QuenbyDuplicate, "Duplicate", "Ctrl+M" },
        { Control::QuenbyDelete, "&Delete", "Ctrl+D" },
        { Control::QuenbySave, "&Save", "Ctrl+S" },
        { Control::QuenbyUndo, "&Undo", "Ctrl+U" },
        { Control::QuenbyFind, "&Find", "Ctrl+F" },
    };

    constexpr MenuItemDef kGraphics[] = {
        { Control::GraphicView, "View Graphic", "Ctrl+I" },
        kSeparator,
        { Control::GraphicNew, "New Graphic", "Ctrl+G" },
    };

    constexpr MenuItemDef kLabels[] = {
        { Control::Avery5160, kLabelMenuTexts[0], nullptr },
        { Control::BusinessCards5371, kLabelMenuTexts[1], nullptr },
        { Control::NoteCard5315, kLabelMenuTexts[2], nullptr },
        { Control::ReturnAddress5167, kLabelMenuTexts[3], nullptr },
        { Control::FileFolder5066, kLabelMenuTexts[4], nullptr },
    };

    constexpr MenuItemDef kReports[] = {
        { Control::CustomReport, kCustomReportText, nullptr },
        kSeparator,
        { Control::PrintTitleList, nullptr, nullptr },
        kSeparator,
        { Control::JustTitleReport, nullptr, nullptr },
        { Control::JustArtistReport, nullptr, nullptr },
        { Control::JustCategoryReport, nullptr, nullptr },
        { Control::JustRatingReport, nullptr, nullptr },
        { Control::JustLocationReport, nullptr, nullptr },
        { Control::JustDateReport, nullptr, nullptr },
        { Control::JustMediaReport, nullptr, nullptr },
        { Control::JustLabelReport, nullptr, nullptr },
        { Control::JustCustom1Report, nullptr, nullptr },
        { Control::JustCustom2Report, nullptr, nullptr },
        { Control::JustLentToReport, nullptr, nullptr },
        { Control::JustLentDateReport, nullptr, nullptr },
        kSeparator,
        { Control::JustValueReport, nullptr, nullptr },
        kSeparator,
        { Control::TitleReport, nullptr, nullptr },
        { Control::TitleReviewReport, nullptr, nullptr },
    };

    constexpr MenuItemDef kCustomFields[] = {
        { Control::CustomFields, "Set up Custom Field Names", nullptr },
    };

    constexpr MenuItemDef kHelp[] = {
        { Control::HelpContents, "How to Use Larkspur ...", nullptr },
        { Control::HelpSearch, "Search Larkspur Help...", nullptr },
        kSeparator,
        { Control::Larkspur, "Go to Larkspur Home Page...", nullptr },
        kSeparator,
        { Control::Fennick, "Go to Fennick...", nullptr },
        kSeparator,
        { Control::HelpAbout, "About Larkspur ...", nullptr },
    };

    const MenuDef kMenus[] = {
        { "", "&File", kFile },
        { "QUENBY", "&Card", kCard },
        { "", "&Graphics", kGraphics },
        { "", "&Labels", kLabels },
        { "", "&Reports", kReports },
        { "", "&Custom Fields", kCustomFields },
        { "HELP", "&Help", kHelp },
    };
    // The label sheets' items and "Custom Report" share their texts with the
    // report batch form, and so are translated in the reports' context.
    QString shownText(const char* text)
    {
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

} // namespace lark
