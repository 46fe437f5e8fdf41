/*
 * Paints icons and caption pictures with QPainter instead of loading them from files. Each icon
 * has a drawing function that takes a painter and a side length and gives its coordinates as
 * fractions of that side; drawnIcon runs it once per pixmap size and gathers the results. Captions
 * take two steps: captionPixelSize finds one type size for a group of words, then captionPicture
 * draws a word at it. The pictures need a running QApplication, and nothing is cached, so each
 * call paints anew.
 */
#include "mainwindow/qt/icons.h"

#include <QApplication>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <functional>

namespace lark {

namespace {
    const QColor kNavy(0, 0, 128);
    const QColor kCardFace(252, 250, 242);

    using Draw = std::function<void(QPainter&, qreal size)>;

    // An icon drawn at the sizes the toolkit asks for most.
    QIcon drawnIcon(const Draw& draw)
    {
        QIcon icon;
        // Each size is drawn afresh rather than scaled from one picture, which lets thin lines
        // keep their minimum width in the small ones.
        for (int size : { 16, 24, 32, 48 }) {
            QPixmap pixmap(size, size);
            // A new pixmap's contents are undefined, so it is cleared before anything is drawn on
            // it.
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            draw(p, size);
            // Painting must be over before the icon takes its copy of the pixmap.
            p.end();
            icon.addPixmap(pixmap);
        }
        return icon;
    }

    // A trading card standing in `r`: a framed face with a picture window.
    void drawCard(QPainter& p, const QRectF& r, const QColor& window)
    {
        // Measures follow the card's width, not the icon's side. In a 48 pixel icon the new card
        // is 27.84 wide, giving a frame of about 2 pixels; at 16 it is 9.28 wide, and the minimum
        // of 1 applies.
        const qreal s = r.width();
        p.setPen(QPen(kNavy, qMax<qreal>(1, s / 14)));
        p.setBrush(kCardFace);
        p.drawRoundedRect(r, s * 0.12, s * 0.12);
        // The picture ends 34% of the height above the bottom edge, leaving room for the strip
        // below, which runs from 24% to 16% above it.
        const QRectF picture = r.adjusted(s * 0.14, s * 0.14, -s * 0.14, -r.height() * 0.34);
        p.setPen(Qt::NoPen);
        p.setBrush(window);
        p.drawRect(picture);
        p.setBrush(kNavy);
        p.drawRect(
            QRectF(picture.left(), r.bottom() - r.height() * 0.24, picture.width(), r.height() * 0.08));
    }

