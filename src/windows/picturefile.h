#pragma once
// Reading the picture file a card names. The kind is told by the file's content,
// not its name: PCX and Windows metafiles by this program's own readers
// (windows/pcx.h, windows/wmf.h), everything else (GIF, JPEG, BMP, PNG, ICO and
// the rest Qt's plugins know) by Qt. Only a regular file is read, so a card
// naming a folder, a device or a pipe never blocks.
//
// A missing file, a file that is no picture we read, or a picture that would
// take more memory than the limit gives a null image; nothing is reported. The
// limit is kPictureAllocationLimitMiB: Qt's own default (128 MB) refuses a
// 10,000 by 10,000 photo, which a collector's scan may well be. Reading happens
// on the window's thread only.

#include <QImage>
#include <QSize>
#include <QString>

namespace lark {

inline constexpr int kPictureAllocationLimitMiB = 1024;

// `size` scaled down, its shape kept, so that it fits inside `box` (at least one
// pixel each way); unchanged when it fits already or is not valid.
QSize shrinkToFit(QSize size, QSize box);

// The picture at its natural size.
QImage readPicture(const QString& path, int allocationLimitMiB = kPictureAllocationLimitMiB);

// The picture at its natural size when that fits inside `box`, else scaled down
// to fit, its shape kept; `natural`, when given, gets the picture's own size
// (invalid when it cannot be read). Pictures Qt reads are decoded at the smaller
// size (QImageReader::setScaledSize: a JPEG decodes that small, a PNG is scaled
// line by line and never held whole), so a huge photo costs little memory.
QImage readPictureFitted(const QString& path, QSize box, int allocationLimitMiB = kPictureAllocationLimitMiB,
    QSize* natural = nullptr);

// The pictures read last are kept, decoded, up to kPictureCacheKiB in all, so
// showing a card again (or the same picture on another card) decodes nothing.
// A picture is known by its path, its file's size and its time of change, so an
// edited file is read afresh. A picture larger than the whole cache is not kept.
inline constexpr int kPictureCacheKiB = 96 * 1024;
void clearPictureCache();
int pictureCacheCount(); // pictures kept
void setPictureCacheLimit(int kib); // the room the cache may take (tests use a small one)

} // namespace lark
