#pragma once
// PCX ("Paintbrush") pictures, which Qt does not read. The decoder takes the
// common kinds: 1 bit black and white, 2 and 4 bits in one plane, 1 bit in three
// or four planes (8 or 16 colours from the header's palette), 8 bits with the
// 256-colour palette at the end of the file (grey without it), and 24 bits in
// three planes (a fourth plane of 8 bits is read and left out). Run-length
// encoded or plain; a run may cross the end of a line. A file that ends early
// keeps the lines it has, the rest black.

#include <QByteArrayView>
#include <QImage>
#include <QSize>

namespace lark {

inline constexpr int kPcxHeaderSize = 128;

// Whether `head` (the first bytes of a file, at least the header) is a PCX
// header this decoder reads: the maker byte, a known version and encoding, a
// known plane and bit layout, a sane size.
bool isPcx(QByteArrayView head);
// The picture's size from its header; invalid when the header is not one isPcx accepts.
QSize pcxSize(QByteArrayView head);

// Decodes a whole PCX file. A null image when it is not one, or when the
// picture would take more than `allocationLimitBytes` to hold.
QImage readPcx(QByteArrayView file, qint64 allocationLimitBytes);

} // namespace lark
