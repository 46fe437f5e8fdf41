#pragma once
// Dialog units, as the program's window layouts are given: horizontally a quarter
// of the average character width of the font (the total width of "A".."Z" and
// "a".."z" divided by 52), vertically an eighth of the font's height. The
// application's default font is the window font.
//
// A rect maps corner by corner, as the layouts were drawn: controls that touch in
// dialog units touch in pixels too, with no gap or overlap from rounding.

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace lark {

class DialogUnits
{
public:
    DialogUnits(); // the application's default font
    explicit DialogUnits(const QFont& font);
    DialogUnits(qreal averageCharWidth, int fontHeight);

    qreal averageCharWidth() const { return m_average; }
    int fontHeight() const { return m_height; }

    int x(int units) const; // a horizontal distance or position in pixels
    int y(int units) const; // a vertical one
    QPoint point(int x, int y) const;
    QSize size(int width, int height) const;
    QRect rect(int x, int y, int width, int height) const;
    QRect rect(const QRect& units) const;

    // Puts `widget` at (x, y) with that size, all in dialog units.
    void place(QWidget* widget, int x, int y, int width, int height) const;
    // Puts `widget` at (x, y) in dialog units at its own size hint.
    void placeAt(QWidget* widget, int x, int y) const;

private:
    qreal m_average;
    int m_height;
};

} // namespace lark
