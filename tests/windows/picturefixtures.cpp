/*
 * Builds small picture files byte by byte in memory: PCX in several layouts, a placeable Windows
 * metafile, and PCX or PNG data that claims a given size with next to no pixels behind it. The
 * helpers append to a buffer the caller passes in, low byte first for PCX and metafiles, high byte
 * first for PNG. makePcx writes the header, then turns each image line into planes and, if asked,
 * into runs. makeWmf builds its records first, because the headers in front need their total
 * length.
 */
#include "picturefixtures.h"

#include <QFile>
#include <QPainter>
#include <vector>

namespace lark::test {

namespace {
    // Keeps the low 16 bits, so a negative value goes out in two's complement: -240 becomes the
    // bytes 10 FF.
    void put16(QByteArray& out, int value)
    {
        out.append(char(value & 0xFF));
        out.append(char((value >> 8) & 0xFF));
    }

    void put32(QByteArray& out, quint32 value)
    {
        put16(out, int(value & 0xFFFF));
        put16(out, int(value >> 16));
    }

    void putBig32(QByteArray& out, quint32 value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((value >> shift) & 0xFF));
    }

    // Bits per pixel within one plane, and the number of planes. Their product is the colour
    // depth: 1 * 4 gives 16 colours, 8 * 3 gives 24 bits.
    struct PcxShape
    {
        int bits;
        int planes;
    };

    PcxShape shapeOf(PcxLayout layout)
    {
        switch (layout) {
        case PcxLayout::Mono:
            return { 1, 1 };
        case PcxLayout::Packed4:
            return { 4, 1 };
        case PcxLayout::Planar16:
            return { 1, 4 };
        case PcxLayout::Palette256:
            return { 8, 1 };
        case PcxLayout::Rgb24:
            return { 8, 3 };
        }
        return { 8, 1 };
    }

    int bytesPerLine(int width, int bits)
    {
        // Rounded up to whole bytes, then to an even count: 17 pixels at 1 bit need 3 bytes and
        // get 4.
        const int bytes = (width * bits + 7) / 8;
        return bytes + (bytes % 2); // even, as the format asks
    }

    QByteArray header(
        int width, int height, PcxShape shape, int lineBytes, bool runLength, const QList<QRgb>& palette)
    {
        QByteArray h(128, '\0');
        h[0] = char(0x0A);
        h[1] = char(5);
        h[2] = char(runLength ? 1 : 0);
        h[3] = char(shape.bits);
        QByteArray words;
        put16(words, 0);
        put16(words, 0);
        // The format holds the last column and row, not the size, so a width of 100 is stored as
        // 99.
        put16(words, width - 1);
        put16(words, height - 1);
        put16(words, 72);
        put16(words, 72);
        h.replace(4, words.size(), words);
        // The header has room for 16 colours; a longer palette is cut here, and makePcx can add
        // the full one at the end of the file.
        for (int i = 0; i < 16 && i < palette.size(); ++i) {
            h[16 + 3 * i] = char(qRed(palette[i]));
            h[17 + 3 * i] = char(qGreen(palette[i]));
            h[18 + 3 * i] = char(qBlue(palette[i]));
        }
        h[65] = char(shape.planes);
        h[66] = char(lineBytes & 0xFF);
        h[67] = char(lineBytes >> 8);
        h[68] = char(1);
        return h;
    }

    // The planes of one line of `source`, as the file holds them before the runs.
    std::vector<uchar> planesOfLine(const QImage& source, int y, PcxShape shape, int lineBytes)
    {
        std::vector<uchar> out(size_t(lineBytes * shape.planes), 0);
        for (int x = 0; x < source.width(); ++x) {
            if (shape.bits == 8 && shape.planes == 3) {
                const QRgb c = source.pixel(x, y);
                out[size_t(x)] = uchar(qRed(c));
                out[size_t(lineBytes + x)] = uchar(qGreen(c));
                out[size_t(2 * lineBytes + x)] = uchar(qBlue(c));
            } else if (shape.planes == 1) {
                const int index = source.pixelIndex(x, y);
                const int perByte = 8 / shape.bits;
                // The leftmost pixel takes the highest bits: at 4 bits, x = 0 is shifted by 4 and
                // x = 1 by 0. The image must be an indexed one whose indexes fit in the layout's
                // bits, or a value would spill into its neighbour.
                const int shift = 8 - shape.bits * (x % perByte + 1);
                out[size_t(x / perByte)] |= uchar(index << shift);
            } else {
                const int index = source.pixelIndex(x, y);
                // Bit p of the index goes to plane p: index 5 at x = 0 sets the top bit of the
                // first byte in planes 0 and 2.
                for (int p = 0; p < shape.planes; ++p) {
                    if (index & (1 << p))
                        out[size_t(p * lineBytes + x / 8)] |= uchar(0x80 >> (x % 8));
                }
            }
        }
        return out;
    }

