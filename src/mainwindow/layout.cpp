/*
 * Holds the main window's layout as tables in dialog units and answers lookups on them. On the
 * first call of controlPlaces, makePlaces turns the fixed rectangles, the button table and the
 * entry table into one flat list; placeOf searches that list, while buttonDefs and buttonDef read
 * the button table directly.
 */
#include "mainwindow/layout.h"

#include "mainwindow/entryfields.h"
#include "runtime/texts.h"

#include <array>
#include <vector>

namespace lark {

namespace {
    // The order counts: makePlaces sets the first eight along the top row by index, so a row added
    // among them shifts those after it. The last two are placed by name and have no caption
    // picture. QT_TRANSLATE_NOOP only marks a text for translation, so the table holds the source
    // text.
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
        Control entry;
        int promptX, promptY, entryX, entryY, entryWidth;
    };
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
    // An entry starts 2 units above its prompt and is 2 units taller, so both end level: for
    // CardName, 63 + 12 and 65 + 10 both give 75.
    constexpr int kEntryHeight = 12;
    constexpr int kPromptHeight = 10;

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
        // The radios stand edge to edge and fill the Letter group exactly: the 26th starts at 19 +
        // 13 * 25 = 344 and ends at 357, which is also 19 + 26 * 13.
        for (int k = 0; k < 26; ++k)
            places.push_back({ letterRadio(k + 1), QRect(19 + 13 * k, 235, 13, 13) });
        for (int k = 0; k < 8; ++k)
            places.push_back({ kButtons[k].button, QRect(205 + 25 * k, 22, 22, 22) });
        // Stops at seven because the eighth picture breaks the step: it would start at 207 + 25 *
        // 7 = 382, but is placed at 378 below.
        for (int k = 0; k < 7; ++k)
            places.push_back({ kButtons[k].picture, QRect(207 + 25 * k, 45, 20, 9) });
        places.push_back({ Control::StatisticsPic, QRect(378, 45, 20, 9) });
        for (const EntryPlace& p : kEntryPlaces) {
            // Each entry in kEntryPlaces needs an EntryDef, as the prompt's control comes from it.
            // CardName's prompt is 239 - 203 - 1 = 35 wide, which leaves one unit free before the
            // entry.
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
    // Built once and kept until the program ends, so the span handed out stays valid.
    static const std::vector<ControlPlace> places = makePlaces();
    return places;
}

QRect placeOf(Control control)
{
    for (const ControlPlace& place : controlPlaces()) {
        if (place.control == control)
            return place.units;
    }
    return {};
}

QSize roomForSheet(const QRect& sheet)
{
    return { 2 * sheet.x() + sheet.width(), 2 * sheet.y() + sheet.height() };
}

std::span<const ButtonDef> buttonDefs()
{
    return kButtons;
}

// The pointer leads into the static table, so the caller does not own it. Only the button itself
// is matched: the control of a caption picture gives nullptr.
const ButtonDef* buttonDef(Control button)
{
    for (const ButtonDef& def : kButtons) {
        if (def.button == button)
            return &def;
    }
    return nullptr;
}

QString letterIconName(int letter)
{
    // Letters count from 1 to 26, so 3 gives 'A' + 3 - 1 = 'C'.
    const QChar c(u'A' + letter - 1);
    return letter == 1 ? QStringLiteral("LA.ICO") : QString(c) + QStringLiteral(".ICO");
}

} // namespace lark
