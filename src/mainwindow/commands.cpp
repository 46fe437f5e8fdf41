/*
 * Routes the events of the main window to the routines that serve them, through one static table
 * of control, event and action. dispatch() finds the row, drops events of a closed window or a
 * disabled command, stores the value of the check box or letter group in the state, and then runs
 * the action. Commands that hand the catalogue to a report or an import first save the displayed
 * card and afterwards reopen the catalogue, so that the lists match the file again. The same table
 * decides which commands may be enabled at all.
 */
#include "mainwindow/commands.h"

#include "catalogue/cataloguefile.h"
#include "csv/csvcommands.h"
#include "csv/sheetcommands.h"
#include "mainwindow/captions.h"
#include "mainwindow/editing.h"
#include "mainwindow/entryedit.h"
#include "mainwindow/filecommands.h"
#include "mainwindow/find.h"
#include "mainwindow/indexqueues.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/opencatalogue.h"
#include "mainwindow/view.h"
#include "mainwindow/windowcommands.h"
#include "reports/customoptions.h"
#include "reports/labels.h"
#include "reports/listings.h"
#include "reports/shortreports.h"
#include "runtime/runtime.h"
#include "windows/help.h"
#include "windows/viewgraphic.h"

#include <type_traits>

namespace lark {

namespace {
    using K = EventKind;

    // The record pointers of the queue's rows, in the order of the rows. Queue::at() counts from
    // 1, hence the loop's bounds; an empty queue gives an empty vector.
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
        // The posted lambda holds only a pointer, so the window object must still exist when the
        // event runs. Whether it is closed, or the item disabled, is tested by dispatch() at that
        // time, not here.
        MainWindow* window = &w;
        w.runtime.postEvent([window, item] { dispatch(*window, Event { item, K::Accepted, 0, {} }); });
    }

    // A report or label sheet releases the catalogue when it ends: the window reloads it.
    // The displayed card is saved first (as a click on another line would), so
    // the report shows it and the reload drops no edit.
    template <auto Procedure> void thenReload(MainWindow& w, const Event&)
    {
        // A card that could not be saved stops the command before anything is printed, and the
        // catalogue stays as it is.
        if (!saveMarkedCard(w))
            return;
        // The choice is made at compile time from the procedure's own parameters: one that accepts
        // the label slots gets them, any other is called with the file alone. Each procedure thus
        // yields its own plain function that fits the Action pointer in the table.
        if constexpr (std::is_invocable_v<decltype(Procedure), CatalogueFile&, const LabelSlots&>)
            Procedure(w.file, w.slots);
        else
            Procedure(w.file); // a label sheet prints no caption
        openCatalogue(w);
    }

    // The first row that matches both control and event wins, so a second row for the same pair
    // would not be reached. Lambdas in the table must capture nothing, or they could not convert
    // to the Action function pointer. One control may have several rows, as CardList has for a
    // selection and for its two keys.
    const CommandRow kTable[] = {
        // Menu "&File"
        { Control::FileNew, K::Accepted, &fileNew },
        { Control::FileOpen, K::Accepted, &fileOpen },
        { Control::FileSaveAs, K::Accepted, &fileSaveAs },
        // The conversions work on files of their own: nothing here is refreshed.
        { Control::ConvertToCsv, K::Accepted, [](MainWindow&, const Event&) { toCsv(); } },
        { Control::ConvertFromCsv, K::Accepted, [](MainWindow&, const Event&) { fromCsv(); } },
        // The spreadsheet import adds cards to this catalogue: the lists reload.
        // Both save the displayed card first, so the reload drops no edit and
        // the export holds it.
        { Control::ImportSheet, K::Accepted,
            [](MainWindow& w, const Event&) {
                // The order of the operands matters: the import starts only after a successful
                // save, and the lists are reloaded only when the import returns true.
                if (saveMarkedCard(w) && importSheetCommand(w.runtime, w.file, w.slots))
                    openCatalogue(w);
            } },
        { Control::ExportSheet, K::Accepted,
            [](MainWindow& w, const Event&) {
                // The export receives the rows of the whole catalogue's queue, so the selected tab
                // does not narrow it, and no reload follows.
                if (saveMarkedCard(w))
                    exportSheetCommand(w.runtime, w.file, w.slots, listedPositions(w.state.allQueue));
            } },
        { Control::FileExit, K::Accepted, [](MainWindow& w, const Event&) { closeSequence(w); } },
        // Menu "&Card"
        { Control::CardNew, K::Accepted, &newEntry },
        { Control::CardDuplicate, K::Accepted, &duplicateEntry },
        { Control::CardDelete, K::Accepted, &deleteEntry },
        { Control::CardSave, K::Accepted, &saveEntry },
        { Control::CardUndo, K::Accepted, &undoLast },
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
                // The save comes before the options window opens, since the report can start from
                // inside that window.
                if (!saveMarkedCard(w))
                    return;
                report::customOptions(w.file, w.slots, buildTempFieldQueue(w.slots));
                // The flag is read only after customOptions() has returned, when it tells how the
                // window was left.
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
        { Control::EntryArea, K::Edited, &entryEdited },
        { Control::EntryArea, K::Accepted, &entryAccepted },
        { Control::EntryArea, K::Reverted, &entryReverted },
        { Control::Window, K::FocusGained, [](MainWindow& w, const Event&) { windowFocusGained(w); } },
        { Control::Window, K::FocusLost, [](MainWindow& w, const Event&) { windowFocusLost(w); } },
        { Control::Window, K::CloseRequested, [](MainWindow& w, const Event&) { closeSequence(w); } },
    };

