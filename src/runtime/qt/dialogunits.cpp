/*
 * Scales dialog units to pixels from two measures of a font. Each constructor ends in the one that
 * stores these measures, and the mapping methods all go through x() and y(). The measures are
 * taken once, so an object keeps its scale if the application's font changes later.
 */
#include "runtime/qt/dialogunits.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QWidget>
#include <cmath>

namespace lark {

namespace {
    qreal averageWidth(const QFont& font)
    {
        static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        return QFontMetricsF(font).horizontalAdvance(letters) / 52.0;
    }

    int scaled(int units, qreal base, int divisor)
    {
        // The product is a floating-point number, so the fraction survives until lround(): 7 units
        // at an average width of 6.5 are 11.375, so 11 pixels.
        return int(std::lround(units * base / divisor));
    }
} // namespace

DialogUnits::DialogUnits()
    : DialogUnits(QApplication::font())
{
}

DialogUnits::DialogUnits(const QFont& font)
    : DialogUnits(averageWidth(font), QFontMetrics(font).height())
{
}

DialogUnits::DialogUnits(qreal averageCharWidth, int fontHeight)
    : m_average(averageCharWidth)
    , m_height(fontHeight)
{
}

int DialogUnits::x(int units) const
{
    return scaled(units, m_average, 4);
}

int DialogUnits::y(int units) const
{
    return scaled(units, m_height, 8);
}

QPoint DialogUnits::point(int x, int y) const
{
    return { this->x(x), this->y(y) };
}

QSize DialogUnits::size(int width, int height) const
{
    return { x(width), y(height) };
}

QRect DialogUnits::rect(int x, int y, int width, int height) const
{
    const int left = this->x(x);
    const int top = this->y(y);
    // With an average width of 6, x = 1 and width = 1 the edges fall at 2 and 3, so the width is 1
    // pixel; size() would round 1.5 up to 2.
    return QRect(left, top, this->x(x + width) - left, this->y(y + height) - top);
}

QRect DialogUnits::rect(const QRect& units) const
{
    return rect(units.x(), units.y(), units.width(), units.height());
}

void DialogUnits::place(QWidget* widget, int x, int y, int width, int height) const
{
    widget->setGeometry(rect(x, y, width, height));
}

void DialogUnits::placeAt(QWidget* widget, int x, int y) const
{
    // The size hint is already in pixels and must not be scaled.
    widget->setGeometry(QRect(point(x, y), widget->sizeHint()));
}

} // namespace lark
