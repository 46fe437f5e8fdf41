/*
 * Makes a picture and strings that name it, then reports how a label or a tooltip renders such a
 * string. A test writes the picture first, puts the returned path into the strings, and gives each
 * string to a widget before checking it.
 */
#include "support/plaintext.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTextDocument>
#include <QToolTip>

namespace lark::test {

QString writeMarkupPicture(const QString& folder, const QString& name)
{
    QImage picture(kMarkupPicturePixels, kMarkupPicturePixels, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString path = folder + u'/' + name;
    // A failed save gives a null string instead of a path, so the caller can tell.
    return picture.save(path) ? path : QString();
}

QStringList markupTexts(const QString& picturePath)
{
    return { QStringLiteral("<b>X</b>"), QStringLiteral("<img src=%1>").arg(picturePath),
        QStringLiteral("<img src=\"%1\"> & more").arg(picturePath) };
}

QString plainLabelFault(const QLabel* label, const QString& text)
{
    if (!label)
        return QStringLiteral("no label");
    if (label->textFormat() != Qt::PlainText)
        return QStringLiteral("not plain text");
    if (label->text() != text)
        return QStringLiteral("shows \"%1\"").arg(label->text());
    // A height hint of 300 or more means the picture itself was laid out.
    if (label->sizeHint().height() >= kMarkupPicturePixels)
        return QStringLiteral("as tall as the picture");
    return {};
}

ShownToolTip showToolTip(QWidget* widget)
{
    QToolTip::showText(widget->mapToGlobal(QPoint(2, 2)), widget->toolTip(), widget);
    ShownToolTip shown;
    // With no visible tooltip label, the result keeps its empty text and height 0; with several,
    // the last one found wins.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* tip = qobject_cast<QLabel*>(top);
        if (!tip || top->objectName() != QLatin1String("qtooltip_label") || !tip->isVisible())
            continue;
        // The tooltip window reads its text as markup where it looks like markup.
        QTextDocument document;
        if (Qt::mightBeRichText(tip->text()))
            document.setHtml(tip->text());
        else
            document.setPlainText(tip->text());
        shown.text = document.toPlainText();
        shown.height = tip->sizeHint().height();
    }
    QToolTip::hideText();
    return shown;
}

} // namespace lark::test
