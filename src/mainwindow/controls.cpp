/*
 * Translates between the controls and their text names, and sorts controls into kinds such as
 * entries, menu items and buttons. The names come from a fixed list plus generated ones for the
 * letter radios and prompts, gathered once in a table indexed by enum value that both lookups
 * share. The kinds are tested as ranges of the enum, so the order of its members is part of the
 * logic: a control added to a group must stand between that group's first and last member.
 */
#include "mainwindow/controls.h"

#include <array>

namespace lark {

namespace {
    // The names of the controls that are not letters or prompts, in enum order.
    struct Named
    {
        Control control;
        // Plain Latin-1 text, empty for a control that has no name of its own.
        const char* name;
    };

    // Each row carries its control, so the lookup table is filled correctly whatever the order of
    // the rows. A control with no row here, and not a letter or prompt, would have an empty name
    // and could not be found by name.
    constexpr Named kNames[] = {
        { Control::None, "" },
        { Control::Window, "WINDOW" },
        { Control::FileNew, "FILENEW" },
        { Control::FileOpen, "FILEOPEN" },
        { Control::FileSaveAs, "FILESAVEAS" },
        { Control::ConvertToCsv, "CONVERTTOCSV" },
        { Control::ConvertFromCsv, "CONVERTFROMCSV" },
        { Control::ImportSheet, "IMPORTSHEET" },
        { Control::ExportSheet, "EXPORTSHEET" },
        { Control::FileExit, "FILEEXIT" },
        { Control::CardNew, "QUENBYNEW" },
        { Control::CardDuplicate, "QUENBYDUPLICATE" },
        { Control::CardDelete, "QUENBYDELETE" },
        { Control::CardSave, "QUENBYSAVE" },
        { Control::CardUndo, "QUENBYUNDO" },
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
        // Built on the first call and kept for the rest of the run, so later lookups only read it.
        static const std::array<QString, kControlCount> table = [] {
            std::array<QString, kControlCount> t;
            for (const Named& n : kNames)
                t[static_cast<size_t>(n.control)] = QString::fromLatin1(n.name);
            // Letter 3 gives "C" at LetterA + 2, and letter 11 gives "KA". The radios between A
            // and Z have no enumerators of their own and are reached by this offset.
            for (int letter = 1; letter <= 26; ++letter) {
                const QChar c = QChar(u'A' + letter - 1);
                // The radio for K is named KA.
                t[static_cast<size_t>(letterRadio(letter))] = c == u'K' ? QStringLiteral("KA") : QString(c);
            }
            // Slot 1 gives "FC1" and slot 18 gives "FC18", with no leading zero.
            for (int slot = 1; slot <= 18; ++slot)
                t[static_cast<size_t>(prompt(slot))] = QStringLiteral("FC%1").arg(slot);
            return t;
        }();
        return table;
    }
} // namespace

QString controlName(Control control)
{
    // The range test keeps a value such as Count, or one made by nth() beyond the enum, from
    // indexing past the table; it yields an empty string instead.
    const int i = static_cast<int>(control);
    return i >= 0 && i < kControlCount ? names()[static_cast<size_t>(i)] : QString();
}

std::optional<Control> controlNamed(const QString& name)
{
    // None and EntryArea have empty names, so without this test an empty text would be taken for
    // None.
    if (name.isEmpty())
        return std::nullopt;
    // The comparison is exact, including case: "FILENEW" is found, "FileNew" is not. Were two
    // controls to share a name, the one earlier in the enum would be returned.
    for (int i = 0; i < kControlCount; ++i) {
        if (names()[static_cast<size_t>(i)] == name)
            return static_cast<Control>(i);
    }
    return std::nullopt;
}

// The group control Letter stands just before LetterA and is not itself a radio.
bool isLetterRadio(Control control)
{
    return control >= Control::LetterA && control <= Control::LetterZ;
}

// The reverse of letterRadio(): LetterA gives 1 and LetterZ gives 26. The range is not checked, so
// the caller must pass a letter radio.
int letterOf(Control radio)
{
    return offsetOf(radio, Control::LetterA) + 1;
}

bool isPrompt(Control control)
{
    return control >= Control::Fc1 && control <= Control::Fc18;
}

// EntryArea follows directly after BuyDate and is outside the range, as it stands for the entries
// without being one.
bool isEntry(Control control)
{
    return control >= Control::CardName && control <= Control::BuyDate;
}

// The range spans all the menus, from the first item of "&File" to the last of "&Help".
bool isMenuItem(Control control)
{
    return control >= Control::FileNew && control <= Control::HelpAbout;
}

// Ends at AddButton, so the caption pictures that follow it, from AddPic on, do not count as
// buttons.
bool isButton(Control control)
{
    return control >= Control::New && control <= Control::AddButton;
}

} // namespace lark
