// The card's picture: the choice of a file, the readers (Qt's, PCX, Windows
// metafiles), the main window's picture box and the viewer.

#include "picturefixtures.h"
#include "runtime/qt/qtruntime.h"
#include "support/modalwindows.h"
#include "support/plaintext.h"
#include "support/scriptedruntime.h"
#include "windows/pcx.h"
#include "windows/picturebox.h"
#include "windows/picturechoice.h"
#include "windows/picturefile.h"
#include "windows/qt/pictureview.h"
#include "windows/qt/registerwindows.h"
#include "windows/qt/viewgraphicdialog.h"
#include "windows/viewgraphic.h"
#include "windows/wmf.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>

// Failures show texts as text.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace lark;
using namespace lark::test;

namespace {

// Allows each channel to be off by up to 7, for the small changes that JPEG and scaling make: 255
// against 248 passes, 255 against 247 does not. Alpha is not compared.
bool sameColour(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 8 && qAbs(qGreen(a) - qGreen(b)) < 8 && qAbs(qBlue(a) - qBlue(b)) < 8;
}

// Each test gets a new fixture and with it an empty folder, which is removed with its contents
// when the test ends.
class PictureFiles : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QString write(const QString& name, const QByteArray& data) const
    {
        // A failed write is reported but does not stop the test, and the path is returned in
        // either case.
        EXPECT_TRUE(writeFile(path(name), data)) << name.toStdString();
        return path(name);
    }
    QString writeImage(const QString& name, const QImage& image, const char* format) const
    {
        // The format is given by name, so it does not depend on the file's extension. That is how
        // a test can write a PNG under a name ending in .gif.
        QImageWriter writer(path(name), format);
        EXPECT_TRUE(writer.write(image)) << name.toStdString() << ": " << writer.errorString().toStdString();
        return path(name);
    }
    QTemporaryDir dir;
};

// ---- Choosing a picture ----------------------------------------------------

TEST(PictureChoice, CancellingLeavesTheCardAsItWasAndAsksForNoSave)
{
    ScriptedRuntime rt;
    CardRecord record;
    record.pictureFile = QStringLiteral("/cards/rookie.gif");
    rt.cancelFileDialog();
    // False means that the card is unchanged, so the caller has no reason to save it.
    EXPECT_FALSE(newGraphic(rt, record));
    EXPECT_EQ(record.pictureFile, "/cards/rookie.gif");

    ASSERT_EQ(rt.fileDialogs().size(), 1u);
    const RuntimeCall dialog = rt.fileDialogs().front();
    EXPECT_EQ(dialog.fileMode, FileDialogMode::Open);
    EXPECT_EQ(dialog.caption, "Pick a Graphic File");
    // Captions and patterns take turns, separated by bars, and the order of the pairs is part of
    // what is checked.
    EXPECT_EQ(dialog.text,
        "Gif|*.GIF|JPEG|*.jpg|Bitmap|*.BMP|Paintbrush|*.PCX|Windows Metafile|*.WMF|Icon|*.ICO|ALL|*.*");
    EXPECT_EQ(dialog.start, "/cards/rookie.gif"); // starts from the current picture
}

// A chosen path is stored whole; one longer than the card's 120 characters,
// which cut would name no picture, is refused with a message and the card
// keeps the picture it had.
TEST(PictureChoice, AChosenPathIsStoredWholeOrRefusedWhenLongerThan120Characters)
{
    // The letter ë is one character but two bytes in UTF-8. The fillers below bring the path to
    // exactly 120 and 121 characters, so a limit counted in bytes would wrongly refuse the first
    // of them.
    const QString accented = QStringLiteral("/home/zoë/Cartes de hockey/");
    const QString before = QStringLiteral("/cards/rookie.gif");
    struct Row
    {
        const char* name;
        QString chosen;
        bool stored; // else refused
    } rows[] = {
        { "plain", QStringLiteral("/home/u/cards/1987 Rookie.JPG"), true },
        { "exactly 120", "/" + QString(119, QLatin1Char('a')), true },
        { "121", "/" + QString(120, QLatin1Char('b')), false },
        { "longer", "/" + QString(150, QLatin1Char('b')), false },
        // 119 characters, then a letter outside the basic plane: 121 UTF-16 units, 120 characters, kept whole
        { "a wide letter at the end", "/" + QString(118, QLatin1Char('c')) + QString::fromUcs4(U"\U0001D4D2"),
            true },
        { "accents count as one, 120", accented + QString(120 - accented.size(), QLatin1Char('d')), true },
        { "accents count as one, 121", accented + QString(121 - accented.size(), QLatin1Char('d')), false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedRuntime rt;
        CardRecord record;
        record.pictureFile = before;
        rt.answerOpenFile(row.chosen);
        EXPECT_EQ(newGraphic(rt, record), row.stored);
        // A refused path must leave the earlier picture in place, neither cleared nor replaced by
        // a shortened path.
        EXPECT_EQ(record.pictureFile, row.stored ? row.chosen : before);
        EXPECT_EQ(rt.fileDialogs().front().start, before);
        if (row.stored) {
            EXPECT_TRUE(rt.messages().empty()) << rt.transcript().toStdString();
        } else {
            ASSERT_EQ(rt.messages().size(), 1u);
            EXPECT_EQ(rt.messages()[0].caption, "Pick a Graphic File");
            // The message must name the limit, so that the collector knows why the file was
            // refused.
            EXPECT_TRUE(rt.messages()[0].text.contains("120")) << rt.messages()[0].text.toStdString();
        }
    }
}

// ---- Reading pictures --------------------------------------------------------

struct PcxRow
{
    const char* name;
    PcxLayout layout;
    PcxOptions options;
    QSize size;
};

// Gives the pixel at x, y the colour number (3x + 5y) modulo the palette's size, so neighbours
// differ and a line or column out of place shows. With two colours this makes a chessboard. The
// palette must not be empty, because its size is the divisor.
QImage indexedSource(QSize size, const QList<QRgb>& palette)
{
    QImage image(size, QImage::Format_Indexed8);
    image.setColorTable(palette);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, uint((x * 3 + y * 5) % palette.size()));
    return image;
}

