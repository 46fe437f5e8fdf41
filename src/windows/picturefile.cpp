/*
 * Turns a picture's path into a decoded image, shrunk to a box if one is given, and remembers the
 * result. The two public readers go through read(), which builds a key from the file's state and
 * the request, looks in the cache and calls readFile() on a miss. That picks a decoder from the
 * file's first bytes and hands back the picture's own size beside the image. The cache is one
 * static object without a lock, shared with the functions that clear, count and resize it.
 */
#include "windows/picturefile.h"

#include "windows/pcx.h"
#include "windows/wmf.h"

#include <QCache>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace lark {

namespace {
    // 64-bit, so that a limit in bytes cannot overflow an int: 4096 MiB is 4,294,967,296 bytes.
    constexpr qint64 kMiB = 1024 * 1024;

    // Qt's allocation limit is one for the whole program: set for one read, then put back.
    class ScopedAllocationLimit
    {
    public:
        // The old limit is taken in the initialiser, before the body sets the new one; the other
        // order would put the new limit back.
        explicit ScopedAllocationLimit(int mib)
            : m_previous(QImageReader::allocationLimit())
        {
            QImageReader::setAllocationLimit(mib);
        }
        ~ScopedAllocationLimit() { QImageReader::setAllocationLimit(m_previous); }
        ScopedAllocationLimit(const ScopedAllocationLimit&) = delete;
        ScopedAllocationLimit& operator=(const ScopedAllocationLimit&) = delete;

    private:
        int m_previous;
    };

    // One bit a pixel: Qt's smooth scaling of such a picture loses its two
    // colours (a red and blue bitmap comes out black and white).
    bool oneBitAPixel(QImage::Format format)
    {
        return format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
    }

    QImage fitted(const QImage& image, QSize box)
    {
        if (image.isNull() || !box.isValid())
            return image;
        const QSize size = shrinkToFit(image.size(), box);
        if (size == image.size())
            return image;
        if (oneBitAPixel(image.format()))
            return image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    QImage readThroughQt(QFile& file, QSize box, int allocationLimitMiB, QSize& natural)
    {
        const ScopedAllocationLimit limit(allocationLimitMiB);
        QImageReader reader(&file);
        // A rotation stored in the file is not applied, so the decoded image keeps the width and
        // height that reader.size() reports.
        reader.setAutoTransform(false);
        // Some formats cannot tell their size before decoding. The size is then invalid, no scaled
        // size is set, and the decoded image supplies it below.
        natural = reader.size();
        // A picture of one bit a pixel is read whole (it is small) and scaled here.
        if (box.isValid() && natural.isValid() && !oneBitAPixel(reader.imageFormat())) {
            const QSize size = shrinkToFit(natural, box);
            if (size != natural)
                reader.setScaledSize(size);
        }
        const QImage image = reader.read();
        // A header may give a size although decoding fails; the size is cleared then, so that it
        // is valid only beside an image.
        if (!natural.isValid() || image.isNull())
            natural = image.isNull() ? QSize() : image.size();
        // Still needed for one-bit pictures and for sizes unknown before decoding; an image the
        // reader has already scaled passes through unchanged.
        return fitted(image, box);
    }

    QImage readFile(const QString& path, QSize box, int allocationLimitMiB, bool wantNatural, QSize& natural)
    {
        natural = QSize();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const qint64 limit = qMax(0, allocationLimitMiB) * kMiB;
        // peek() leaves the position at the start, so the readers below still get the header
        // bytes.
        const QByteArray head = file.peek(kPcxHeaderSize);
        if (isPcx(head)) {
            if (file.size() > limit)
                return {};
            const QImage image = readPcx(file.readAll(), limit);
            natural = image.size();
            return fitted(image, box);
        }
        if (isWmf(head)) {
            if (file.size() > kWmfLargestFile)
                return {};
            // Drawn at the size it is shown; its own size, where asked, takes a
            // second drawing (a metafile is small, at most 2048 pixels a side).
            const QByteArray data = file.readAll();
            const QImage image = readWmf(data, box);
            if (!image.isNull())
                natural = box.isValid() && wantNatural ? readWmf(data).size() : image.size();
            return image;
        }
        return readThroughQt(file, box, allocationLimitMiB, natural);
    }

    struct CachedPicture
    {
        QImage image;
        QSize natural;
    };

    QCache<QString, CachedPicture>& cache()
    {
        static QCache<QString, CachedPicture> pictures(kPictureCacheKiB);
        return pictures;
    }

    // `box` invalid: the natural size.
    QImage read(const QString& path, QSize box, int allocationLimitMiB, QSize* natural = nullptr)
    {
        if (natural)
            *natural = QSize();
        if (path.isEmpty())
            return {};
        const QFileInfo info(path);
        if (!info.isFile())
            return {};
        // The last field tells apart requests that want the natural size. A metafile drawn into a
        // box without that wish keeps only its drawn size, which must not be served later as the
        // natural one.
        const QString key = QStringLiteral("%1\n%2\n%3\n%4x%5\n%6\n%7")
                                .arg(info.absoluteFilePath())
                                .arg(info.size())
                                .arg(info.lastModified().toMSecsSinceEpoch())
                                .arg(box.width())
                                .arg(box.height())
                                .arg(allocationLimitMiB)
                                .arg(natural ? 1 : 0);
        if (const CachedPicture* kept = cache().object(key)) {
            if (natural)
                *natural = kept->natural;
            return kept->image;
        }
        QSize size;
        QImage image = readFile(path, box, allocationLimitMiB, natural != nullptr, size);
        if (natural)
            *natural = size;
        if (!image.isNull()) {
            // Costs are in KiB, like the cache's limit, and at least 1 so that tiny pictures count
            // too: 800 by 600 at 32 bits is 1,920,000 bytes, a cost of 1875. A null image is not
            // kept, so a failed read is tried again next time.
            const qsizetype cost = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
            if (cost <= cache().maxCost())
                cache().insert(key, new CachedPicture { image, size }, cost);
        }
        return image;
    }
} // namespace

QSize shrinkToFit(QSize size, QSize box)
{
    if (!size.isValid() || size.isEmpty() || !box.isValid() || box.isEmpty())
        return size;
    if (size.width() <= box.width() && size.height() <= box.height())
        return size;
    QSize scaled = size.scaled(box, Qt::KeepAspectRatio);
    // Whole-number scaling can lose a side: 10000 by 10 in a box of 100 by 100 comes to 100 by 0,
    // and is raised to 100 by 1.
    return scaled.expandedTo(QSize(1, 1));
}

QImage readPicture(const QString& path, int allocationLimitMiB)
{
    return read(path, QSize(), allocationLimitMiB);
}

QImage readPictureFitted(const QString& path, QSize box, int allocationLimitMiB, QSize* natural)
{
    return read(path, box, allocationLimitMiB, natural);
}

void clearPictureCache()
{
    cache().clear();
}

int pictureCacheCount()
{
    return int(cache().count());
}

void setPictureCacheLimit(int kib)
{
    cache().setMaxCost(std::max(1, kib));
}

} // namespace lark