    // A count byte has its two top bits set, which leaves six for the count and limits a run to
    // 63. 70 bytes of 05 become FF 05 C7 05. A lone byte of C0 or more also needs a count, or a
    // reader would take it for one: C5 becomes C1 C5.
    void appendRuns(QByteArray& out, const std::vector<uchar>& bytes)
    {
        size_t i = 0;
        while (i < bytes.size()) {
            const uchar value = bytes[i];
            size_t run = 1;
            while (i + run < bytes.size() && bytes[i + run] == value && run < 63)
                ++run;
            if (run > 1 || value >= 0xC0)
                out.append(char(0xC0 | run));
            out.append(char(value));
            i += run;
        }
    }

    quint32 crc32(const QByteArray& data)
    {
        quint32 crc = 0xFFFFFFFFu;
        for (char byte : data) {
            crc ^= uchar(byte);
            // Subtracting the low bit from zero gives all ones or all zeros, so the polynomial is
            // mixed in only when that bit is set.
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return crc ^ 0xFFFFFFFFu;
    }

    // The length counts the body alone, while the checksum covers the type and the body.
    void pngChunk(QByteArray& out, const char* type, const QByteArray& body)
    {
        putBig32(out, quint32(body.size()));
        const QByteArray typed = QByteArray(type) + body;
        out.append(typed);
        putBig32(out, crc32(typed));
    }

    void record(QByteArray& out, int function, std::initializer_list<int> words)
    {
        // The size is in 16-bit words and counts itself (two words) and the function number, so a
        // record with two parameters has size 5.
        put32(out, quint32(3 + words.size()));
        put16(out, function);
        for (int w : words)
            put16(out, w);
    }

    void brush(QByteArray& out, QRgb colour)
    {
        // A metafile colour has red in its low byte, the reverse of QRgb: pure blue is 0x00FF0000
        // and goes out as the words 0 and 0x00FF.
        const quint32 ref
            = quint32(qRed(colour)) | (quint32(qGreen(colour)) << 8) | (quint32(qBlue(colour)) << 16);
        record(out, 0x02FC, { 0, int(ref & 0xFFFF), int(ref >> 16), 0 }); // CreateBrushIndirect, solid
    }
} // namespace

QByteArray makePcx(const QImage& source, PcxLayout layout, const PcxOptions& options)
{
    const PcxShape shape = shapeOf(layout);
    const int lineBytes = bytesPerLine(source.width(), shape.bits);
    const QList<QRgb> palette = source.colorTable();
    QByteArray out = header(source.width(), source.height(), shape, lineBytes, options.runLength, palette);

    std::vector<uchar> whole;
    for (int y = 0; y < source.height(); ++y) {
        const std::vector<uchar> line = planesOfLine(source, y, shape, lineBytes);
        if (!options.runLength) {
            out.append(reinterpret_cast<const char*>(line.data()), qsizetype(line.size()));
        } else if (options.runsAcrossLines) {
            whole.insert(whole.end(), line.begin(), line.end());
        } else {
            // A run never crosses a plane, as the format's own description asks.
            for (int p = 0; p < shape.planes; ++p)
                appendRuns(out,
                    std::vector<uchar>(line.begin() + p * lineBytes, line.begin() + (p + 1) * lineBytes));
        }
    }
    // All lines are joined first, so runs may cross planes and lines. Without run-length coding
    // `whole` is empty and this adds nothing.
    if (options.runsAcrossLines)
        appendRuns(out, whole);

    if (layout == PcxLayout::Palette256 && options.endPalette) {
        out.append(char(0x0C));
        for (int i = 0; i < 256; ++i) {
            // Missing colours are filled with black, so the palette is 768 bytes whatever the
            // image holds, and a reader can find its 0x0C mark 769 bytes from the end.
            const QRgb c = i < palette.size() ? palette[i] : qRgb(0, 0, 0);
            out.append(char(qRed(c)));
            out.append(char(qGreen(c)));
            out.append(char(qBlue(c)));
        }
    }
    return out;
}

QByteArray pcxHeaderOnly(int width, int height)
{
    return header(width, height, { 8, 3 }, bytesPerLine(width, 8), true, {});
}

// The picture is 2880 by 1440 units at 1440 to the inch, so two inches by one, with a red left
// half and a blue right half.
QByteArray makeWmf(bool withText)
{
    QByteArray body;
    record(body, 0x020B, { 0, 0 }); // SetWindowOrg y, x
    record(body, 0x020C, { 1440, 2880 }); // SetWindowExt y, x
    brush(body, qRgb(255, 0, 0));
    // Objects are numbered from 0 in the order they are created: the red brush is 0, the blue one
    // 1 and the font 2.
    record(body, 0x012D, { 0 }); // SelectObject
    record(body, 0x041B, { 1440, 1440, 0, 0 }); // Rectangle bottom, right, top, left
    brush(body, qRgb(0, 0, 255));
    record(body, 0x012D, { 1 });
    record(body, 0x041B, { 1440, 2880, 0, 1440 });
    if (withText) {
        // CreateFontIndirect: height, width, escapement, orientation, weight, italic/underline,
        // strike-out/charset, precision/clip, quality/pitch, then the face name.
        QByteArray font;
        for (int w : { -240, 0, 0, 0, 700, 0, 0, 0, 0 })
            put16(font, w);
        font.append("Arial");
        font.append(QByteArray(32 - 5, '\0'));
        // Nine words and a 32-byte face name make 50 bytes, so the record is 3 + 25 = 28 words
        // long.
        put32(body, quint32(3 + font.size() / 2));
        put16(body, 0x02FB);
        body.append(font);
        record(body, 0x012D, { 2 });
        const QByteArray text = "Rookie";
        // Size and function, the count, six letters in three words and the position: 3 + 1 + 3 + 2
        // = 9 words. A text of odd length would need a padding byte to keep to whole words.
        put32(body, quint32(3 + 1 + text.size() / 2 + 2));
        put16(body, 0x0521); // TextOut: count, string, y, x
        put16(body, int(text.size()));
        body.append(text);
        put16(body, 600);
        put16(body, 200);
    }
    record(body, 0x0000, {}); // end of file

    QByteArray head;
    put16(head, 1); // on disk
    put16(head, 9); // header words
    put16(head, 0x0300);
    // Counts this 18-byte header and the records in words; the placeable header in front is not
    // part of it.
    put32(head, quint32((18 + body.size()) / 2));
    put16(head, withText ? 3 : 2); // objects
    put32(head, 64); // largest record, in words
    put16(head, 0);

    QByteArray placeable;
    put32(placeable, 0x9AC6CDD7u);
    put16(placeable, 0);
    for (int w : { 0, 0, 2880, 1440, 1440 }) // the box, then units per inch
        put16(placeable, w);
    put32(placeable, 0);
    quint16 sum = 0;
    // The checksum is the exclusive or of the ten words before it, read low byte first as put16
    // wrote them.
    for (int i = 0; i < 20; i += 2)
        sum ^= quint16(uchar(placeable[i]) | (uchar(placeable[i + 1]) << 8));
    put16(placeable, sum);
    return placeable + head + body;
}

// The chunks have correct lengths and checksums, but IDAT holds the same eight bytes whatever size
// the header claims.
QByteArray pngHeaderOnly(int width, int height)
{
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    QByteArray ihdr;
    putBig32(ihdr, quint32(width));
    putBig32(ihdr, quint32(height));
    ihdr.append(char(8)); // bits
    ihdr.append(char(6)); // RGBA
    ihdr.append(3, '\0'); // compression, filter, interlace
    pngChunk(png, "IHDR", ihdr);
    pngChunk(png, "IDAT", QByteArray("\x78\x9C\x03\x00\x00\x00\x00\x01", 8));
    pngChunk(png, "IEND", {});
    return png;
}

// An existing file is emptied first. A failed open or a short write gives false.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The right and bottom parts take the odd pixel, so a width of 5 splits into 2 and 3 and no pixel
// of the uninitialised image stays unpainted. The format must be one QPainter can paint on, which
// rules out Format_Indexed8.
QImage quarters(QSize size, QImage::Format format)
{
    QImage image(size, format);
    QPainter painter(&image);
    const int w = size.width(), h = size.height();
    painter.fillRect(QRect(0, 0, w / 2, h / 2), QColor(255, 0, 0));
    painter.fillRect(QRect(w / 2, 0, w - w / 2, h / 2), QColor(0, 255, 0));
    painter.fillRect(QRect(0, h / 2, w / 2, h - h / 2), QColor(0, 0, 255));
    painter.fillRect(QRect(w / 2, h / 2, w - w / 2, h - h / 2), QColor(255, 255, 0));
    return image;
}

} // namespace lark::test
