#include "mainwindow/findprompt.h"

#include "runtime/formats.h"
#include "runtime/runtime.h"

namespace lark {

QString FindPrompt::title()
{
    return QStringLiteral("Find Matching Entries");
}

QString FindPrompt::promptText()
{
    return QStringLiteral("&Find what:");
}

QString FindPrompt::ignoreCaseText()
{
    return QStringLiteral("&Ignore Upper/Lower Case");
}

QString FindPrompt::okText()
{
    return QStringLiteral("&OK");
}

QString FindPrompt::cancelText()
{
    return QStringLiteral("&Cancel");
}

bool FindPrompt::fits(const QString& text)
{
    return codePointCount(text) <= kWidth;
}

void getFindString(Runtime& runtime, QString& findString, bool& ignoreCase)
{
    FindPrompt prompt;
    prompt.findString = findString;
    prompt.ignoreCase = ignoreCase;
    const int result = runtime.runWindow(prompt);
    ignoreCase = prompt.ignoreCase;
    findString
        = result == WindowResult::Completed ? fitToWidth(prompt.findString, FindPrompt::kWidth) : QString();
}

} // namespace lark