QList<QRgb> paletteOf(int colours)
{
    QList<QRgb> palette;
    // Colour 0 is (0, 13, 200) and colour 1 is (37, 104, 253). As 37 shares no factor with 256, up
    // to 256 colours all have different red values, so a wrong colour number cannot pass for the
    // right one.
    for (int i = 0; i < colours; ++i)
        palette << qRgb((i * 37) % 256, (i * 91 + 13) % 256, (i * 53 + 200) % 256);
    return palette;
}

TEST_F(PictureFiles, PcxOfEveryLayoutReadsBackPixelForPixel)
{
    // Several widths do not fill their last byte: 13 pixels of one bit take two bytes with three
    // bits over, and 7 pixels of four bits take four bytes with half a byte over. A reader that
    // took the spare bits for pixels would shift what follows. The options in braces are runs,
    // runs across lines and end palette, in that order.
    const PcxRow rows[] = {
        { "black and white", PcxLayout::Mono, {}, { 13, 5 } },
        { "16 colours packed", PcxLayout::Packed4, {}, { 7, 4 } },
        { "16 colours in planes", PcxLayout::Planar16, {}, { 11, 3 } },
        { "256 colours", PcxLayout::Palette256, {}, { 9, 6 } },
        { "256 colours, runs across lines", PcxLayout::Palette256, { true, true, true }, { 70, 4 } },
        { "256 colours, no runs", PcxLayout::Palette256, { false, false, true }, { 5, 5 } },
        { "24 bits", PcxLayout::Rgb24, {}, { 7, 5 } },
        { "24 bits, runs across lines", PcxLayout::Rgb24, { true, true, true }, { 64, 3 } },
    };
    for (const PcxRow& row : rows) {
        QImage source;
        if (row.layout == PcxLayout::Rgb24)
            source = quarters(row.size);
        else if (row.layout == PcxLayout::Mono)
            source = indexedSource(row.size, { qRgb(0, 0, 0), qRgb(255, 255, 255) });
        else
            source = indexedSource(row.size, paletteOf(row.layout == PcxLayout::Palette256 ? 256 : 16));

        const QString file
            = write(QStringLiteral("%1.pcx").arg(row.name), makePcx(source, row.layout, row.options));
        const QImage read = readPicture(file);
        // An assertion, because the loop below may ask only for pixels that the image has.
        ASSERT_EQ(read.size(), row.size) << row.name;
        for (int y = 0; y < row.size.height(); ++y)
            for (int x = 0; x < row.size.width(); ++x)
                ASSERT_EQ(read.pixel(x, y) | 0xFF000000, source.pixel(x, y) | 0xFF000000)
                    << row.name << " at " << x << "," << y;
    }
}

TEST_F(PictureFiles, PcxWithoutItsPaletteIsGreyAndACutFileKeepsItsFirstLines)
{
    const QImage source = indexedSource({ 8, 4 }, paletteOf(256));
    const QImage grey
        = readPicture(write("grey.pcx", makePcx(source, PcxLayout::Palette256, { true, false, false })));
    ASSERT_EQ(grey.size(), QSize(8, 4));
    // At 3, 2 the pattern gives 3 * 3 + 2 * 5 = 19. Without a palette that number is itself the
    // brightness, so the pixel must be (19, 19, 19).
    const int index = source.pixelIndex(3, 2);
    EXPECT_EQ(grey.pixel(3, 2), qRgb(index, index, index));

    const QByteArray whole = makePcx(quarters({ 40, 40 }), PcxLayout::Rgb24);
    const QImage cut = readPicture(write("cut.pcx", whole.left(whole.size() / 2)));
    ASSERT_EQ(cut.size(), QSize(40, 40));
    EXPECT_TRUE(sameColour(cut.pixel(5, 2), qRgb(255, 0, 0)));
    EXPECT_EQ(cut.pixel(35, 39), qRgb(0, 0, 0));
}

TEST(PcxHeader, RefusesWhatItCannotRead)
{
    QByteArray good = pcxHeaderOnly(10, 10);
    EXPECT_TRUE(isPcx(good));
    EXPECT_EQ(pcxSize(good), QSize(10, 10));
    // Changes one byte in a copy of a header that is accepted, so a refusal can have no other
    // cause than that byte.
    const auto changed = [&](int at, char value) {
        QByteArray h = good;
        h[at] = value;
        return h;
    };
    // The left edge of 50 lies beyond the right edge of a picture 10 wide, and 2 bytes a line
    // cannot hold 10 pixels of 8 bits. The text file starts with byte 10, the same as a PCX, and
    // is padded to the full 128 bytes, so neither its first byte nor its length gives it away.
    struct Row
    {
        const char* name;
        QByteArray head;
    } rows[] = {
        { "short", good.left(100) },
        { "another maker", changed(0, 0x0B) },
        { "version 9", changed(1, 9) },
        { "encoding 2", changed(2, 2) },
        { "3 bits", changed(3, 3) },
        { "2 planes", changed(65, 2) },
        { "right edge before the left", changed(4, 50) },
        { "lines too short for the width", changed(66, 2) },
        { "a text file that starts with a line break", QByteArray("\nhello").leftJustified(128, ' ') },
    };
    for (const Row& row : rows) {
        EXPECT_FALSE(isPcx(row.head)) << row.name;
        // The limit passed here is far above what a picture of 10 by 10 needs, so it cannot be the
        // reason for the empty result.
        EXPECT_TRUE(readPcx(row.head, 1 << 30).isNull()) << row.name;
    }
}