    // Maps a control to the one its table rows are written for: the eighteen entries share the
    // EntryArea rows, and the 26 letter radios share the Letter row. Any other control stands for
    // itself, so Category becomes EntryArea while Save stays Save.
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

// A plain search through the table, which is short enough for that. A null result covers both a
// pair without a row and a row that holds null, so callers need a single test.
Action actionFor(Control control, EventKind event)
{
    const Control row = rowControl(control);
    for (const CommandRow& r : kTable) {
        if (r.control == row && r.event == event)
            return r.action;
    }
    return nullptr;
}

// Entries, the tabs and the card list are left out on purpose of the enabling rules: they are not
// chosen to act, so enableControl() does not ask for an Accepted action before enabling them.
bool isCommandControl(Control control)
{
    return isMenuItem(control) || isButton(control) || control == Control::ListByBrand
        || control == Control::Letter || isLetterRadio(control);
}

// Only the Accepted row counts. Sheet, for example, has a NewSelection row alone and is not built
// in this sense, though its selection is served.
bool isBuilt(Control control)
{
    return actionFor(control, EventKind::Accepted) != nullptr;
}

// Posted events and events straight from the view both come through here, so the tests stand here
// rather than in the single actions. The original event is passed on, which lets an action shared
// by all entries see which entry it came from.
void dispatch(MainWindow& w, const Event& event)
{
    if (w.closed)
        return;
    const Action action = actionFor(event.control, event.kind);
    if (!action)
        return;
    // The test uses the event's own control, not its table row, and applies to Accepted events of
    // command controls alone. It precedes the assignments below, so a disabled check box cannot
    // change the sort setting.
    if (event.kind == EventKind::Accepted && isCommandControl(event.control)
        && !w.view.isEnabled(event.control))
        return;
    // The controls bound to a variable of the state set it before their action runs.
    if (event.kind == EventKind::Accepted && event.control == Control::ListByBrand)
        w.state.listByBrand = event.value != 0;
    // The value of the group's event is the chosen letter, and it must be stored before
    // letterJump() runs.
    if (event.kind == EventKind::Accepted && event.control == Control::Letter)
        w.state.letter = event.value;
    action(w, event);
}

// A command without an action is passed over silently and keeps its present state, so callers may
// enable controls without checking first. Controls that are no commands are enabled
// unconditionally.
void enableControl(MainWindow& w, Control control)
{
    if (!isCommandControl(control) || isBuilt(control))
        w.view.setEnabled(control, true);
}

// Disabling needs no such condition: any control may be disabled, built or not.
void disableControl(MainWindow& w, Control control)
{
    w.view.setEnabled(control, false);
}

// Walks all the enum's values below Count. The filter keeps entries, prompts, pictures and lists
// untouched, since without it they would fail isBuilt() or be disabled for lack of an Accepted
// row.
void disableUnbuiltControls(MainWindow& w)
{
    for (int i = 0; i < kControlCount; ++i) {
        const auto control = static_cast<Control>(i);
        if (isCommandControl(control) && !isBuilt(control))
            disableControl(w, control);
    }
}

} // namespace lark
