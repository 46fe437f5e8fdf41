/*
 * Decodes a PCX picture in stages: check the header, check the memory needed, undo the runs into
 * one buffer, then turn the buffer's planes into pixels. The public functions share one header
 * check, so they agree on which headers are acceptable. Later stages do not test the layout again:
 * their indexing relies on the line width and the plane and bit combinations that check has let
 * through.
 */
#include "windows/pcx.h"

#include <QList>
#include <QRgb>
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace lark {

namespace {
    struct Header
    {
        int version = 0;
        int encoding = 0;
        int bitsPerPixel = 0;
        int planes = 0;
        int bytesPerLine = 0;
        int width = 0;
        int height = 0;
        // Points into the caller's bytes, so a Header must not outlive the data it was read from.
        const uchar* palette16 = nullptr; // 16 RGB triples in the header
    };

    // Low byte first: 0x80 0x02 reads as 640. The caller makes sure that both bytes exist.
    int word(QByteArrayView data, qsizetype at)
    {
        return uchar(data[at]) | (uchar(data[at + 1]) << 8);
    }

    // With several planes the depth is 1 or 8, never between. Pixel decoding depends on this:
    // several planes mean either one bit from each or whole colour bytes.
    bool knownLayout(int bits, int planes)
    {
        switch (planes) {
        case 1:
            return bits == 1 || bits == 2 || bits == 4 || bits == 8;
        case 3:
        case 4:
            return bits == 1 || bits == 8;
        default:
            return false;
        }
    }

    std::optional<Header> readHeader(QByteArrayView head)
    {
        // The size test comes first because the fields below are read at fixed offsets without
        // further checks.
        if (head.size() < kPcxHeaderSize || uchar(head[0]) != 0x0A)
            return std::nullopt;
        Header h;
        h.version = uchar(head[1]);
        h.encoding = uchar(head[2]);
        h.bitsPerPixel = uchar(head[3]);
        h.planes = uchar(head[65]);
        h.bytesPerLine = word(head, 66);
        const int xMin = word(head, 4), yMin = word(head, 6), xMax = word(head, 8), yMax = word(head, 10);
        if (h.version > 5 || h.version == 1 || h.encoding > 1 || !knownLayout(h.bitsPerPixel, h.planes))
            return std::nullopt;
        if (xMax < xMin || yMax < yMin)
            return std::nullopt;
        // The corners are inclusive, so 0 to 639 is 640 pixels wide, and equal corners give one
        // pixel.
        h.width = xMax - xMin + 1;
        h.height = yMax - yMin + 1;
        // A line of a plane must hold the picture's width.
        if (qint64(h.bytesPerLine) * 8 < qint64(h.width) * h.bitsPerPixel)
            return std::nullopt;
        h.palette16 = reinterpret_cast<const uchar*>(head.data()) + 16;
        return h;
    }

    // The planes of every line, one after the other, as the file holds them
    // once the runs are undone. Missing bytes at the end stay 0.
    std::vector<uchar> unpack(QByteArrayView file, const Header& h)
    {
        // Worked out in 64 bits because the header's 16-bit fields can multiply past an int. This
        // allocates whatever the header asks for, so the caller compares the size with its limit
        // beforehand.
        const qint64 lineBytes = qint64(h.bytesPerLine) * h.planes;
        std::vector<uchar> out(size_t(lineBytes * h.height), 0);
        const uchar* in = reinterpret_cast<const uchar*>(file.data()) + kPcxHeaderSize;
        const uchar* end = reinterpret_cast<const uchar*>(file.data()) + file.size();
        size_t at = 0;
        if (h.encoding == 0) {
            const size_t n = std::min(out.size(), size_t(end - in));
            std::copy(in, in + n, out.begin());
            return out;
        }
        while (at < out.size() && in < end) {
            uchar c = *in++;
            size_t count = 1;
            // A byte with both top bits set holds a run length in its low six bits, and the next
            // byte is the value: 0xC5 0x07 gives five 7s. Other bytes stand for themselves, so a
            // value of 0xC0 or more has to be written as a run, if only of one.
            if ((c & 0xC0) == 0xC0) {
                count = c & 0x3F;
                if (in == end)
                    break;
                c = *in++;
            }
            // Clips the last run to the buffer. Runs are not clipped at line ends, since one may
            // continue into the next line.
            count = std::min(count, out.size() - at);
            std::fill_n(out.begin() + qsizetype(at), count, c);
            at += count;
        }
        return out;
    }

    // The 16 colours of the header; a header without any (all black, as
    // version 3 writes it) stands for the standard 16 colours of the display.
    QList<QRgb> headerPalette(const Header& h, int colours)
    {
        static constexpr std::array<QRgb, 16> standard = { 0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA,
            0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA, 0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF,
            0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF };
        const bool none = std::all_of(h.palette16, h.palette16 + 48, [](uchar c) { return c == 0; });
        QList<QRgb> palette;
        for (int i = 0; i < colours; ++i) {
            const uchar* p = h.palette16 + 3 * (i % 16);
            palette << (none ? standard[size_t(i % 16)] : qRgb(p[0], p[1], p[2]));
        }
        return palette;
    }

    // The 256 colours at the end of an 8-bit file (a marker byte 12, then 768
    // bytes), or a grey ramp when the file has none.
    QList<QRgb> vgaPalette(QByteArrayView file)
    {
        QList<QRgb> palette;
        // The palette is found from the end of the file: 769 is the marker plus 256 triples. It
        // must start after the header, or a very short file would have header bytes taken for
        // colours.
        const qsizetype at = file.size() - 769;
        if (at >= kPcxHeaderSize && uchar(file[at]) == 0x0C) {
            for (int i = 0; i < 256; ++i) {
                const qsizetype c = at + 1 + 3 * i;
                palette << qRgb(uchar(file[c]), uchar(file[c + 1]), uchar(file[c + 2]));
            }
        } else {
            for (int i = 0; i < 256; ++i)
                palette << qRgb(i, i, i);
        }
        return palette;
    }

    // The colour index of pixel x of a line whose planes start at `line`.
    int indexAt(const uchar* line, const Header& h, int x)
    {
        if (h.planes == 1) {
            const int bits = h.bitsPerPixel;
            const int perByte = 8 / bits;
            const uchar byte = line[x / perByte];
            // The leftmost pixel sits in the highest bits. With 2 bits, pixel 5 is the second in
            // byte 1: the shift is 8 - 2 * 2 = 4 and the mask is 3.
            const int shift = 8 - bits * (x % perByte + 1);
            return (byte >> shift) & ((1 << bits) - 1);
        }
        int index = 0; // one bit per plane, the first plane lowest
        // Each plane gives one bit from the same place in its own line. Pixel 10 is bit 5 of byte
        // 1; if three planes hold 1, 0 and 1 there, the index is 5.
        for (int p = 0; p < h.planes; ++p) {
            const uchar byte = line[p * h.bytesPerLine + x / 8];
            index |= ((byte >> (7 - x % 8)) & 1) << p;
        }
        return index;
    }
} // namespace

bool isPcx(QByteArrayView head)
{
    return readHeader(head).has_value();
}

QSize pcxSize(QByteArrayView head)
{
    const std::optional<Header> h = readHeader(head);
    return h ? QSize(h->width, h->height) : QSize();
}

QImage readPcx(QByteArrayView file, qint64 allocationLimitBytes)
{
    const std::optional<Header> header = readHeader(file);
    if (!header)
        return {};
    const Header& h = *header;
    const bool trueColour = h.bitsPerPixel == 8 && h.planes >= 3;
    const qint64 pixels = qint64(h.width) * h.height;
    // The unpacked buffer and the image exist together, so both count towards the limit, and
    // before either is allocated. A 640 by 480 picture in four 1-bit planes of 80 bytes a line
    // needs 307,200 + 153,600 = 460,800 bytes.
    const qint64 unpacked = qint64(h.bytesPerLine) * h.planes * h.height;
    if (pixels * (trueColour ? 4 : 1) + unpacked > allocationLimitBytes)
        return {};

    const std::vector<uchar> data = unpack(file, h);
    const qint64 lineBytes = qint64(h.bytesPerLine) * h.planes;
    QImage image(h.width, h.height, trueColour ? QImage::Format_RGB32 : QImage::Format_Indexed8);
    if (image.isNull())
        return {};

    if (trueColour) {
        for (int y = 0; y < h.height; ++y) {
            const uchar* line = data.data() + y * lineBytes;
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            // The planes follow each other within a line: at 100 bytes per line, pixel 7 takes red
            // from 7, green from 107 and blue from 207.
            for (int x = 0; x < h.width; ++x)
                out[x] = qRgb(line[x], line[h.bytesPerLine + x], line[2 * h.bytesPerLine + x]);
        }
        return image;
    }

    // True colour has already returned, so 8 bits here means a single plane. Plain 1-bit pictures
    // use fixed black and white and ignore the header's palette.
    if (h.bitsPerPixel == 8)
        image.setColorTable(vgaPalette(file));
    else if (h.bitsPerPixel == 1 && h.planes == 1)
        image.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
    else
        image.setColorTable(headerPalette(h, 1 << (h.bitsPerPixel * h.planes)));
    for (int y = 0; y < h.height; ++y) {
        const uchar* line = data.data() + y * lineBytes;
        uchar* out = image.scanLine(y);
        if (h.bitsPerPixel == 8) {
            // Copies the width, not bytesPerLine, because a stored line may be longer than the
            // picture and the excess is no part of it.
            std::copy(line, line + h.width, out);
            continue;
        }
        for (int x = 0; x < h.width; ++x)
            out[x] = uchar(indexAt(line, h, x));
    }
    return image;
}

} // namespace lark