TEST(PictureReaders, EveryCutOfAFileIsReadOrRefusedWithoutHarm)
{
    const QByteArray pcx = makePcx(indexedSource({ 9, 6 }, paletteOf(256)), PcxLayout::Palette256);
    for (qsizetype n = 0; n <= pcx.size(); ++n) {
        const QImage image = readPcx(pcx.left(n), 1 << 20);
        // From a complete header on, the reader gives a picture, even when not one pixel follows.
        // Anything shorter gives none.
        EXPECT_EQ(image.isNull(), n < kPcxHeaderSize) << n << " bytes";
    }
    const QByteArray wmf = makeWmf(true);
    for (qsizetype n = 0; n <= wmf.size(); ++n)
        readWmf(wmf.left(n)); // anything but a crash, a hang or a message on the terminal
    // In a build without metafile support even the whole file gives no picture, so the expectation
    // follows the build.
    EXPECT_EQ(readWmf(wmf).isNull(), !wmfSupported());
}

TEST_F(PictureFiles, BadFilesGiveAnEmptyPictureAtOnce)
{
    const QString text = write("notes.gif", "These are my notes, not a picture.\n");
    const QString empty = write("empty.jpg", {});
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        quarters({ 50, 50 }).save(&buffer, "PNG");
    }
    // A PNG's signature and header chunk take 33 bytes, so 40 bytes tell the picture's size but
    // stop before its pixels. The reader gets past the header and fails while decoding.
    const QString truncated = write("truncated.png", png.left(40));
    const QString fifo = path("pipe.gif");
    // A pipe that nobody writes to blocks an ordinary open for reading, so a reader that opened it
    // like a file would hang the test here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString cutWmf = write("cut.wmf", makeWmf().left(30));

    // Besides damaged files this holds a folder and a device that delivers zeros without end.
    // Reading that device to its end would not finish.
    for (const QString& file : { path("missing.gif"), text, empty, truncated, fifo, dir.path(),
             QStringLiteral("/dev/zero"), cutWmf }) {
        EXPECT_TRUE(readPicture(file).isNull()) << file.toStdString();
        EXPECT_TRUE(pictureBoxImage(file).isNull()) << file.toStdString();
    }
    // The picture box is left out here because it answers an empty name with its "No Image"
    // picture and not with an empty one.
    EXPECT_TRUE(readPicture(QString()).isNull());
}

TEST_F(PictureFiles, QtFormatsReadByContentWhateverTheirName)
{
    const QImage source = quarters({ 30, 20 });
    struct Row
    {
        const char* name;
        const char* format;
    } rows[] = {
        { "card.jpg", "JPEG" },
        { "card.bmp", "BMP" },
        { "card.png", "PNG" },
        { "card.ico", "ICO" },
        { "really a png.gif", "PNG" },
    };
    for (const Row& row : rows) {
        const QImage read = readPicture(writeImage(row.name, source, row.format));
        ASSERT_EQ(read.size(), source.size()) << row.name;
        // The sample points lie two pixels in from opposite corners, well away from the edges
        // between the quarters, where JPEG blurs the colours.
        EXPECT_TRUE(sameColour(read.pixel(2, 2), qRgb(255, 0, 0))) << row.name;
        EXPECT_TRUE(sameColour(read.pixel(28, 18), qRgb(255, 255, 0))) << row.name;
    }
    // A GIF of one red pixel, written by hand (Qt writes no GIF).
    static const char gifBytes[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\x00"
                                   ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";
    // The length is given because the data holds zero bytes, at which a plain C string would end.
    // The 1 taken off is the zero that the compiler adds to the literal.
    const QByteArray gif(gifBytes, sizeof(gifBytes) - 1);
    const QImage read = readPicture(write("pixel.GIF", gif));
    ASSERT_EQ(read.size(), QSize(1, 1)) << "the GIF plugin is missing";
    EXPECT_EQ(read.pixel(0, 0) | 0xFF000000, qRgb(255, 0, 0));
}

TEST_F(PictureFiles, PathsWithSpacesAndLettersBeyondAsciiRead)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Cartes de hockey – Zoë")));
    const QString folder = QStringLiteral("Cartes de hockey – Zoë/");
    const QString png
        = writeImage(folder + QStringLiteral("Gretzky 1979 ñ.png"), quarters({ 12, 10 }), "PNG");
    const QString pcx
        = write(folder + QStringLiteral("Ōtani 二刀流.pcx"), makePcx(quarters({ 12, 10 }), PcxLayout::Rgb24));
    // The PNG is read by Qt and the PCX by the program's own reader, so both ways of opening a
    // file meet the accented and Japanese letters.
    EXPECT_EQ(readPicture(png).size(), QSize(12, 10));
    EXPECT_EQ(readPicture(pcx).size(), QSize(12, 10));
    EXPECT_EQ(pictureBoxImage(pcx).size(), QSize(12, 10));
}

