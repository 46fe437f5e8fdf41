/*
 * Makes the report menu's texts by putting the current slot captions into translated patterns. A
 * fixed table gives the order, the report and the slot of each item, and every call builds the
 * whole list anew, so a changed caption shows only after another call.
 */
#include "reports/menutexts.h"

#include "runtime/formats.h"
#include "runtime/texts.h"

namespace lark {

namespace {
    struct MenuDef
    {
        const char* control;
        const char* report;
        int slot;
        const char* pattern; // %1: the slot's caption
    };

    // The macro only marks the text for translation; the lookup happens in fieldPrintMenu.
    constexpr const char* kShort = QT_TRANSLATE_NOOP("Reports", "Print Sorted by %1 - Short Report");

    // Control and report names are separate because they can differ: JUSTLENTDATEREPORT runs
    // JUSTLENDDATEREPORT.
    constexpr MenuDef kMenu[] = {
        { "PRINTTITLELIST", "PRINTTITLELIST", 1, QT_TRANSLATE_NOOP("Reports", "Print %1 List") },
        { "JUSTTITLEREPORT", "JUSTTITLEREPORT", 1, kShort },
        { "JUSTARTISTREPORT", "JUSTARTISTREPORT", 3, kShort },
        { "JUSTCATEGORYREPORT", "JUSTCATEGORYREPORT", 2, kShort },
        { "JUSTRATINGREPORT", "JUSTRATINGREPORT", 7, kShort },
        { "JUSTLOCATIONREPORT", "JUSTLOCATIONREPORT", 4, kShort },
        { "JUSTDATEREPORT", "JUSTDATEREPORT", 10, kShort },
        { "JUSTMEDIAREPORT", "JUSTMEDIAREPORT", 5, kShort },
        { "JUSTLABELREPORT", "JUSTLABELREPORT", 9, kShort },
        { "JUSTCUSTOM1REPORT", "JUSTCUSTOM1REPORT", 17, kShort },
        { "JUSTCUSTOM2REPORT", "JUSTCUSTOM2REPORT", 18, kShort },
        { "JUSTLENTTOREPORT", "JUSTLENTTOREPORT", 15, kShort },
        { "JUSTLENTDATEREPORT", "JUSTLENDDATEREPORT", 16, kShort },
        { "JUSTVALUEREPORT", "JUSTVALUEREPORT", 8, kShort },
        { "TITLEREPORT", "TITLEREPORT", 1,
            QT_TRANSLATE_NOOP("Reports", "Print Sorted by %1 - All Fields Included") },
        { "TITLEREVIEWREPORT", "TITLEREVIEWREPORT", 1,
            QT_TRANSLATE_NOOP("Reports", "Print Sorted by %1 - Notes Included") },
    };
} // namespace

std::vector<MenuText> fieldPrintMenu(const LabelSlots& slots)
{
    std::vector<MenuText> texts;
    // The pattern is translated before the caption goes in, so the lookup key stays fixed. With
    // "Brand" in slot 3, JUSTARTISTREPORT reads "Print Sorted by Brand - Short Report".
    for (const MenuDef& item : kMenu) {
        texts.push_back({ item.control, item.report, item.slot,
            ReportsText::tr(item.pattern).arg(clip(slots.caption(item.slot))) });
    }
    return texts;
}

} // namespace lark
