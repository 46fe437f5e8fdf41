/*
 * Builds labels and buttons as children of the given parent, which then owns them, at places the
 * caller's DialogUnits converts to pixels. The other helpers set fonts, colours, tooltip text and
 * window position, and keep no state between calls.
 */
#include "runtime/qt/windowparts.h"

#include "runtime/qt/dialogunits.h"
#include "runtime/qt/qtruntime.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>

namespace lark {

QFont windowFont(int pointSize, bool bold, bool italic)
{
    QFont font = QApplication::font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QLabel* addText(QWidget* parent, const DialogUnits& du, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAccessibleName(text.trimmed());
    label->move(du.point(x, y));
    label->adjustSize();
    return label;
}

QPushButton* addButton(QWidget* parent, const DialogUnits& du, const QString& text, const QRect& units)
{
    auto* button = new QPushButton(text, parent);
    button->setAccessibleName(withoutMnemonic(text));
    button->setGeometry(du.rect(units));
    return button;
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    // A label draws its text in WindowText and a button in ButtonText, so setting both serves
    // either kind.
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

QString plainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // WhiteSpacePre keeps the runs of spaces and the line breaks that rich text would otherwise
    // fold.
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

void centreOnScreen(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame counts the title bar and borders, and move() places that same frame.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace lark