TEST_F(PictureFiles, WindowsMetafilesAreDrawnAtTheirSizeInInches)
{
    if (!wmfSupported())
        GTEST_SKIP() << "built without libwmf";
    for (bool withText : { false, true }) {
        const QString file = write(withText ? "text.wmf" : "plain.wmf", makeWmf(withText));
        const QImage read = readPicture(file);
        ASSERT_EQ(read.size(), QSize(192, 96)) << "2 by 1 inches at 96 dpi; text " << withText;
        EXPECT_TRUE(sameColour(read.pixel(20, 20), qRgb(255, 0, 0)));
        EXPECT_TRUE(sameColour(read.pixel(170, 80), qRgb(0, 0, 255)));
        int dark = 0; // the text, in black, over the red half
        for (int y = 40; y < 60; ++y)
            for (int x = 10; x < 90; ++x)
                dark += qRed(read.pixel(x, y)) < 64 ? 1 : 0;
        // More than 20 rather than an exact count, because the number of dark pixels depends on
        // the font. Without text the count must stay at or below 20.
        EXPECT_EQ(dark > 20, withText) << dark << " dark pixels";

        const QImage small = pictureBoxImage(file);
        // The box allows 80 by 100. The width is the tighter side, so 192 by 96 becomes 80 by 96 *
        // 80 / 192 = 40.
        EXPECT_EQ(small.size(), QSize(80, 40)) << "drawn again at the box's size, its shape kept";
        EXPECT_TRUE(sameColour(small.pixel(10, 5), qRgb(255, 0, 0)));
        EXPECT_TRUE(sameColour(small.pixel(70, 20), qRgb(0, 0, 255)));
    }
    // Without the placeable header the metafile still plays.
    const QImage plain = readPicture(write("plain.wmf", makeWmf().mid(22)));
    EXPECT_FALSE(plain.isNull());
}

TEST_F(PictureFiles, HugePicturesAreReadUpToTheLimitAndEmptyBeyondIt)
{
    // One byte a pixel keeps this source at about 100 MB, where 32 bits a pixel would take 400 MB.
    QImage huge(10000, 10000, QImage::Format_Grayscale8);
    huge.fill(200);
    const QString jpeg = writeImage("huge.jpg", huge, "JPEG");
    // Frees the source before the file is decoded, so that the two large pictures are not in
    // memory together.
    huge = QImage();

    // The limit is one setting for the whole process. A reader that raised it and did not put it
    // back would change how later pictures are read, in other tests too.
    const int before = QImageReader::allocationLimit();
    const QImage natural = readPicture(jpeg);
    EXPECT_EQ(natural.size(), QSize(10000, 10000)) << "Qt's own limit of 128 MB would refuse it";
    EXPECT_EQ(QImageReader::allocationLimit(), before) << "the program-wide limit is put back";
    EXPECT_EQ(pictureBoxImage(jpeg).size(), QSize(80, 80));

    // Beyond 1 GiB: nothing is allocated, the area stays empty.
    for (const QString& file :
        { write("vast.png", pngHeaderOnly(40000, 40000)), write("vast.pcx", pcxHeaderOnly(60000, 60000)) }) {
        // At four bytes a pixel, 40000 by 40000 needs 6.4 thousand million bytes, and at three
        // bytes 60000 by 60000 needs 10.8 thousand million. Both products overflow 32 bits, so the
        // size must be worked out in a wider type before it is compared with the limit.
        EXPECT_TRUE(readPicture(file).isNull()) << file.toStdString();
        EXPECT_TRUE(pictureBoxImage(file).isNull()) << file.toStdString();
    }
    // The same limit is the caller's to lower.
    EXPECT_TRUE(readPicture(jpeg, 64).isNull());
}

TEST_F(PictureFiles, DecodedPicturesAreKeptAndAnEditedFileIsReadAfresh)
{
    // The cache belongs to the whole process and may hold pictures from earlier tests. The counts
    // below hold only from an empty one.
    clearPictureCache();
    const QString file = writeImage("card.png", quarters({ 400, 300 }), "PNG");
    QSize natural;
    // 400 by 300 fits into 80 by 100 as 80 by 60. The last argument receives the picture's own
    // size, which the scaled image no longer tells.
    const QImage first = readPictureFitted(file, QSize(80, 100), kPictureAllocationLimitMiB, &natural);
    EXPECT_EQ(first.size(), QSize(80, 60));
    EXPECT_EQ(natural, QSize(400, 300));
    EXPECT_EQ(pictureCacheCount(), 1);
    const QImage again = readPictureFitted(file, QSize(80, 100), kPictureAllocationLimitMiB, &natural);
    // Equal cache keys mean that both images share the same data. A second decoding would give
    // equal pixels but another key.
    EXPECT_EQ(again.cacheKey(), first.cacheKey()) << "the kept picture, not decoded again";
    // The natural size must be kept with the picture, so that an answer from the cache can fill it
    // in as well.
    EXPECT_EQ(natural, QSize(400, 300));
    EXPECT_EQ(pictureCacheCount(), 1);

    // The file changes (another size, a later time): its new content is read.
    QImage blue(200, 100, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_EQ(writeImage("card.png", blue, "PNG"), file);
    // Leaves the access time alone and sets the change time ten seconds ahead. Both writes may
    // fall within one tick of the file system's clock, and then the times alone could not tell
    // them apart.
    const struct timespec later[2] = { { 0, UTIME_OMIT }, { std::time(nullptr) + 10, 0 } };
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(file).constData(), later, 0), 0);
    const QImage edited = pictureBoxImage(file);
    EXPECT_EQ(edited.size(), QSize(80, 40));
    EXPECT_TRUE(sameColour(edited.pixel(0, 0), qRgb(0, 0, 255)));

    // A missing file is not kept: once it is there, it shows.
    const QString later2 = path("later.png");
    // If the failure were remembered, the file written next would stay invisible.
    EXPECT_TRUE(pictureBoxImage(later2).isNull());
    writeImage("later.png", blue, "PNG");
    EXPECT_FALSE(pictureBoxImage(later2).isNull());

    // Bounded: pictures beyond the cache's room push out the oldest. With room
    // for 200 KiB, pictures of 40 KiB each: five at most are kept.
    clearPictureCache();
    // At four bytes a pixel, 100 by 100 takes 40000 bytes, just over 39 KiB. Five of them fit into
    // 200 KiB and a sixth does not.
    setPictureCacheLimit(200);
    for (int i = 0; i < 12; ++i)
        readPicture(writeImage(QStringLiteral("p%1.png").arg(i), quarters({ 100, 100 }), "PNG"));
    EXPECT_EQ(pictureCacheCount(), 5);
    // 400 by 400 takes 625 KiB, more than the whole cache. It must be returned without being kept,
    // and without pushing out the five that are there.
    const QString large = writeImage("large.png", quarters({ 400, 400 }), "PNG");
    EXPECT_EQ(readPicture(large).size(), QSize(400, 400)) << "a picture larger than the cache is read";
    EXPECT_EQ(pictureCacheCount(), 5) << "but not kept";
    // The limit also holds for the whole process, so it is put back for the tests that run after
    // this one.
    setPictureCacheLimit(kPictureCacheKiB);
    clearPictureCache();
}

