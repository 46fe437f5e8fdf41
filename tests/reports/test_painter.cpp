// The painter: pages drawn on images, and written to PDF files read back as text.

#include "catalogue/labelslots.h"
#include "reports/fonts.h"
#include "reports/painter.h"
#include "reports/reportrun.h"
#include "reports/shortreports.h"
#include "runtime/filelock.h"
#include "support/catalogues.h"
#include "support/reportfixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::report;

namespace {

// Counts the pixels of `image` that are not white, inside or outside `region`.
int inkOutside(const QImage& image, const QRect& region)
{
    // A pixel counts when it lies outside the region and differs from pure white by any amount, so
    // the faintest edge smoothing is ink too. An empty QRect contains no point, which makes
    // inkOutside(image, QRect()) the count of all ink.
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!region.contains(x, y) && image.pixel(x, y) != qRgb(255, 255, 255))
                ++ink;
        }
    }
    return ink;
}

QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage of a given size has undefined pixels, so the fill is needed before inkOutside
    // can take white as the background.
    image.fill(Qt::white);
    return image;
}

TEST(ReportFonts, ArialIsDrawnInItselfOrAMetricTwin)
{
    const QString family = resolvedFamily(QStringLiteral("Arial"));
    EXPECT_TRUE(QFontDatabase::hasFamily(family))
        << family.toStdString() << ": the set-up installs fonts-liberation";
    EXPECT_TRUE(QStringList({ "Arial", "Liberation Sans", "Nimbus Sans", "Nimbus Sans L", "Arimo" })
                    .contains(family));
    const QFont font = reportFont(arial(9, true, true));
    // The page is measured in thousandths of an inch and a point is 1/72 inch, so 9 points give 9
    // * 1000 / 72 = 125 units.
    EXPECT_EQ(font.pixelSize(), 125);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());
    FontSpec heavy = arial(16);
    // 1400 lies above the heaviest named weight, QFont::Black (900), and has to come out as that
    // weight instead of being passed on as it is.
    heavy.weight = 1400;
    EXPECT_EQ(reportFont(heavy).weight(), QFont::Black);
}

TEST(ReportPainter, NothingIsDrawnOutsideItsBox)
{
    // A text far wider and taller than its box, a frame and a rule, scaled 1:10.
    Page page;
    // At 20 points the letters are about 278 units high (20 * 1000 / 72) in a box of 100, and 200
    // of them run far past its width of 2000, so the text has to be cut in both directions.
    const QRect textBox(1000, 1000, 2000, 100);
    page.items.push_back(
        TextItem { textBox, QString(200, QLatin1Char('W')), arial(20, true), Align::Left, false });
    QImage image = blank(850, 1100);
    {
        // The inner block ends the painter before the image is read, so that all drawing is
        // finished when the pixels are counted.
        QPainter painter(&image);
        paintPage(painter, page, QRectF(0, 0, 850, 1100));
    }
    // 8500 units of width fall on 850 pixels, so each figure of the text box is divided by ten:
    // 1000 becomes 100, 2000 becomes 200 and 100 becomes 10.
    const QRect boxOnImage(100, 100, 200, 10);
    // One pixel on every side is allowed for rounding and smoothing at the box's edge.
    EXPECT_EQ(inkOutside(image, boxOnImage.adjusted(-1, -1, 1, 1)), 0);
    // Without this the check above would also pass on a page where nothing was drawn at all.
    EXPECT_GT(inkOutside(image, QRect()), 0) << "the text is drawn";

    Page framed;
    // The frame is 100 units thick, 10 pixels at this scale. Centred on the box's edge it would
    // reach 5 pixels outside, well past the one pixel allowed below, so it has to be drawn
    // inwards.
    framed.items.push_back(BoxItem { QRect(2000, 2000, 1000, 1000), 100, QColor(255, 255, 128), Qt::black });
    QImage second = blank(850, 1100);
    {
        QPainter painter(&second);
        paintPage(painter, framed, QRectF(0, 0, 850, 1100));
    }
    EXPECT_EQ(inkOutside(second, QRect(200, 200, 100, 100).adjusted(-1, -1, 1, 1)), 0)
        << "the frame lies inside";
    // The centre lies 50 pixels in, beyond the 10 of the frame, and shows the fill.
    EXPECT_EQ(second.pixel(250, 250), qRgb(255, 255, 128));
}

