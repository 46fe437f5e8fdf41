#pragma once
// The painter: draws rendered pages on any Qt paint device (the preview at any
// zoom, a thumbnail, the printer, a PDF file). Every page is a Letter sheet
// drawn from its corner with no margins; each text is drawn in its box's font
// and never outside its box.
//
//     QImage image(850, 1100, QImage::Format_RGB32);
//     image.fill(Qt::white);
//     QPainter painter(&image);
//     report::paintPage(painter, pages[0], image.rect());
//
//     QSaveFile-style, a failure leaves any earlier file as it was:
//     QString error;
//     if (!report::writePdf(QStringLiteral("/tmp/report.pdf"), pages, &error)) complain(error);

#include "reports/page.h"

#include <QRectF>
#include <QString>

class QIODevice;
class QPagedPaintDevice;
class QPainter;

namespace lark::report {

// Draws `page` scaled into `target` (device coordinates of the painter as it is
// given; its state is left as it was). The page's 8.5 x 11 in fill the target.
void paintPage(QPainter& painter, const Page& page, const QRectF& target);

// Paints every page on a paged device (a printer or a PDF writer) set up for
// Letter with no margins, one sheet per page. The device's page layout is set
// here; a printer must also be set to full-page mode by its owner. False when the
// device could not be painted on.
bool paintPages(QPagedPaintDevice& device, const Pages& pages);

// Writes the pages as a PDF document to `device` (open for writing, or opened
// here). False, with `error` set, when the device refused the bytes.
bool writePdf(QIODevice& device, const Pages& pages, QString* error = nullptr);

// Writes the pages to the PDF file `path` through a temporary file in its folder
// that replaces the file only when complete: a failure leaves nothing half
// written and the old file as it was.
bool writePdf(const QString& path, const Pages& pages, QString* error = nullptr);

} // namespace lark::report
