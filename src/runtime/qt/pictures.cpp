/*
 * Paints the program's pictures in code at fixed pixel sizes; only the icon comes from elsewhere,
 * through svgIcon(). The helpers draw a ball or bat around the origin, and batBallsPicture() moves
 * and turns the painter to put each in its place. They leave their own pen and brush set, so each
 * call stands between save() and restore(). QPixmap needs a running GUI application, so none of
 * these pictures can be made before one exists.
 */
#include "runtime/qt/pictures.h"

#include "runtime/qt/svgicon.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace lark {

namespace {
    const QColor kNavy(0, 0, 128);
    const QColor kStitch(200, 30, 30);

    QPixmap transparentPixmap(int width, int height)
    {
        QPixmap pixmap(width, height);
        // A new pixmap's contents are undefined, so it has to be filled before anything is painted
        // on it.
        pixmap.fill(Qt::transparent);
        return pixmap;
    }

    // A baseball of radius r centred on the origin: white leather, two red seams.
    void drawBaseball(QPainter& p, qreal r)
    {
        // The gradient's centre lies up and to the left of the ball's, which puts the highlight
        // there and the shade at the lower right.
        QRadialGradient leather(QPointF(-r / 3, -r / 3), r * 1.4);
        leather.setColorAt(0, Qt::white);
        leather.setColorAt(1, QColor(200, 200, 196));
        p.setPen(QPen(QColor(120, 120, 120), 1));
        p.setBrush(leather);
        p.drawEllipse(QPointF(0, 0), r, r);

        // The seam grows with the ball but never gets thinner than one pixel: radius 21 gives 1.5.
        p.setPen(QPen(kStitch, qMax<qreal>(1, r / 14)));
        p.setBrush(Qt::NoBrush);
        // `side` mirrors the seam. Its ends lie about 0.996 r from the centre, so the curve stops
        // just inside the outline.
        for (int side : { -1, 1 }) {
            QPainterPath seam;
            seam.moveTo(side * r * 0.55, -r * 0.83);
            seam.cubicTo(side * r * 0.2, -r * 0.3, side * r * 0.2, r * 0.3, side * r * 0.55, r * 0.83);
            p.drawPath(seam);
            // Seven stitches at eighths of the seam; both ends are left out, as crosses there
            // would stick out of the ball.
            for (int i = 1; i < 8; ++i) {
                const QPointF at = seam.pointAtPercent(i / 8.0);
                const qreal angle = seam.angleAtPercent(i / 8.0);
                p.save();
                p.translate(at);
                // angleAtPercent() counts counter-clockwise and rotate() turns clockwise, hence
                // the minus. The crosses then follow the direction of the seam.
                p.rotate(-angle);
                p.drawLine(QPointF(-r / 12, -r / 9), QPointF(r / 12, r / 9));
                p.drawLine(QPointF(-r / 12, r / 9), QPointF(r / 12, -r / 9));
                p.restore();
            }
        }
    }

    // A bat along the x axis from -length/2 (the knob) to +length/2 (the barrel's end).
    void drawBat(QPainter& p, qreal length)
    {
        // Only the length scales. The thickness, knob and grip are in fixed pixels, so a much
        // shorter bat would look stubby.
        const qreal h = length / 2;
        QPainterPath bat;
        bat.moveTo(-h + 6, -2.5);
        bat.cubicTo(-h * 0.2, -2.8, h * 0.2, -7, h * 0.62, -7.5);
        bat.lineTo(h - 6, -7.5);
        bat.quadTo(h, -7.5, h, 0);
        bat.quadTo(h, 7.5, h - 6, 7.5);
        bat.lineTo(h * 0.62, 7.5);
        bat.cubicTo(h * 0.2, 7, -h * 0.2, 2.8, -h + 6, 2.5);
        bat.closeSubpath();

        // The shading runs across the bat, light to dark, which makes it look round; it turns with
        // the painter.
        QLinearGradient wood(0, -7.5, 0, 7.5);
        wood.setColorAt(0, QColor(236, 196, 130));
        wood.setColorAt(0.5, QColor(205, 150, 80));
        wood.setColorAt(1, QColor(150, 95, 40));
        p.setPen(QPen(QColor(110, 65, 25), 1));
        p.setBrush(wood);
        p.drawPath(bat);
        // The knob and the grip tape.
        p.setBrush(QColor(120, 70, 30));
        p.drawEllipse(QPointF(-h + 5, 0), 4, 5);
        p.setPen(QPen(QColor(40, 40, 40), 1.5));
        // For length 128 this draws six slanted strokes, from x = -53 to x = -33.
        for (qreal x = -h + 11; x < -h + 32; x += 4)
            p.drawLine(QPointF(x, -2.6), QPointF(x + 2, 2.6));
    }

