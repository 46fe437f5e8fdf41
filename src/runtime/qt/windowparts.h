#pragma once
// Pieces the small windows are built from: texts and buttons at positions in
// dialog units, each named for screen readers, and centring on the screen.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace lark {

class DialogUnits;

inline const QColor kNavyText(0, 0, 128);

// The application's font at `pointSize`, bold and italic as asked.
QFont windowFont(int pointSize, bool bold, bool italic = false);

// A text at (x, y) in dialog units, as wide as it needs; its accessible name is the text.
QLabel* addText(QWidget* parent, const DialogUnits& du, const QString& text, int x, int y);
// A button at `units`; its accessible name is its text without the "&".
QPushButton* addButton(QWidget* parent, const DialogUnits& du, const QString& text, const QRect& units);

void setTextColour(QWidget* widget, const QColor& colour);
// A tooltip that shows `text` exactly as written. A tooltip reads a text that
// looks like markup as markup (and loads the pictures it names), so such a text
// is handed over escaped, as rich text that shows its own characters.
QString plainToolTip(const QString& text);
// Puts a top-level window in the middle of the screen it is on (or the primary one).
void centreOnScreen(QWidget* window);

} // namespace lark
