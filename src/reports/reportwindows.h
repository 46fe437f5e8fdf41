#pragma once
// The windows a report run opens, as models the runtime runs: the progress
// window, the page-range prompt ("Choose Pages to Print") and the print
// dialog the chosen pages go through. Their Qt dialogs are in reports/qt/; tests
// answer them with the scripted runtime.

#include "reports/page.h"
#include "reports/pagebook.h"
#include "runtime/runtime.h"
#include "runtime/texts.h"

#include <QString>

#include <functional>
#include <string_view>

namespace lark::report {

// ---- The progress window ---------------------------------------------------
// "Progress..." with a bar (0 to 100), a text line above it, the percentage text
// below it and "Cancel". The run fills the model's calls before running it; the
// window procedure fills `redraw` and `close` while it is open.
struct ProgressWindow
{
    static constexpr std::string_view windowName = "PROGRESSWINDOW";

    QString title = ReportsText::tr("Progress...");
    QString userText;
    QString percentText;
    int percent = 0; // the bar

    // Called by the window: once when it has opened (and its event loop runs),
    // and for "Cancel" (also when the collector closes the window otherwise).
    std::function<void()> opened;
    std::function<void()> cancel;
    // Called by the run: show the fields above again; close the window.
    std::function<void()> redraw;
    std::function<void()> close;
};

inline constexpr const char* kGeneratingReport = QT_TRANSLATE_NOOP("Reports", "Generating Report");
// 24 -> " 24% Completed": the number right-aligned in three characters.
QString percentText(int percent);
QString openingPercentText(); // "0% Completed", as the window first shows it

// ---- "Choose Pages to Print" -------------------------------------------------
struct PrintPagesPrompt
{
    static constexpr std::string_view windowName = "PRINTPAGES";
    bool allPages = true; // "All Pages"; false: "Range"
    int fromPage = 0; // the range's two ends, up to six digits each, as typed
    int toPage = 0;
};

inline constexpr int kPageFieldMaximum = 999999;

struct PageChoice
{
    bool printOk = false; // "Print" was chosen
    int from = -1; // the range's first page, as typed; -1 with "All Pages"
    int to = -1; // its last page; -1 with "All Pages"
};

// Runs the prompt: "Print" answers 1 and the choice, "Cancel" (or closing it) 2.
PageChoice printPages(Runtime& runtime);

// ---- Printing ----------------------------------------------------------------
// The standard print dialog (a printer, or a PDF file), without a page range of
// its own: the pages are those the run made. Completed when they were printed.
struct PrintReport
{
    static constexpr std::string_view windowName = "PRINTREPORT";
    PageList pages = {};
    QString documentName;
    QString error; // set by the window when printing failed
};

// Prints the pages through the print dialog; true when they went to the printer.
// A failure is shown in a message box.
bool printReport(Runtime& runtime, PageList pages, const QString& documentName);

} // namespace lark::report