    void drawPlus(QPainter& p, const QPointF& centre, qreal arm, const QColor& colour)
    {
        // The round caps add half the pen's width to each end, so the plus reaches 1.3 times `arm`
        // from its centre. For the new card that is 0.74 + 0.22 = 0.96 of the side, just inside
        // the icon.
        p.setPen(QPen(colour, arm * 0.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
        p.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
    }

    void drawNewCard(QPainter& p, qreal s)
    {
        drawCard(p, QRectF(s * 0.12, s * 0.06, s * 0.58, s * 0.86), QColor(90, 160, 90));
        drawPlus(p, QPointF(s * 0.74, s * 0.72), s * 0.17, QColor(0, 140, 0));
    }

    void drawDuplicateCard(QPainter& p, qreal s)
    {
        // The order makes the overlap: the second card, lower and further right, covers part of
        // the first.
        drawCard(p, QRectF(s * 0.06, s * 0.04, s * 0.54, s * 0.76), QColor(150, 180, 220));
        drawCard(p, QRectF(s * 0.38, s * 0.2, s * 0.54, s * 0.76), QColor(90, 160, 90));
    }

    void drawCancel(QPainter& p, qreal s)
    {
        const QRectF disc(s * 0.08, s * 0.08, s * 0.84, s * 0.84);
        QLinearGradient red(disc.topLeft(), disc.bottomRight());
        red.setColorAt(0, QColor(240, 80, 70));
        red.setColorAt(1, QColor(170, 20, 20));
        p.setPen(QPen(QColor(120, 10, 10), qMax<qreal>(1, s / 20)));
        p.setBrush(red);
        p.drawEllipse(disc);
        p.setPen(QPen(Qt::white, s * 0.13, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.32, s * 0.32), QPointF(s * 0.68, s * 0.68));
        p.drawLine(QPointF(s * 0.68, s * 0.32), QPointF(s * 0.32, s * 0.68));
    }

    void drawDisk(QPainter& p, qreal s)
    {
        const QRectF body(s * 0.1, s * 0.1, s * 0.8, s * 0.8);
        p.setPen(QPen(QColor(20, 20, 60), qMax<qreal>(1, s / 20)));
        p.setBrush(QColor(40, 70, 150));
        p.drawRoundedRect(body, s * 0.06, s * 0.06);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 205, 215));
        p.drawRect(QRectF(s * 0.28, s * 0.1, s * 0.42, s * 0.26));
        // The slot is painted in the body's colour so that it looks like a hole in the light
        // slide.
        p.setBrush(QColor(40, 70, 150));
        p.drawRect(QRectF(s * 0.56, s * 0.14, s * 0.08, s * 0.18));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.2, s * 0.5, s * 0.6, s * 0.36));
        p.setPen(QPen(QColor(150, 150, 170), qMax<qreal>(0.8, s / 32)));
        for (qreal y : { 0.6, 0.7, 0.8 })
            p.drawLine(QPointF(s * 0.26, s * y), QPointF(s * 0.74, s * y));
    }

    void drawUndo(QPainter& p, qreal s)
    {
        QPainterPath arc;
        arc.moveTo(s * 0.3, s * 0.42);
        arc.cubicTo(s * 0.5, s * 0.16, s * 0.9, s * 0.22, s * 0.86, s * 0.56);
        arc.cubicTo(s * 0.84, s * 0.76, s * 0.62, s * 0.86, s * 0.44, s * 0.84);
        p.setPen(QPen(QColor(30, 90, 170), s * 0.12, Qt::SolidLine, Qt::RoundCap));
        // Without this a brush left in the painter would fill the open curve, since drawPath
        // closes a path for filling.
        p.setBrush(Qt::NoBrush);
        p.drawPath(arc);
        // The arrow head comes after the curve and hides its starting end, which lies inside the
        // triangle.
        QPainterPath head;
        head.moveTo(s * 0.08, s * 0.4);
        head.lineTo(s * 0.42, s * 0.2);
        head.lineTo(s * 0.4, s * 0.62);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 90, 170));
        p.drawPath(head);
    }

    void drawMagnifier(QPainter& p, qreal s)
    {
        // The handle is drawn first so that the lens and its rim cover its inner end.
        p.setPen(QPen(QColor(110, 70, 30), s * 0.16, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.6, s * 0.6), QPointF(s * 0.88, s * 0.88));
        const QRectF lens(s * 0.1, s * 0.1, s * 0.56, s * 0.56);
        QLinearGradient glass(lens.topLeft(), lens.bottomRight());
        glass.setColorAt(0, QColor(235, 245, 255));
        glass.setColorAt(1, QColor(150, 190, 230));
        p.setPen(QPen(QColor(70, 70, 80), s * 0.09));
        p.setBrush(glass);
        p.drawEllipse(lens);
    }

    void drawPenOnPaper(QPainter& p, qreal s)
    {
        p.setPen(QPen(QColor(120, 120, 120), qMax<qreal>(1, s / 24)));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.1, s * 0.08, s * 0.62, s * 0.84));
        p.setPen(QPen(QColor(90, 120, 200), qMax<qreal>(0.8, s / 30)));
        for (qreal y : { 0.28, 0.42, 0.56, 0.7 })
            p.drawLine(QPointF(s * 0.18, s * y), QPointF(s * 0.6, s * y));
        // The pen is drawn upright around its own origin and then turned 45 degrees clockwise,
        // which sends the barrel to the upper right and the tip to the lower left. The saved state
        // takes the shift and turn off again.
        p.save();
        p.translate(s * 0.62, s * 0.62);
        p.rotate(45);
        p.setPen(QPen(QColor(10, 30, 110), qMax<qreal>(1, s / 24)));
        p.setBrush(QColor(40, 90, 210));
        p.drawRect(QRectF(-s * 0.08, -s * 0.52, s * 0.16, s * 0.5));
        QPainterPath tip;
        tip.moveTo(-s * 0.08, -s * 0.02);
        tip.lineTo(s * 0.08, -s * 0.02);
        tip.lineTo(0, s * 0.16);
        tip.closeSubpath();
        p.setBrush(QColor(240, 220, 170));
        p.drawPath(tip);
        p.restore();
    }

    void drawBarChart(QPainter& p, qreal s)
    {
        p.setPen(QPen(QColor(40, 40, 40), qMax<qreal>(1, s / 24)));
        p.drawLine(QPointF(s * 0.1, s * 0.9), QPointF(s * 0.92, s * 0.9));
        p.drawLine(QPointF(s * 0.1, s * 0.9), QPointF(s * 0.1, s * 0.08));
        // `top` is measured down from the icon's upper edge, so a smaller value makes a taller
        // bar: 0.25 gives a height of 0.63, 0.55 only 0.33. The bars all end at 0.88, just above
        // the axis at 0.9.
        const struct
        {
            qreal x, top;
            QColor colour;
        } bars[] = {
            { 0.18, 0.55, QColor(200, 50, 50) },
            { 0.4, 0.25, QColor(40, 120, 200) },
            { 0.62, 0.42, QColor(50, 160, 70) },
        };
        p.setPen(Qt::NoPen);
        for (const auto& bar : bars) {
            p.setBrush(bar.colour);
            p.drawRect(QRectF(s * bar.x, s * bar.top, s * 0.17, s * (0.88 - bar.top)));
        }
    }

    void drawLetter(QPainter& p, qreal s, QChar letter)
    {
        const QRectF tile(s * 0.04, s * 0.04, s * 0.92, s * 0.92);
        QLinearGradient ground(tile.topLeft(), tile.bottomLeft());
        ground.setColorAt(0, QColor(255, 250, 225));
        ground.setColorAt(1, QColor(230, 205, 140));
        p.setPen(QPen(QColor(130, 95, 40), qMax<qreal>(1, s / 16)));
        p.setBrush(ground);
        p.drawRoundedRect(tile, s * 0.16, s * 0.16);
        QFont font = QApplication::font();
        font.setBold(true);
        // Set in pixels so that the letter grows with the tile whatever the screen's resolution:
        // 11 for a 16 pixel icon, 34 for 48.
        font.setPixelSize(qMax(6, int(s * 0.72)));
        p.setFont(font);
        p.setPen(kNavy);
        p.drawText(tile, Qt::AlignCenter, QString(letter));
    }
} // namespace

