#pragma once
// Texts from a file or a setting that look like markup, and what the screen
// makes of them: a label or tooltip that read them as markup would show bold
// type or load the picture they name, so a picture large enough to show in a
// label's height is written beside them.

#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

namespace lark::test {

inline constexpr int kMarkupPicturePixels = 300; // far taller than a line of text

// Writes a 300 by 300 picture named `name` into `folder`; returns its path.
QString writeMarkupPicture(const QString& folder, const QString& name = QStringLiteral("big.png"));

// Texts that read as markup: bold type and the picture at `picturePath`.
QStringList markupTexts(const QString& picturePath);

// A label shows `text` as written: plain text, the characters as typed, and a
// line's height, not the picture's. Returns what is wrong, empty when nothing.
QString plainLabelFault(const QLabel* label, const QString& text);

// The widget's tooltip as the tooltip window shows it: the characters a reader
// sees and the window's height.
struct ShownToolTip
{
    QString text;
    int height = 0;
};
ShownToolTip showToolTip(QWidget* widget);

} // namespace lark::test