// ---- The picture box -----------------------------------------------------------

TEST(PictureBoxPicture, NoImageIsDrawnRedOnATransparentGround)
{
    const QImage none = noImagePicture();
    ASSERT_EQ(none.size(), QSize(60, 80));
    // Opposite corners are clear, so the box's own ground shows through around the words.
    EXPECT_EQ(qAlpha(none.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(none.pixel(59, 79)), 0);
    int red = 0, other = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 60; ++x) {
            const QColor c = QColor::fromRgba(none.pixel(x, y));
            if (c.alpha() == 0)
                continue;
            (c.red() > 0 && c.green() == 0 && c.blue() == 0 ? red : other)++;
        }
    EXPECT_GT(red, 50) << "the words are drawn";
    EXPECT_EQ(other, 0) << "in red only";
    EXPECT_EQ(pictureBoxImage(QString()).size(), QSize(60, 80));
    // A name made of blanks counts as no name, not as a file that cannot be found.
    EXPECT_EQ(pictureBoxImage(QStringLiteral("   ")).size(), QSize(60, 80));
}

TEST_F(PictureFiles, TheBoxTakesThePicturesSizeUpTo80By100)
{
    // A picture that fits is not enlarged. 300 by 200 is held by its width, giving 200 * 80 / 300
    // = 53, and 50 by 200 by its height, giving 25. For 1000 by 1 the height would come to less
    // than a pixel, so it is kept at 1 and the picture does not vanish.
    struct Row
    {
        QSize picture;
        QSize box;
    } rows[] = {
        { { 40, 30 }, { 40, 30 } },
        { { 60, 80 }, { 60, 80 } },
        { { 80, 100 }, { 80, 100 } },
        { { 300, 200 }, { 80, 53 } },
        { { 50, 200 }, { 25, 100 } },
        { { 1000, 1 }, { 80, 1 } },
    };
    for (const Row& row : rows) {
        const QString name = QStringLiteral("%1x%2.png").arg(row.picture.width()).arg(row.picture.height());
        const QImage shown = pictureBoxImage(writeImage(name, quarters(row.picture), "PNG"));
        EXPECT_EQ(shown.size(), row.box) << name.toStdString();
        EXPECT_EQ(pictureBoxSize(shown), row.box) << name.toStdString();
    }
    EXPECT_EQ(pictureBoxSize(QImage()), QSize(60, 80)) << "an empty box keeps its first size";

    PictureBox box;
    EXPECT_EQ(box.size(), QSize(60, 80));
    box.showPicture(writeImage("small.png", quarters({ 40, 30 }), "PNG"));
    EXPECT_EQ(box.size(), QSize(40, 30));
    box.showPicture(QString());
    EXPECT_EQ(box.size(), QSize(60, 80));
    EXPECT_EQ(box.image().size(), QSize(60, 80)) << "noimage.gif";
    box.showPicture(path("gone.png"));
    EXPECT_EQ(box.size(), QSize(60, 80));
    // Unlike a card without a picture, which shows "No Image", a file that cannot be read leaves
    // the box empty, at the same 60 by 80.
    EXPECT_TRUE(box.image().isNull());
}