TEST(ReportFonts, APrintedLineHoldsNoControlCharacter)
{
    // Tabs measure narrow and draw to the next tab stop; line breaks would start
    // a line of their own: all become spaces. Letters, marks and joiners stay.
    EXPECT_EQ(printableLine(QStringLiteral("Ace\t\t\there")), QStringLiteral("Ace   here"));
    // The literal is split after \x01 because a hexadecimal escape takes every hex digit that
    // follows, and the 'b' would be read as one. The line separator U+2028 and the carriage return
    // count as line breaks like \n.
    EXPECT_EQ(printableLine(QString::fromUtf8("a\x01"
                                              "b\nc\u2028d\re")),
        QStringLiteral("a b c d e"));
    // The two emoji are held together by U+200D, the zero-width joiner. It is a format character
    // and not a control character; a space in its place would split the pair into two pictures.
    const QString kept = QString::fromUtf8("محمد 鈴木 👨\u200d👩 é");
    EXPECT_EQ(printableLine(kept), kept);
}

TEST(ReportPainter, APageFillsItsTargetAndStaysInIt)
{
    Page page;
    page.items.push_back(BoxItem { QRect(0, 0, kPageWidth, kPageHeight), 0, QColor(Qt::black), Qt::black });
    // This box reaches past all four edges of the sheet, so only clipping to the target can keep
    // its ink in.
    page.items.push_back(BoxItem { QRect(-5000, -5000, 30000, 30000), 0, QColor(Qt::black), Qt::black });
    QImage image = blank(400, 400);
    {
        QPainter painter(&image);
        // 85 by 110 pixels for 8500 by 11000 units is a scale of 1:100, with the sheet's corner
        // moved to (100, 50).
        paintPage(painter, page, QRectF(100, 50, 85, 110));
    }
    // No margin is allowed here, unlike for the text box: the page's own edge has to be exact to
    // the pixel.
    EXPECT_EQ(inkOutside(image, QRect(100, 50, 85, 110)), 0);
    EXPECT_EQ(image.pixel(100, 50), qRgb(0, 0, 0));
    // The last pixel inside the target: 100 + 85 - 1 = 184 across and 50 + 110 - 1 = 159 down.
    // Together with the first corner it shows that the page fills the target and does not fall one
    // short.
    EXPECT_EQ(image.pixel(184, 159), qRgb(0, 0, 0));
}

TEST(ReportPainter, APictureIsScaledIntoItsBoxAndNoFurther)
{
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    Page page;
    // A quarter of the sheet's width and height, a quarter in from its corner.
    page.items.push_back(
        PictureItem { QRect(kPageWidth / 4, kPageHeight / 4, kPageWidth / 4, kPageHeight / 4), picture });
    page.items.push_back(PictureItem { QRect(0, 0, kPageWidth, kPageHeight), QImage() }); // nothing
    QImage image = blank(400, 400);
    {
        QPainter painter(&image);
        // The target is square while the sheet is not, so width and height are scaled separately.
        // A quarter of either side is 100 pixels, which gives the box at (100, 100) below.
        paintPage(painter, page, QRectF(0, 0, 400, 400));
    }
    const QRect box(100, 100, 100, 100);
    EXPECT_EQ(inkOutside(image, box), 0);
    EXPECT_EQ(image.pixel(150, 150), qRgb(255, 0, 0));
    // A point near the lower left corner shows that the 10 by 10 picture is stretched over the
    // whole box, not drawn at its own size in a corner or in the middle.
    EXPECT_EQ(image.pixel(101, 198), qRgb(255, 0, 0));
}

// ---- PDF ----

