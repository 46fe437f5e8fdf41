#pragma once
// The fonts of report pages. A layout names its fonts ("Arial", 9 point bold);
// where that family is not installed its metric-compatible twin stands in
// (Liberation Sans or Nimbus Sans for Arial), so texts keep their widths.
// Letters the family lacks (Japanese, Korean, Chinese, Arabic, ...) come from
// an installed font that has them, as fontconfig falls back (the Noto fonts the
// set-up installs), on screen, on paper and in PDF alike.
//
// Report fonts are sized in pixels of one thousandth of an inch, so a text
// measured through the runtime comes out in layout units, and the painter draws
// it in a page's own coordinates: the same font on the same metrics whatever
// the device, and pagination is the same on screen, on paper and in PDF.

#include "reports/page.h"

#include <QFont>
#include <QString>

namespace lark::report {

// The family drawn for `family`: itself when installed, else its installed
// metric twin, else `family` (the font system then picks what it has).
QString resolvedFamily(const QString& family);

// The font of a spec, sized in layout units.
QFont reportFont(const FontSpec& spec);

int fontPixelSize(double points); // 9 point -> 125 thousandths of an inch
inline constexpr double kSmallestPoints = 6; // the least an amount or date is shrunk to, to print whole
int lineHeight(const FontSpec& spec); // the distance between wrapped lines: 1.15 of the size

// `text` as one printed line: tabs, line breaks and every other control
// character become spaces, so that a text measures as wide as it is drawn (a
// tab measures narrow but draws to the next tab stop) and never starts a line of
// its own. Letters of every script, marks and joiners are kept.
QString printableLine(const QString& text);

} // namespace lark::report
