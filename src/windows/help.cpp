#include "windows/help.h"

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
    return QStringLiteral("Larkspur Help");
}

} // namespace lark
