// Renders an SVG icon to the PNG sizes of the freedesktop icon theme, with the
// same renderer the program draws its window icon with:
//
//     larkspur_iconrender DRAWING.svg OUTPUT_DIR CONTEXT NAME SIZE...
//
// writes OUTPUT_DIR/<SIZE>x<SIZE>/CONTEXT/NAME.png for every SIZE.

#include "runtime/qt/svgicon.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6) {
        std::fprintf(stderr, "usage: larkspur_iconrender DRAWING.svg OUTPUT_DIR CONTEXT NAME SIZE...\n");
        return 2;
    }
    const QString& drawing = args[1];
    const QDir output(args[2]);
    const QString& context = args[3];
    const QString& name = args[4];
    for (qsizetype i = 5; i < args.size(); ++i) {
        bool ok = false;
        const int size = args[i].toInt(&ok);
        const QImage image = ok ? lark::renderSvg(drawing, size) : QImage();
        if (image.isNull()) {
            std::fprintf(stderr, "larkspur_iconrender: cannot render %s at %s pixels\n", qPrintable(drawing),
                qPrintable(args[i]));
            return 1;
        }
        const QString folder = QStringLiteral("%1x%1/%2").arg(size).arg(context);
        const QString file = output.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        if (!output.mkpath(folder) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "larkspur_iconrender: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
