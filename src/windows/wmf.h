#pragma once
// Windows metafiles, drawn into a picture by libwmf (its own GD renderer, which
// hands back a PNG that Qt reads). A metafile measures itself in inches, so its
// natural size is as many pixels as a 96 dpi screen puts there, at most
// kWmfLargestSide on its longer side (a larger one is drawn smaller, its shape
// kept). libwmf's own messages are kept quiet; a metafile it cannot play gives a
// null picture. Built without libwmf, every metafile gives a null picture.

#include <QByteArrayView>
#include <QImage>
#include <QSize>

namespace lark {

inline constexpr int kWmfLargestSide = 2048;
inline constexpr qint64 kWmfLargestFile = 64 * 1024 * 1024;

// Whether this program was built with libwmf (and so draws metafiles at all).
bool wmfSupported();

// Whether `head` starts like a metafile: the placeable header's key, or a plain
// header (type 1 or 2, a header of 9 words, version 1 or 3).
bool isWmf(QByteArrayView head);

// Draws the metafile `file` at its natural size, or scaled down to fit
// `fitInto` when that is given and smaller. A null image when it cannot.
QImage readWmf(QByteArrayView file, QSize fitInto = {});

} // namespace lark
