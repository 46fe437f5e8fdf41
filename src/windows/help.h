#pragma once
// The help window: the manual (windows/helpmanual.h) with its contents and a
// keyword search beside the page shown. "How to Use Larkspur ..." opens it at
// the contents, "Search Larkspur Help..." at the search.
//
// Unlike the other windows, the help window stays open beside the main window
// while the collector works: its procedure shows it (or brings it to the front
// when it is open already) and returns at once.

#include "runtime/runtime.h"

#include <QString>

namespace lark {

enum class HelpStart
{
    Contents, // the contents pane, the contents page shown
    Search, // the search pane, the cursor in its word field
};

struct HelpWindow
{
    static constexpr std::string_view windowName = "HELPWINDOW";
    HelpStart start = HelpStart::Contents;
    QString words; // Search: the words already typed into the field; may be empty
};

// "How to Use Larkspur ...".
void helpContents(Runtime& runtime);
// "Search Larkspur Help...".
void helpSearch(Runtime& runtime);

QString helpTitle(); // "Larkspur Help"

} // namespace lark
