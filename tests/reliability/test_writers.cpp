// The writers that take a device, on a device that fills up after N bytes: the
// CSV writer and the PDF writer report the device's failure, never claim a
// whole file, and hand over nothing but a true beginning of their output. The
// PDF file form keeps the old file when the disk fills up under it.

#include "reliability.h"
#include "support/faildevice.h"

#include "csv/csvwriter.h"
#include "reports/painter.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace lark;
using namespace lark::test;

namespace {

// Where a full disk can stop a writer: before its first byte, inside its first
// block, half way, and one byte short of the end.
std::vector<qint64> capacitiesBelow(qint64 size)
{
    return { 0, 1, 100, size / 2, size - 1 };
}

QByteArray csvOf(const std::vector<CardRecord>& cards)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CsvWriter writer(buffer);
    for (const CardRecord& card : cards)
        EXPECT_TRUE(writer.write(card));
    EXPECT_TRUE(writer.flush());
    return buffer.data();
}

// Every card written, then the flush; false at the first refusal.
bool writeCsv(CsvWriter& writer, const std::vector<CardRecord>& cards)
{
    for (const CardRecord& card : cards) {
        if (!writer.write(card))
            return false;
    }
    return writer.flush();
}

report::Pages samplePages(int count)
{
    report::Pages pages;
    for (int i = 1; i <= count; ++i) {
        report::Page page;
        page.items.push_back(report::TextItem { QRect(500, 500, 7500, 300),
            QStringLiteral("Page %1 of the collection: Rookie 1987 (Acme)").arg(i), {}, report::Align::Left,
            false });
        page.items.push_back(report::LineItem { QPoint(500, 900), QPoint(8000, 900), 10, Qt::black });
        pages.push_back(std::move(page));
    }
    return pages;
}

QByteArray pdfOf(const report::Pages& pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error;
    EXPECT_TRUE(report::writePdf(buffer, pages, &error)) << error.toStdString();
    return buffer.data();
}

TEST(CsvWriterOnAFullDevice, ReportsTheDevicesFailureWhereverItFills)
{
    const std::vector<CardRecord> cards = numberedCards(7000);
    const QByteArray whole = csvOf(cards);
    ASSERT_GT(whole.size(), 1 << 20); // more than one of the writer's blocks

    for (qint64 capacity : capacitiesBelow(whole.size())) {
        SCOPED_TRACE(capacity);
        FailDevice device(capacity);
        device.open(QIODevice::WriteOnly);
        CsvWriter writer(device);
        EXPECT_FALSE(writeCsv(writer, cards));
        EXPECT_TRUE(writer.failed());
        EXPECT_EQ(writer.errorString(), FailDevice::failureText());
        EXPECT_TRUE(whole.startsWith(device.written())) << "the device was handed bytes the file never holds";
        // A writer that failed hands over nothing more.
        const int calls = device.writeCalls();
        EXPECT_FALSE(writer.write(cards.front()) && writer.flush());
        EXPECT_EQ(device.writeCalls(), calls);
    }
}

TEST(CsvWriterOnAFullDevice, WritesEverythingWhenItJustFits)
{
    const std::vector<CardRecord> cards = numberedCards(300);
    const QByteArray whole = csvOf(cards);
    FailDevice device(whole.size());
    device.open(QIODevice::WriteOnly);
    CsvWriter writer(device);
    EXPECT_TRUE(writeCsv(writer, cards));
    EXPECT_FALSE(device.failed());
    EXPECT_EQ(device.written(), whole);
}

TEST(PdfWriterOnAFullDevice, ReportsTheDevicesFailureWhereverItFills)
{
    const report::Pages pages = samplePages(3);
    const QByteArray whole = pdfOf(pages);
    ASSERT_GT(whole.size(), 1000);

    for (qint64 capacity : capacitiesBelow(whole.size())) {
        SCOPED_TRACE(capacity);
        FailDevice device(capacity);
        device.open(QIODevice::WriteOnly);
        QString error;
        EXPECT_FALSE(report::writePdf(device, pages, &error));
        EXPECT_EQ(error, FailDevice::failureText());
        // A PDF carries the second it was made in, so only its length repeats.
        EXPECT_LE(device.written().size(), capacity);
    }
    FailDevice roomy(whole.size());
    roomy.open(QIODevice::WriteOnly);
    QString error;
    EXPECT_TRUE(report::writePdf(roomy, pages, &error)) << error.toStdString();
    EXPECT_EQ(roomy.written().size(), whole.size());
}

TEST(PdfFileOnAFullDisk, KeepsTheOldFileAndLeavesNoPieceBehind)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("report.pdf"));
    const QByteArray old = "%PDF-1.4 the report printed last week\n";
    const report::Pages pages = samplePages(3);
    const qint64 size = pdfOf(pages).size();

    for (qint64 limit : capacitiesBelow(size)) {
        SCOPED_TRACE(limit);
        writeFile(target, old);
        QString error;
        bool written = true;
        {
            ScopedFileSizeLimit full { rlim_t(limit) };
            written = report::writePdf(target, pages, &error);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(error, QStringLiteral("File too large")) << "the system's reason";
        EXPECT_EQ(readFile(target), old);
        EXPECT_EQ(filesIn(dir.path()), QStringList { QStringLiteral("report.pdf") });
    }
}

// Save as PDF in the preview names a path: a symbolic link there is replaced
// by the PDF, and the file it pointed to (or the lack of one) stays as it was.
TEST(PdfFile, ReplacesALinkAtItsPathNeverWritesThroughIt)
{
    QTemporaryDir dir;
    const auto at = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    const QByteArray mine = "my own notes\n";
    writeFile(at("notes.txt"), mine);
    const report::Pages pages = samplePages(2);
    for (const char* pointsTo : { "notes.txt", "gone.pdf" }) {
        SCOPED_TRACE(pointsTo);
        QFile::remove(at("report.pdf"));
        ASSERT_EQ(::symlink(pointsTo, QFile::encodeName(at("report.pdf")).constData()), 0);
        QString error;
        EXPECT_TRUE(report::writeBookToPdf(at("report.pdf"), pages, &error)) << error.toStdString();
        EXPECT_FALSE(QFileInfo(at("report.pdf")).isSymLink());
        EXPECT_TRUE(readFile(at("report.pdf")).startsWith("%PDF-"));
        EXPECT_EQ(readFile(at("notes.txt")), mine);
        EXPECT_EQ(
            filesIn(dir.path()), QStringList({ QStringLiteral("notes.txt"), QStringLiteral("report.pdf") }));
    }
}

} // namespace
