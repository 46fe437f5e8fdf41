#pragma once
// Picture files made by the tests: PCX in each layout the reader takes, Windows
// metafiles, and headers that promise more than they hold.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace lark::test {

enum class PcxLayout
{
    Mono, // 1 plane of 1 bit
    Packed4, // 1 plane of 4 bits, the header's 16 colours
    Planar16, // 4 planes of 1 bit, the header's 16 colours
    Palette256, // 1 plane of 8 bits, the palette at the end
    Rgb24, // 3 planes of 8 bits
};

struct PcxOptions
{
    bool runLength = true;
    bool runsAcrossLines = false; // one run stream for the whole picture, as some writers do
    bool endPalette = true; // Palette256 only: leave the palette out to get grey
};

// `source` written as a PCX of `layout`. For the palette layouts `source` is
// Format_Indexed8 and its colour table is the palette (at most 2, 16 or 256 colours).
QByteArray makePcx(const QImage& source, PcxLayout layout, const PcxOptions& options = {});

// A PCX header alone that promises a `width` by `height` 24-bit picture.
QByteArray pcxHeaderOnly(int width, int height);

// A placeable metafile 2 by 1 inches (192 by 96 pixels at 96 dpi): the left half
// a red rectangle, the right half a blue one, and a line of text in the middle
// when `withText`.
QByteArray makeWmf(bool withText = false);

// A PNG that promises a `width` by `height` RGBA picture and holds no pixels.
QByteArray pngHeaderOnly(int width, int height);

// Writes `data` to `path`; false if it could not.
bool writeFile(const QString& path, const QByteArray& data);

// A picture of `size` pixels in four coloured quarters: red top-left, green
// top-right, blue bottom-left, yellow bottom-right.
QImage quarters(QSize size, QImage::Format format = QImage::Format_RGB32);

} // namespace lark::test