// A device that takes `room` bytes and refuses the rest.
class FullDevice final : public QIODevice
{
public:
    explicit FullDevice(qint64 room)
        : m_room(room)
    {
        // The device opens itself, so it can be handed to writePdf as soon as it is built.
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override
    {
        // A block is taken whole or not at all, and a refused one leaves the room as it was. With
        // 500 bytes left, 600 are refused and a later 400 are still taken.
        if (length > m_room) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        m_room -= length;
        return length;
    }

private:
    // Bytes still free. It only goes down, and never below zero, because writeData refuses a
    // longer block before it subtracts.
    qint64 m_room;
};

// Makes real report pages from card records and reads written PDFs back through pdftotext, so the
// checks see what another program finds in the file and not what the painter meant to put there.
class PdfTest : public test::RenderTest
{
protected:
    // The id has to be that of an existing short report, because the result of the lookup is
    // dereferenced straight away.
    Pages cardNameReport(const std::vector<CardRecord>& cards)
    {
        return renderCards(
            shortReportDefinition(*findShortReport(QStringLiteral("JUSTTITLEREPORT")), labelSlots()), cards);
    }

    static QString pdfText(const QString& pdf, const QStringList& options = { QStringLiteral("-layout") })
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        EXPECT_FALSE(tool.isEmpty()) << "pdftotext (poppler-utils) is part of the set-up";
        QProcess process;
        // The last argument "-" sends the text to standard output, where it is read below. With
        // -layout the columns stay side by side, so a heading line comes out as one line.
        process.start(tool, QStringList(options) << pdf << QStringLiteral("-"));
        EXPECT_TRUE(process.waitForFinished(30000));
        return QString::fromUtf8(process.readAllStandardOutput());
    }
};

TEST_F(PdfTest, AReportWrittenToPdfReadsBackWithHeadingsCaptionsPagesAndEntriesInOrder)
{
    std::vector<CardRecord> cards;
    // The cards go in from 40 down to 1, so the rising order found further down has to come from
    // the report's sorting. The numbers are padded to two digits, which makes text order agree
    // with number order and keeps "Player 01" from matching inside another name.
    for (int i = 40; i >= 1; --i)
        cards.push_back(
            test::card(QStringLiteral("Player %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Acme")));
    const Pages pages = cardNameReport(cards);
    ASSERT_EQ(pages.size(), 2u);
    const QString pdf = dir.filePath(QStringLiteral("title.pdf"));
    QString error;
    ASSERT_TRUE(writePdf(pdf, pages, &error)) << error.toStdString();

    const QString text = pdfText(pdf);
    // pdftotext ends each page with a form feed, so the split leaves an empty piece after the last
    // page, which is skipped.
    const QStringList sheets = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(sheets.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QString& sheet = sheets[i];
        // The pattern leaves the gap open, since the number of spaces between label and value
        // depends on how pdftotext lays out the line.
        EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("Larkspur sorted by -\\s*Card Name"))))
            << sheet.toStdString();
        EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("Card Name\\s+Brand"))));
        EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("Page #\\s*%1").arg(i + 1))));
    }
    int last = -1;
    for (int i = 1; i <= 40; ++i) {
        const int at = text.indexOf(QStringLiteral("Player %1").arg(i, 2, 10, QLatin1Char('0')));
        // A missing name gives -1, which is never greater than the last position, so this one
        // check catches both a lost entry and one out of order. Starting from -1 still lets a
        // match at position 0 pass.
        ASSERT_GT(at, last) << "Player " << i << " in order";
        last = at;
    }
    // The first sheet holds 33 entries and the other 7 go to the second.
    EXPECT_TRUE(sheets[0].contains(QStringLiteral("Player 33")));
    EXPECT_FALSE(sheets[0].contains(QStringLiteral("Player 34")));

    // Letter, portrait.
    QProcess info;
    info.start(QStandardPaths::findExecutable(QStringLiteral("pdfinfo")), { pdf });
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    // Letter is 8.5 by 11 inches; at 72 points to the inch that is 612 by 792.
    EXPECT_TRUE(infoText.contains(QStringLiteral("612 x 792 pts"))) << infoText.toStdString();
    EXPECT_TRUE(infoText.contains(QRegularExpression(QStringLiteral("Pages:\\s+2"))));
}

