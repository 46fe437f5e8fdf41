#pragma once
// The fonts of report pages. A layout names its fonts ("Arial", 9 point bold);
// where that family is not installed its metric-compatible twin stands in
// (Liberation Sans or Nimbus Sans for Arial), so texts keep their widths.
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
int lineHeight(const FontSpec& spec); // the distance between wrapped lines: 1.15 of the size

} // namespace lark::report
