/*
 * Each menu entry builds a window model naming its starting pane, with no search words, and runs
 * it.
 */
#include "windows/help.h"

#include "runtime/texts.h"

namespace lark {

void helpContents(Runtime& runtime)
{
    HelpWindow window { HelpStart::Contents, {} };
    runtime.runWindow(window);
}

void helpSearch(Runtime& runtime)
{
    HelpWindow window { HelpStart::Search, {} };
    runtime.runWindow(window);
}

QString helpTitle()
{
    return WindowsText::tr("Larkspur Help");
}

} // namespace lark