    // An American football along the x axis, length by width, centred on the origin.
    void drawFootball(QPainter& p, qreal length, qreal width)
    {
        QPainterPath ball;
        ball.moveTo(-length / 2, 0);
        // A quadratic curve rises only half as far as its control point, so a control point at the
        // full width gives half the width on each side: 19 pixels for 38.
        ball.quadTo(0, -width, length / 2, 0);
        ball.quadTo(0, width, -length / 2, 0);
        QRadialGradient leather(QPointF(-length / 8, -width / 5), length / 1.6);
        leather.setColorAt(0, QColor(170, 90, 40));
        leather.setColorAt(1, QColor(95, 45, 15));
        p.setPen(QPen(QColor(60, 25, 5), 1));
        p.setBrush(leather);
        p.drawPath(ball);

        p.setPen(QPen(Qt::white, 2));
        // At 0.33 of the length from the centre the outline is about 0.28 of the width away from
        // the axis, so the stripes just reach the edge.
        for (qreal x : { -length * 0.33, length * 0.33 })
            p.drawLine(QPointF(x, -width * 0.28), QPointF(x, width * 0.28));
        p.setPen(QPen(Qt::white, 1.5));
        p.drawLine(QPointF(-length * 0.16, -width * 0.12), QPointF(length * 0.16, -width * 0.12));
        // Five laces, from -0.13 to 0.13 of the length. The limit of 0.14 leaves room for rounding
        // errors in the sum, which could otherwise drop the last one.
        for (qreal x = -length * 0.13; x <= length * 0.14; x += length * 0.065)
            p.drawLine(QPointF(x, -width * 0.22), QPointF(x, -width * 0.02));
    }
} // namespace

QPixmap batBallsPicture()
{
    QPixmap pixmap = transparentPixmap(112, 135);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    p.save();
    p.translate(38, 34);
    p.rotate(-28);
    drawFootball(p, 62, 38);
    p.restore();

    p.save();
    p.translate(58, 74);
    // A negative angle turns counter-clockwise: the barrel points to the upper right and the knob
    // to the lower left, ending near y = 131 of 135.
    p.rotate(-62);
    drawBat(p, 128);
    p.restore();

    p.save();
    p.translate(80, 110);
    drawBaseball(p, 21);
    p.restore();
    return pixmap;
}

QPixmap makerLogo()
{
    QPixmap pixmap = transparentPixmap(146, 107);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Set in by one pixel, because half of the two-pixel border falls outside the rectangle.
    const QRectF plate(1, 1, 144, 105);
    QLinearGradient sky(plate.topLeft(), plate.bottomRight());
    sky.setColorAt(0, QColor(20, 40, 120));
    sky.setColorAt(1, QColor(20, 120, 140));
    p.setPen(QPen(kNavy, 2));
    p.setBrush(sky);
    p.drawRoundedRect(plate, 12, 12);

    // A fennec's head: large ears over a small face.
    p.setPen(QPen(QColor(120, 70, 20), 1.5));
    p.setBrush(QColor(235, 185, 110));
    QPainterPath head;
    // The outline starts at the left ear's tip and is symmetrical about x = 73, the middle of the
    // picture. The curve at the bottom reaches down to y = 67, halfway to its control point.
    head.moveTo(48, 20);
    head.lineTo(62, 48);
    head.lineTo(84, 48);
    head.lineTo(98, 20);
    head.lineTo(86, 56);
    head.quadTo(73, 78, 60, 56);
    head.closeSubpath();
    p.drawPath(head);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 25, 10));
    p.drawEllipse(QPointF(66, 55), 2.5, 2.5);
    p.drawEllipse(QPointF(80, 55), 2.5, 2.5);
    p.drawEllipse(QPointF(73, 66), 3, 2.2);

    QFont font(QStringLiteral("Serif"));
    // A size in pixels, not points, keeps the word in proportion to the plate at any screen
    // resolution.
    font.setPixelSize(20);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(font);
    p.setPen(Qt::white);
    // The box is as wide as the picture, so the word is centred under the head.
    p.drawText(QRectF(0, 74, 146, 28), Qt::AlignCenter, QStringLiteral("FENNICK"));
    return pixmap;
}

QIcon programIcon()
{
    // The same drawing as the installed icons (runtime/qt/svgicon.h).
    return svgIcon(QString::fromLatin1(kProgramIconFile));
}

} // namespace lark
