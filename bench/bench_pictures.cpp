// Measures reading a collector's huge scan, a 10,000 by 10,000 PNG: for the
// main window's picture box (decoded at the 80 by 100 it is shown at) the first
// time and again (from the cache of decoded pictures), and for the viewer on a
// 1600 by 1200 screen (decoded at the size it opens at). Prints one
// "name: value unit (aim)" line per figure.

#include "benchsupport.h"
#include "windows/picturebox.h"
#include "windows/picturefile.h"
#include "windows/viewgraphic.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lark;
using namespace lark::bench;

int main(int argc, char** argv)
{
    drawOffscreenUnlessChosen();
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scan.png"));
    {
        // A photo-like scan: a smooth ground with fine grain, so it neither
        // compresses to nothing nor is noise.
        QImage scan(10000, 10000, QImage::Format_RGB32);
        for (int y = 0; y < scan.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(scan.scanLine(y));
            for (int x = 0; x < scan.width(); ++x)
                line[x] = qRgb((x / 40) % 256, (y / 40) % 256, ((x ^ y) & 15) * 8);
        }
        QImageWriter writer(path, "PNG");
        writer.setCompression(1);
        if (!writer.write(scan))
            return 1;
    }

    resetPeak();
    const double before = peakMegabytes();
    QElapsedTimer timer;
    timer.start();
    const QImage first = pictureBoxImage(path);
    print(
        "picture_box_first_read", timer.nsecsElapsed() / 1e9, "s", "the decode alone, a few seconds at most");
    if (first.size() != QSize(80, 80))
        return 1;

    std::vector<double> again;
    for (int i = 0; i < 5; ++i) {
        timer.restart();
        pictureBoxImage(path);
        again.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(again.begin(), again.end());
    print("picture_box_again", again[again.size() / 2], "ms", "below 5 ms: from the cache");

    clearPictureCache();
    const QSize room(1600 - 16, 1200 - 40);
    timer.restart();
    QSize natural;
    const QImage fitted
        = readPictureFitted(path, viewerPictureRoom(room), kPictureAllocationLimitMiB, &natural);
    print("viewer_open_read", timer.nsecsElapsed() / 1e9, "s", "as the first read; 4 MB held, not 400");
    print("viewer_picture_memory", fitted.sizeInBytes() / 1e6, "MB", "the shown size only");
    print("picture_reads_peak_memory", peakMegabytes() - before, "MB",
        "far below the 400 MB of the whole picture");
    return natural == QSize(10000, 10000) ? 0 : 1;
}
