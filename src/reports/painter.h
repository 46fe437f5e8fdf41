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
//     Written whole (runtime/wholefile.h), a failure leaves any earlier file as it was:
//     QString error;
//     if (!report::writePdf(QStringLiteral("/tmp/report.pdf"), pages, &error)) complain(error);

#include "reports/page.h"
#include "reports/pagebook.h"

#include <QRectF>
#include <QString>

#include <memory>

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
// The same for pages kept in a book, unpacked one at a time.
bool paintPages(QPagedPaintDevice& device, const PageList& pages);

// Writes the pages as a PDF document to `device` (open for writing, or opened
// here). False, with `error` set, when the device refused the bytes.
bool writePdf(QIODevice& device, const Pages& pages, QString* error = nullptr);

// Writes the pages to the PDF file `path` through a temporary file in its folder
// that replaces the file only when complete: a failure leaves nothing half
// written and the old file as it was. A symbolic link at `path` is replaced by
// the PDF; the file it pointed to is left alone.
bool writePdf(const QString& path, const Pages& pages, QString* error = nullptr);
// The same for pages kept in a book, unpacked one at a time.
bool writeBookToPdf(const QString& path, const PageList& pages, QString* error = nullptr);

// Writes a PDF one page at a time, as a run makes its pages, so that a report
// of any length holds no more than the page being drawn. The document is the
// same, byte for byte but for its date, as writePdf of the same pages gives.
//
//     PdfStream pdf(QStringLiteral("/tmp/report.pdf"));
//     renderer.setPageSink([&pdf](Page&& page) { return pdf.add(page); });
//     ...
//     if (!pdf.finish()) complain(pdf.error());
//
// Written to a file, it goes through a temporary file in the file's folder that
// replaces it only when finish() succeeds; a stream dropped unfinished, or one
// that failed, leaves nothing behind and any earlier file as it was. Nothing is
// opened before the first page.
class PdfStream
{
public:
    explicit PdfStream(const QString& path);
    explicit PdfStream(QIODevice& device); // open for writing, or opened here
    ~PdfStream();
    PdfStream(const PdfStream&) = delete;
    PdfStream& operator=(const PdfStream&) = delete;

    // Draws the next page; false once anything failed (the rest is then ignored).
    bool add(const Page& page);
    // Ends the document (and puts the file in place); false, with error() set,
    // when it failed or holds no page.
    bool finish();
    // Drops what was written: a file's temporary goes, the old file stays.
    void cancel();

    int pages() const { return m_pages; }
    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }

private:
    struct Writer;
    bool start();
    void fail(const QString& text);

    QString m_path;
    QIODevice* m_device = nullptr;
    std::unique_ptr<Writer> m_writer;
    int m_pages = 0;
    bool m_done = false;
    QString m_error;
};

} // namespace lark::report
