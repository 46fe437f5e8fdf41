/*
 * Supplies the translated wording of the find prompt and runs it on a local copy of the caller's
 * values, writing them back only once runWindow has returned.
 */
#include "mainwindow/findprompt.h"

#include "runtime/formats.h"
#include "runtime/runtime.h"
#include "runtime/texts.h"

namespace lark {

QString FindPrompt::title()
{
    return MainWindowText::tr("Find Matching Entries");
}

QString FindPrompt::promptText()
{
    return MainWindowText::tr("&Find what:");
}

QString FindPrompt::ignoreCaseText()
{
    return MainWindowText::tr("&Ignore Upper/Lower Case");
}

QString FindPrompt::okText()
{
    return MainWindowText::tr("&OK");
}

QString FindPrompt::cancelText()
{
    return MainWindowText::tr("&Cancel");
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
    // A result other than Completed gives a null QString, so the caller's earlier find text goes
    // too, while ignoreCase was already copied back above.
    findString
        = result == WindowResult::Completed ? fitToWidth(prompt.findString, FindPrompt::kWidth) : QString();
}

} // namespace lark