QIcon letterIcon(int letter)
{
    // 1 gives A and 26 gives Z; the range is not checked, so another number yields whatever
    // character lies there.
    const QChar c(u'A' + letter - 1);
    return drawnIcon([c](QPainter& p, qreal s) { drawLetter(p, s, c); });
}

QIcon buttonIcon(Control button)
{
    switch (button) {
    case Control::New:
        return drawnIcon(drawNewCard);
    case Control::Duplicate:
        return drawnIcon(drawDuplicateCard);
    case Control::Delete:
        return drawnIcon(drawCancel);
    case Control::Save:
        return drawnIcon(drawDisk);
    case Control::Undo:
        return drawnIcon(drawUndo);
    case Control::Find:
        return drawnIcon(drawMagnifier);
    case Control::NotesButton:
        return drawnIcon(drawPenOnPaper);
    case Control::StatisticsButton:
        return drawnIcon(drawBarChart);
    // Controls without a picture get a null icon, which callers can test with isNull().
    default:
        return {};
    }
}

namespace {
    // Measuring and drawing both take their font from here; if they differed, a size found to fit
    // might not fit when drawn.
    QFont captionFont(int pixelSize)
    {
        QFont font = QApplication::font();
        font.setBold(true);
        font.setPixelSize(pixelSize);
        return font;
    }
} // namespace

// Tries sizes from the height less 2 downwards until the widest word fits the width less 2. For 60
// by 14 pixels it starts at 12 and stops at the first size where no word is wider than 58. At 6 it
// gives up and returns 6 without measuring, so a long word may still be too wide. An empty list
// returns the starting size.
int captionPixelSize(const QStringList& words, const QSize& size)
{
    int pixels = qMax(6, size.height() - 2);
    for (; pixels > 6; --pixels) {
        const QFontMetrics metrics(captionFont(pixels));
        const bool fits = std::all_of(words.begin(), words.end(),
            [&](const QString& word) { return metrics.horizontalAdvance(word) <= size.width() - 2; });
        if (fits)
            break;
    }
    return pixels;
}

QPixmap captionPicture(const QString& word, const QSize& size, int pixelSize)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(captionFont(pixelSize));
    p.setPen(kNavy);
    // The word is centred in the full picture, so one too wide for it loses both its ends.
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, word);
    return pixmap;
}

} // namespace lark
