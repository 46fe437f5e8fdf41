/*
 * Builds the progress texts and runs the page prompt and the print dialog as models handed to the
 * runtime, turning each window's result into a plain value for the report run.
 */
#include "reports/reportwindows.h"

#include "runtime/texts.h"

namespace lark::report {

QString percentText(int percent)
{
    return ReportsText::tr("%1% Completed").arg(percent, 3);
}

QString openingPercentText()
{
    return ReportsText::tr("0% Completed");
}

PageChoice printPages(Runtime& runtime)
{
    PrintPagesPrompt prompt;
    if (runtime.runWindow(prompt) != WindowResult::Completed)
        return {};
    if (prompt.allPages)
        return { true, -1, -1 };
    return { true, prompt.fromPage, prompt.toPage };
}

bool printReport(Runtime& runtime, PageList pages, const QString& documentName)
{
    PrintReport window;
    window.pages = pages;
    window.documentName = documentName;
    const bool printed = runtime.runWindow(window) == WindowResult::Completed;
    // An error text tells a failed print from a dismissed dialog, which stays silent.
    if (!printed && !window.error.isEmpty())
        runtime.message(window.error, ReportsText::tr("Print"), MessageIcon::Exclamation);
    return printed;
}

} // namespace lark::report
