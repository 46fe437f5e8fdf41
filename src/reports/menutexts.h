#pragma once
// The texts of the report and label menu items. The report items name the
// captions of the label slots, so the window sets them again whenever a caption
// changes; the label items and "Custom Report" are fixed. The batch form lists
// the reports beside the same texts.

#include "catalogue/labelslots.h"

#include <QString>

#include <vector>

namespace lark {

// One text of the "&Reports" menu.
struct MenuText
{
    const char* control; // the menu item's control name: "PRINTTITLELIST", "JUSTTITLEREPORT", ...
    const char* report; // the report it runs: "PRINTTITLELIST", "JUSTLENDDATEREPORT", ...
    int slot; // the label slot the text names
    QString text; // "Print Sorted by Card Name - Short Report", ...
};

// The sixteen report menu texts, in the menu's order: the card name list
// ("Print " c1 " List"), the thirteen short reports ("Print Sorted by " cn
// " - Short Report"), the all-fields listing (" - All Fields Included") and
// the notes listing (" - Notes Included"), where cn is the caption of slot n
// without trailing blanks. A blank caption leaves two blanks:
// "Print Sorted by  - Short Report".
std::vector<MenuText> fieldPrintMenu(const LabelSlots& slots);

inline constexpr const char* kCustomReportText = QT_TRANSLATE_NOOP("Reports", "Custom Report");

// The "&Labels" menu's texts, in the order of the label sheets.
inline constexpr const char* kLabelMenuTexts[] = {
    QT_TRANSLATE_NOOP("Reports", "Print Address Labels (1\" x 2.63\")"),
    QT_TRANSLATE_NOOP("Reports", "Print Business Cards (2\" x 3.5\")"),
    QT_TRANSLATE_NOOP("Reports", "Print Note Cards (3.75\" x 5\")"),
    QT_TRANSLATE_NOOP("Reports", "Print Return Address Labels (.5\" x 1.75\")"),
    QT_TRANSLATE_NOOP("Reports", "Print File Folder Labels (.5\" x 3\")"),
};

} // namespace lark
