#include "windows/picturefile.h"

#include "windows/pcx.h"
#include "windows/wmf.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace lark {

namespace {
    constexpr qint64 kMiB = 1024 * 1024;

    // Qt's allocation limit is one for the whole program: set for one read, then put back.
    class ScopedAllocationLimit
    {
    public:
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

    QImage fitted(const QImage& image, QSize box)
    {
        if (image.isNull() || !box.isValid())
            return image;
        const QSize size = shrinkToFit(image.size(), box);
        if (size == image.size())
            return image;
        return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    QImage readThroughQt(QFile& file, QSize box, int allocationLimitMiB)
    {
        const ScopedAllocationLimit limit(allocationLimitMiB);
        QImageReader reader(&file);
        reader.setAutoTransform(false);
        const QSize natural = reader.size();
        if (box.isValid() && natural.isValid()) {
            const QSize size = shrinkToFit(natural, box);
            if (size != natural)
                reader.setScaledSize(size);
        }
        return fitted(reader.read(), box);
    }

    // `box` invalid: the natural size.
    QImage read(const QString& path, QSize box, int allocationLimitMiB)
    {
        if (path.isEmpty() || !QFileInfo(path).isFile())
            return {};
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const qint64 limit = qMax(0, allocationLimitMiB) * kMiB;
        const QByteArray head = file.peek(kPcxHeaderSize);
        if (isPcx(head)) {
            if (file.size() > limit)
                return {};
            return fitted(readPcx(file.readAll(), limit), box);
        }
        if (isWmf(head)) {
            if (file.size() > kWmfLargestFile)
                return {};
            return readWmf(file.readAll(), box);
        }
        return readThroughQt(file, box, allocationLimitMiB);
    }
} // namespace

QSize shrinkToFit(QSize size, QSize box)
{
    if (!size.isValid() || size.isEmpty() || !box.isValid() || box.isEmpty())
        return size;
    if (size.width() <= box.width() && size.height() <= box.height())
        return size;
    QSize scaled = size.scaled(box, Qt::KeepAspectRatio);
    return scaled.expandedTo(QSize(1, 1));
}

QImage readPicture(const QString& path, int allocationLimitMiB)
{
    return read(path, QSize(), allocationLimitMiB);
}

QImage readPictureFitted(const QString& path, QSize box, int allocationLimitMiB)
{
    return read(path, box, allocationLimitMiB);
}

} // namespace lark
