#include "reports/menutexts.h"

#include "runtime/formats.h"

namespace lark {

namespace {
    struct MenuDef
    {
        const char* control;
        const char* report;
        int slot;
        const char* prefix;
        const char* suffix;
    };

    constexpr const char* kSorted = "Print Sorted by ";
    constexpr const char* kShort = " - Short Report";

    constexpr MenuDef kMenu[] = {
        { "PRINTTITLELIST", "PRINTTITLELIST", 1, "Print ", " List" },
        { "JUSTTITLEREPORT", "JUSTTITLEREPORT", 1, kSorted, kShort },
        { "JUSTARTISTREPORT", "JUSTARTISTREPORT", 3, kSorted, kShort },
        { "JUSTCATEGORYREPORT", "JUSTCATEGORYREPORT", 2, kSorted, kShort },
        { "JUSTRATINGREPORT", "JUSTRATINGREPORT", 7, kSorted, kShort },
        { "JUSTLOCATIONREPORT", "JUSTLOCATIONREPORT", 4, kSorted, kShort },
        { "JUSTDATEREPORT", "JUSTDATEREPORT", 10, kSorted, kShort },
        { "JUSTMEDIAREPORT", "JUSTMEDIAREPORT", 5, kSorted, kShort },
        { "JUSTLABELREPORT", "JUSTLABELREPORT", 9, kSorted, kShort },
        { "JUSTCUSTOM1REPORT", "JUSTCUSTOM1REPORT", 17, kSorted, kShort },
        { "JUSTCUSTOM2REPORT", "JUSTCUSTOM2REPORT", 18, kSorted, kShort },
        { "JUSTLENTTOREPORT", "JUSTLENTTOREPORT", 15, kSorted, kShort },
        { "JUSTLENTDATEREPORT", "JUSTLENDDATEREPORT", 16, kSorted, kShort },
        { "JUSTVALUEREPORT", "JUSTVALUEREPORT", 8, kSorted, kShort },
        { "TITLEREPORT", "TITLEREPORT", 1, kSorted, " - All Fields Included" },
        { "TITLEREVIEWREPORT", "TITLEREVIEWREPORT", 1, kSorted, " - Notes Included" },
    };
} // namespace

std::vector<MenuText> fieldPrintMenu(const LabelSlots& slots)
{
    std::vector<MenuText> texts;
    for (const MenuDef& item : kMenu) {
        texts.push_back({ item.control, item.report, item.slot,
            QLatin1String(item.prefix) + clip(slots.caption(item.slot)) + QLatin1String(item.suffix) });
    }
    return texts;
}

} // namespace lark