TEST_F(PdfTest, AFailedWriteSaysWhyAndLeavesTheOldFile)
{
    const Pages pages = cardNameReport(test::numberedCards(3));
    ASSERT_FALSE(pages.empty());

    // 2000 bytes are fewer than the document needs, so the write fails on the device, and the
    // device's own words have to reach the caller.
    FullDevice full(2000);
    QString error;
    EXPECT_FALSE(writePdf(full, pages, &error));
    EXPECT_EQ(error, QStringLiteral("No space left on device"));

    const QString pdf = dir.filePath(QStringLiteral("kept.pdf"));
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old report");
    old.close();
    // An empty list of pages is refused, and the file already at that path has to survive the
    // attempt.
    EXPECT_FALSE(writePdf(pdf, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    // A plain file stands where the path below needs a folder, so nothing can be created under it.
    // Its name has no .pdf in it, which keeps it out of the listing further down.
    QFile notAFolder(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    EXPECT_FALSE(writePdf(dir.filePath(QStringLiteral("plain/inside.pdf")), pages, &error));
    EXPECT_FALSE(error.isEmpty());

    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the old report"));
    old.close();
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral(".pdf")), QStringList({ "kept.pdf" }))
        << "no temporary file left";

    // The same path takes a good write after the failed ones, and the old contents are then
    // replaced.
    ASSERT_TRUE(writePdf(pdf, pages, &error));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_TRUE(old.readAll().startsWith("%PDF"));
}

TEST_F(PdfTest, APdfNeverTakesThePlaceOfACatalogueOpenInLarkspur)
{
    const Pages pages = cardNameReport(test::numberedCards(3));
    ASSERT_FALSE(pages.empty());
    struct Row
    {
        const char* name;
        bool openHere; // as the window holds its catalogue, else as another Larkspur does
        const char* said;
    };
    for (const Row& row : { Row { "open in this window", true, "it is open in this Larkspur window" },
             Row { "open in another Larkspur", false, "it is open in another Larkspur window" } }) {
        const QString catalogue
            = test::makeCatalogue(dir.filePath(QStringLiteral("%1.lkp").arg(row.openHere ? "here" : "there")),
                test::numberedCards(4));
        CatalogueFile held(catalogue);
        QProcess holder;
        if (row.openHere) {
            ASSERT_TRUE(held.open(OpenMode::ReadWrite)) << row.name;
        } else {
            // The lock has to belong to another process, because one held by this process would be
            // reported as this window's. "locked" is printed only after flock has the lock, so
            // waiting for that output makes sure the file is held before the PDF is tried.
            holder.start(QStringLiteral("flock"),
                { QStringLiteral("-x"), catalogue, QStringLiteral("-c"),
                    QStringLiteral("echo locked; exec sleep 30") });
            ASSERT_TRUE(holder.waitForReadyRead(5000)) << row.name;
        }
        QString error;
        EXPECT_FALSE(writePdf(catalogue, pages, &error)) << row.name;
        EXPECT_TRUE(error.contains(QLatin1String(row.said))) << row.name << ": " << error.toStdString();
        held.close();
        holder.kill();
        holder.waitForFinished();

        // A new object reads the file afresh from the disk, so nothing remembered by `held` can
        // hide a damaged catalogue.
        CatalogueFile kept(catalogue);
        ASSERT_TRUE(kept.open(OpenMode::ReadOnly)) << row.name << ": the catalogue is still one";
        EXPECT_EQ(kept.recordCount(), 5) << row.name; // the header record and the four cards
        kept.close();
    }

    // A file no one holds is replaced, and is free again once the PDF is in place.
    const QString free = test::makeCatalogue(dir.filePath(QStringLiteral("free.lkp")), {});
    QString error;
    ASSERT_TRUE(writePdf(free, pages, &error)) << error.toStdString();
    EXPECT_FALSE(FileLock::heldHere(free));
    QFile written(free);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(5).startsWith("%PDF"));
}

TEST_F(PdfTest, ABufferGetsTheWholeDocument)
{
    const Pages pages = cardNameReport(test::numberedCards(3));
    QBuffer buffer;
    // The error text is optional: no pointer is given here.
    ASSERT_TRUE(writePdf(buffer, pages));
    EXPECT_TRUE(buffer.data().startsWith("%PDF"));
    // Trimmed because a line end may follow the closing %%EOF mark.
    EXPECT_TRUE(buffer.data().trimmed().endsWith("%%EOF"));
}

} // namespace