// What a screen reader hears of the picture box and the viewer's picture
// besides their names: what a sighted collector sees there, "No Image" included.
TEST_F(PictureFiles, ThePictureBoxAndTheViewerTellAScreenReaderWhatTheyShow)
{
    const QString card = writeImage("card.png", quarters({ 40, 30 }), "PNG");
    QFile damaged(path("damaged.gif"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Starts with a real GIF signature, so the file is recognised as a GIF and fails only when it
    // is decoded.
    damaged.write("GIF89a, and no picture after it");
    damaged.close();
    struct Row
    {
        const char* name;
        QString file;
        QString heard;
    } rows[] = {
        { "a picture", card, card },
        { "none", QString(), QStringLiteral("No Image") },
        { "a missing file", path("gone.png"), path("gone.png") + QStringLiteral(" (cannot be shown)") },
        { "a damaged picture", path("damaged.gif"),
            path("damaged.gif") + QStringLiteral(" (cannot be shown)") },
    };
    // One box serves all rows, so a description left over from the row before would show as a
    // mismatch.
    PictureBox box;
    for (const Row& row : rows) {
        box.showPicture(row.file);
        EXPECT_EQ(box.accessibleDescription().toStdString(), row.heard.toStdString()) << row.name;
        EXPECT_EQ(box.toolTip().toStdString(), row.heard.toStdString()) << row.name;
        const ViewGraphicDialog viewer(ViewGraphicWindow { row.file });
        EXPECT_EQ(viewer.picture()->accessibleDescription().toStdString(), row.heard.toStdString())
            << row.name;
    }
}

// A card's picture field that reads as markup names a file, and the box's
// tooltip says so as written: the picture the markup names is never shown in it.
TEST_F(PictureFiles, APictureNameThatReadsAsMarkupIsShownAsWrittenInTheTooltip)
{
    const QString big = test::writeMarkupPicture(dir.path());
    ASSERT_FALSE(big.isEmpty());
    PictureBox box;
    // The box has to be on screen for its tooltip to be shown.
    box.show();
    for (const QString& file : test::markupTexts(big)) {
        SCOPED_TRACE(file.toStdString());
        box.showPicture(file);
        const QString heard = file + QStringLiteral(" (cannot be shown)");
        EXPECT_EQ(box.accessibleDescription(), heard);
        const test::ShownToolTip tip = test::showToolTip(&box);
        EXPECT_EQ(tip.text, heard);
        // Makes sure that a tooltip did appear: a height of 0 would pass the next check and prove
        // nothing.
        EXPECT_GT(tip.height, 0);
        EXPECT_LT(tip.height, test::kMarkupPicturePixels);
    }
}

// A picture of two colours held at one bit a pixel (a two-colour bitmap or PNG)
// keeps its colours when it is scaled down into the box or the viewer.
TEST_F(PictureFiles, ATwoColourPictureKeepsItsColoursScaledDown)
{
    QImage twoColours(400, 300, QImage::Format_Mono);
    twoColours.setColorTable({ qRgb(255, 0, 0), qRgb(0, 0, 255) });
    // A new QImage holds undefined pixels. This makes the whole picture colour 0, red, before the
    // loop turns the right half to colour 1, blue.
    twoColours.fill(0);
    for (int y = 0; y < 300; ++y)
        for (int x = 200; x < 400; ++x)
            twoColours.setPixel(x, y, 1);
    const struct
    {
        const char* name;
        QString file;
    } rows[] = {
        { "bmp", writeImage("two.bmp", twoColours, "BMP") },
        { "png", writeImage("two.png", twoColours, "PNG") },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(readPicture(row.file).size(), QSize(400, 300));
        // The two calls scale to different sizes, 80 by 60 for the box and 200 by 150 for the
        // fitted read. Both must keep the colour table's red and blue rather than fall back to
        // black and white.
        for (const QImage& shown :
            { pictureBoxImage(row.file), readPictureFitted(row.file, QSize(200, 200)) }) {
            ASSERT_FALSE(shown.isNull());
            EXPECT_LT(shown.width(), 400);
            EXPECT_TRUE(sameColour(shown.pixel(2, 2), qRgb(255, 0, 0)));
            EXPECT_TRUE(sameColour(shown.pixel(shown.width() - 3, 2), qRgb(0, 0, 255)));
        }
    }
}

// ---- The viewer ------------------------------------------------------------------

TEST(ViewerLayout, SizesAndButtonFollowThePicture)
{
    // The window is at least 100 wide and keeps at least 60 above a band of 30 for the button. For
    // 40 by 30 that gives 100 by 90, with the button 8 below the 60, at 68, and at 100 / 2 - 15 =
    // 35 from the left. A default QSize is -1 by -1 and has to count as no picture.
    struct Row
    {
        QSize picture;
        QSize window;
        QPoint button;
    } rows[] = {
        { { 40, 30 }, { 100, 90 }, { 35, 68 } }, { { 300, 200 }, { 300, 230 }, { 135, 208 } },
        { { 0, 0 }, { 100, 90 }, { 35, 68 } }, // no picture
        { QSize(), { 100, 90 }, { 35, 68 } }, { { 100, 60 }, { 100, 90 }, { 35, 68 } },
        { { 101, 61 }, { 101, 91 }, { 35, 69 } }, // half of 101 rounds down
        { { 301, 59 }, { 301, 90 }, { 135, 68 } }, { { 99, 1000 }, { 100, 1030 }, { 35, 1008 } },
        { { 10000, 10000 }, { 10000, 10030 }, { 4985, 10008 } }, // no room given: not scaled
    };
    for (const Row& row : rows) {
        const ViewerLayout layout = viewerLayout(row.picture);
        EXPECT_EQ(layout.window, row.window) << row.picture.width() << "x" << row.picture.height();
        EXPECT_EQ(layout.button.topLeft(), row.button) << row.picture.width() << "x" << row.picture.height();
        EXPECT_EQ(layout.button.size(), QSize(30, 20));
        // The button starts 8 into the band and is 20 high, so it leaves 2 of the 30 free below
        // it.
        EXPECT_LE(layout.button.bottom(), layout.window.height()) << "the button fits in its band";
        EXPECT_FALSE(layout.scaled);
    }
}

TEST(ViewerLayout, APictureLargerThanTheRoomIsScaledIntoItShapeKept)
{
    // The button band takes 30 of the room's height. In 1008 by 728 that leaves 698, and 2400 *
    // 698 / 1800 = 930.67 is cut to 930. A scaled picture needs room for two buttons, so the
    // window is then at least 190 wide, as for the one shown 17 wide, unless the room itself is
    // narrower, as with 150.
    struct Row
    {
        const char* name;
        QSize picture;
        QSize room;
        QSize shown; // the picture as the window opens
        QSize window;
    } rows[] = {
        { "fits", { 300, 200 }, { 1024, 738 }, { 300, 200 }, { 300, 230 } },
        { "fits exactly", { 1024, 708 }, { 1024, 738 }, { 1024, 708 }, { 1024, 738 } },
        { "too wide", { 2048, 100 }, { 1024, 738 }, { 1024, 50 }, { 1024, 90 } },
        { "too high by its button band", { 1024, 709 }, { 1024, 738 }, { 1022, 708 }, { 1022, 738 } },
        { "2400 by 1800 on a 1024 by 768 screen", { 2400, 1800 }, { 1008, 728 }, { 930, 698 }, { 930, 728 } },
        { "10,000 by 10,000", { 10000, 10000 }, { 784, 560 }, { 530, 530 }, { 530, 560 } },
        { "tall and narrow", { 200, 6000 }, { 784, 560 }, { 17, 530 }, { 190, 560 } },
        { "a narrow screen", { 2000, 2000 }, { 150, 560 }, { 150, 150 }, { 150, 180 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ViewerLayout layout = viewerLayout(row.picture, row.room);
        EXPECT_EQ(layout.shown, row.shown);
        EXPECT_EQ(layout.window, row.window);
        // A room narrower than 100 would not make the window narrower than its smallest width.
        EXPECT_LE(layout.window.width(), std::max(row.room.width(), 100));
        EXPECT_LE(layout.window.height(), row.room.height());
        const bool scaled = row.shown != row.picture;
        EXPECT_EQ(layout.scaled, scaled);
        EXPECT_EQ(layout.button.size(), QSize(30, 20));
        EXPECT_EQ(layout.button.top(), layout.iHeight + 8);
        EXPECT_LE(layout.button.right(), layout.window.width() - 1);
        // Below 190 the two buttons do not fit with OK in the middle, so its place is checked only
        // from that width on.
        if (layout.window.width() >= 190) {
            EXPECT_EQ(layout.button.left(), layout.iWidth / 2 - 15) << "centred under the picture";
        }
        if (scaled) {
            // "Full Size" beside OK, in the band, neither over the other.
            EXPECT_FALSE(layout.fullSizeButton.intersects(layout.button));
            // QRect::right() is the last column inside the rectangle, so the furthest it may reach
            // is the width less one.
            EXPECT_LE(layout.fullSizeButton.right(), layout.window.width() - 1);
            EXPECT_EQ(layout.fullSizeButton.top(), layout.button.top());
        } else {
            EXPECT_TRUE(layout.fullSizeButton.isNull());
        }
    }
}

TEST_F(PictureFiles, TheViewerShowsThePictureAtItsNaturalSizeWhereTheRoomAllows)
{
    // Passed to each dialog, so the expected sizes do not depend on the screen that the tests run
    // on. It leaves 708 for the picture, and 3000 * 708 / 2500 = 849.6 is cut to 849.
    const QSize room(1024, 738); // a 1024 by 768 screen less its frame
    const QString large = writeImage("large.png", quarters({ 3000, 2500 }), "PNG");
    struct Row
    {
        const char* name;
        QString file;
        QSize picture;
        QSize shown;
    } rows[] = {
        { "small", writeImage("small.png", quarters({ 40, 30 }), "PNG"), { 40, 30 }, { 40, 30 } },
        { "larger than the screen", large, { 3000, 2500 }, { 849, 708 } },
        { "blank", QString(), { 0, 0 }, { 0, 0 } },
        { "missing", path("gone.png"), { 0, 0 }, { 0, 0 } },
    };
    for (const Row& row : rows) {
        ViewGraphicDialog dialog(ViewGraphicWindow { row.file }, nullptr, room);
        const ViewerLayout expected = viewerLayout(row.picture, room);
        EXPECT_EQ(dialog.windowTitle(), "Display Graphic") << row.name;
        EXPECT_EQ(dialog.size(), expected.window) << row.name;
        EXPECT_EQ(dialog.picture()->geometry(), QRect(QPoint(0, 0), row.shown)) << row.name;
        if (row.picture.isEmpty())
            EXPECT_TRUE(dialog.picture()->image().isNull()) << row.name;
        else
            EXPECT_EQ(dialog.picture()->image().size(), row.shown)
                << row.name << ": decoded at the size shown";
        EXPECT_EQ(dialog.okButton()->geometry(), expected.button) << row.name;
        EXPECT_EQ(dialog.okButton()->text(), "OK") << row.name;
        // The button exists only for a picture that was scaled down. Otherwise the pointer is
        // null, so callers have to check it.
        EXPECT_EQ(dialog.fullSizeButton() != nullptr, row.shown != row.picture) << row.name;
    }
}

TEST_F(PictureFiles, APictureLargerThanTheScreenOpensAViewerThatFitsWithOkInReach)
{
    // The offscreen screen is 800 by 600 pixels.
    const QString file = writeImage("big.png", quarters({ 2400, 1800 }), "PNG");
    // No room is given here, so the dialog has to find it from the screen it is on.
    ViewGraphicDialog dialog(ViewGraphicWindow { file });
    QScreen* screen = dialog.screen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    // Guards the test's premise: on a screen wider than the picture nothing would need scaling and
    // the checks below would mean little.
    ASSERT_LT(available.width(), 2400);
    dialog.placeOnScreen();
    dialog.show();
    // The window frame is known for certain only once the window is on screen, and the next check
    // needs it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(available.contains(dialog.frameGeometry())) << "the window fits the screen's available area";
    // Maps the button into the dialog's own coordinates, so the check holds whichever widget is
    // its parent.
    const QRect ok(dialog.okButton()->mapTo(&dialog, QPoint(0, 0)), dialog.okButton()->size());
    EXPECT_TRUE(dialog.rect().contains(ok)) << "OK is in the window";
    EXPECT_TRUE(dialog.okButton()->isVisible());

    // Scaled down, its shape kept (4:3).
    const QSize shown = dialog.picture()->size();
    EXPECT_LT(shown.width(), 2400);
    // Whole pixels cannot give exactly 4:3, hence the small allowance.
    EXPECT_NEAR(double(shown.width()) / shown.height(), 4.0 / 3.0, 0.01);
    // The last pixel is yellow only if the picture was shrunk as a whole. A piece cut from its top
    // left would be red there.
    EXPECT_TRUE(
        sameColour(dialog.picture()->image().pixel(shown.width() - 1, shown.height() - 1), qRgb(255, 255, 0)))
        << "the whole picture, its yellow corner included";

    // Full Size: the picture at its own size, to be scrolled; the window and OK stay.
    QPushButton* full = dialog.fullSizeButton();
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->accessibleName(), "Full Size");
    const QSize window = dialog.size();
    QTest::mouseClick(full, Qt::LeftButton);
    // Lets the posted layout events run, so that the scroll bars have their final state before
    // they are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.picture()->size(), QSize(2400, 1800));
    EXPECT_EQ(dialog.size(), window);
    EXPECT_TRUE(dialog.pictureArea()->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(dialog.pictureArea()->verticalScrollBar()->isVisible());
    // Scrolls away from the start before switching back, so the return to the whole picture is
    // tried from a scrolled position.
    dialog.pictureArea()->horizontalScrollBar()->setValue(
        dialog.pictureArea()->horizontalScrollBar()->maximum());
    EXPECT_GT(dialog.pictureArea()->horizontalScrollBar()->maximum(), 0);
    QTest::mouseClick(full, Qt::LeftButton);
    EXPECT_EQ(dialog.picture()->size(), shown) << "and back to the whole picture";

    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

// The keyboard alone: Return on "Full Size" once the focus is there shows the
// picture at its size and leaves the viewer open; Return on OK closes it.
TEST_F(PictureFiles, FullSizeAndOkAnswerReturnWhenTheFocusIsOnThem)
{
    const QString file = writeImage("big.png", quarters({ 2400, 1800 }), "PNG");
    ViewGraphicDialog dialog(ViewGraphicWindow { file });
    dialog.placeOnScreen();
    dialog.show();
    QPushButton* full = dialog.fullSizeButton();
    ASSERT_NE(full, nullptr);
    const QSize shown = dialog.picture()->size();
    // "Full Size" comes twice because it is a switch: the first Return shows the natural size, the
    // second goes back to the scaled one. The focus is already there the second time, so no Tab is
    // sent.
    for (QPushButton* button : { full, full, dialog.okButton() }) {
        for (int k = 0; k < 4 && dialog.focusWidget() != button; ++k)
            QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, Qt::Key_Tab);
        ASSERT_EQ(dialog.focusWidget(), button) << "Tab never reaches " << button->text().toStdString();
        // Read before the key is sent, because Return turns it over. The size expected below is
        // the one opposite to this state.
        const bool wasFull = full->isChecked();
        QTest::keyClick(button, Qt::Key_Return);
        if (button == full) {
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.picture()->size(), wasFull ? shown : QSize(2400, 1800));
        }
    }
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(ViewGraphicProcedure, HandsTheCardsPictureToTheWindowAndChangesNothing)
{
    ScriptedRuntime rt;
    CardRecord record;
    record.pictureFile = QStringLiteral("/cards/mantle 1952.jpg");
    // A copy of the whole card, so that a change to any field the comparison covers would be
    // noticed, not just one to the picture's name.
    const CardRecord before = record;
    QString shown;
    rt.answerWindow<ViewGraphicWindow>([&](ViewGraphicWindow& window) {
        shown = window.pictureFile;
        return WindowResult::Completed;
    });
    viewGraphic(rt, record);
    EXPECT_EQ(shown, "/cards/mantle 1952.jpg");
    EXPECT_EQ(rt.windowsShown(), QStringList({ "VIEWGRAPHIC" }));
    EXPECT_EQ(record, before);
}

TEST_F(PictureFiles, ViewerUnderQtRunsModallyUntilOk)
{
    QtRuntime rt;
    registerStandardWindows(rt);
    CardRecord record;
    record.pictureFile = writeImage("card.png", quarters({ 300, 200 }), "PNG");
    QSize size;
    QString title;
    // Has to be in place before viewGraphic is called, which returns once the viewer is closed.
    // Title and size are copied out here because the window may be gone afterwards.
    test::whenModalShown([&](QWidget* modal) {
        title = modal->windowTitle();
        size = modal->size();
        auto* viewer = qobject_cast<ViewGraphicDialog*>(modal);
        ASSERT_NE(viewer, nullptr);
        viewer->okButton()->click();
    });
    viewGraphic(rt, record);
    EXPECT_EQ(title, "Display Graphic");
    // The picture's 300 by 200 with the button band of 30 below it. This relies on the screen
    // having room for it unscaled.
    EXPECT_EQ(size, QSize(300, 230));
}

} // namespace
