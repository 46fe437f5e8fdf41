#pragma once
// Pictures rendered from the project's SVG drawings: the program's icon is
// drawn once, as packaging/icons/org.example.Larkspur.svg, built into the
// program (":/icons/"), and rendered from there for the windows and, at build
// time, for the installed PNG icons, so the two are always the same picture.

#include <QIcon>
#include <QImage>
#include <QString>

#include <span>

namespace lark {

inline constexpr int kIconSizes[] = { 16, 24, 32, 48, 64, 128, 256 };

// The drawing of `file` (a path or a ":/" resource) filling a transparent
// square of `size` pixels; a null image when the file is no readable SVG.
QImage renderSvg(const QString& file, int size);
// An icon holding the drawing at each of `sizes`; a null icon when unreadable.
QIcon svgIcon(const QString& file, std::span<const int> sizes = kIconSizes);

// The program's drawing, as built in.
inline constexpr const char* kProgramIconFile = ":/icons/org.example.Larkspur.svg";

} // namespace lark
