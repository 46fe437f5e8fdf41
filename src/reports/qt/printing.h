#pragma once
// Printing rendered pages on a printer, and the print dialog of a report run.

#include "reports/page.h"
#include "reports/pagebook.h"

class QPrinter;
class QWidget;

namespace lark::report {

struct PrintReport;

// Sets the printer to Letter, full page, no margins, and prints every page.
// False when the printer could not be started.
bool printPages(QPrinter& printer, const PageList& pages);

// Prints the pages on `printer`; a printer that prints to a PDF file has the
// file written as "Save as PDF" writes it. False, with `error` saying why,
// when they could not be printed or written.
bool printTo(QPrinter& printer, const PageList& pages, QString& error);

// The standard print dialog (a printer or a PDF file) without its page range,
// then the pages: 1 printed, 2 cancelled or failed (the model's error says why).
int runPrintReport(PrintReport& model, QWidget* parent = nullptr);

} // namespace lark::report
