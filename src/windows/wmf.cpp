/*
 * Recognises a metafile by its first bytes and, where libwmf is built in, turns it into a QImage.
 * readWmf() checks the header and the file's size, then hands a copy of the bytes to a WmfPlayer
 * made for that one call. The player measures the metafile, settles the pixel size and plays it
 * through the GD device, whose PNG output collects in m_png and is decoded by Qt.
 */
#include "windows/wmf.h"

#include "windows/picturefile.h"

#ifdef LARKSPUR_HAVE_LIBWMF
#include <libwmf/api.h>
#include <libwmf/gd.h>
#endif

namespace lark {

namespace {
    constexpr quint32 kPlaceableKey = 0x9AC6CDD7u;
    constexpr double kScreenDpi = 96.0;

    // Reads a little-endian word whatever the host's byte order: bytes D7 CD give 0xCDD7. The
    // caller must make sure that at + 1 lies within the data.
    quint16 word(QByteArrayView data, qsizetype at)
    {
        return quint16(uchar(data[at]) | (uchar(data[at + 1]) << 8));
    }

#ifdef LARKSPUR_HAVE_LIBWMF
    // One libwmf instance: quiet, drawing through its GD device into a PNG in memory.
    // (Its in-memory GD picture has no way to be freed, so the PNG is the way out.)
    class WmfPlayer
    {
    public:
        WmfPlayer()
        {
            wmfAPI_Options options {};
            options.function = wmf_gd_function;
            const unsigned long flags
                = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
            // A failed creation leaves m_api null, which play() and the destructor both test
            // before using it.
            if (wmf_api_create(&m_api, flags, &options) != wmf_E_None)
                m_api = nullptr;
        }
        ~WmfPlayer()
        {
            if (!m_api)
                return;
            if (m_opened)
                wmf_mem_close(m_api);
            wmf_api_destroy(m_api);
        }
        WmfPlayer(const WmfPlayer&) = delete;
        WmfPlayer& operator=(const WmfPlayer&) = delete;

        // The data comes by value because libwmf wants a writable pointer; the copy also stays
        // alive through the scan and the playing. Use a player once: m_png and m_opened are not
        // reset between calls.
        QImage play(QByteArray data, QSize fitInto)
        {
            if (!m_api)
                return {};
            wmf_gd_t* device = WMF_GD_GetData(m_api);
            if (!(device->flags & WMF_GD_SUPPORTS_PNG))
                return {};
            device->type = wmf_gd_png;
            device->flags |= WMF_GD_OUTPUT_MEMORY | WMF_GD_OWN_BUFFER;
            device->sink.context = &m_png;
            // libwmf takes a plain function pointer, so the lambda can capture nothing and reaches
            // m_png through the context. Returning the length reports the whole chunk as written.
            device->sink.function = [](void* context, char* buffer, int length) {
                if (length > 0)
                    static_cast<QByteArray*>(context)->append(buffer, length);
                return length;
            };

            if (wmf_mem_open(m_api, reinterpret_cast<unsigned char*>(data.data()), long(data.size()))
                != wmf_E_None)
                return {};
            m_opened = true;
            wmfD_Rect box {};
            unsigned int width = 0, height = 0;
            if (wmf_scan(m_api, 0, &box) != wmf_E_None
                || wmf_display_size(m_api, &width, &height, kScreenDpi, kScreenDpi) != wmf_E_None)
                return {};
            // Tested while still unsigned, so that the conversion to int below cannot overflow; a
            // zero side would leave nothing to draw.
            if (width == 0 || height == 0 || width > 1u << 20 || height > 1u << 20)
                return {};
            QSize size = shrinkToFit(QSize(int(width), int(height)), QSize(kWmfLargestSide, kWmfLargestSide));
            // An invalid fitInto means no further limit. A 4096 by 1024 metafile first becomes
            // 2048 by 512, then 500 by 125 if it must fit 500 by 500.
            if (fitInto.isValid())
                size = shrinkToFit(size, fitInto);
            // The scanned bounds are mapped onto the final size, so the metafile is drawn at that
            // size and no finished bitmap has to be scaled.
            device->bbox = box;
            device->width = unsigned(size.width());
            device->height = unsigned(size.height());
            if (wmf_play(m_api, 0, &box) != wmf_E_None || m_png.isEmpty())
                return {};
            return QImage::fromData(m_png, "PNG");
        }

    private:
        wmfAPI* m_api = nullptr;
        bool m_opened = false;
        QByteArray m_png;
    };
#endif
} // namespace

bool wmfSupported()
{
#ifdef LARKSPUR_HAVE_LIBWMF
    return true;
#else
    return false;
#endif
}

bool isWmf(QByteArrayView head)
{
    if (head.size() >= 4) {
        // The low word comes first: bytes D7 CD C6 9A give 0xCDD7 and 0x9AC6, together the
        // placeable key.
        const quint32 key = word(head, 0) | (quint32(word(head, 2)) << 16);
        if (key == kPlaceableKey)
            return true;
    }
    // A plain header of 9 words takes 18 bytes, so anything shorter cannot hold one.
    if (head.size() < 18)
        return false;
    const quint16 type = word(head, 0), headerWords = word(head, 2), version = word(head, 4);
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

QImage readWmf(QByteArrayView file, QSize fitInto)
{
    // The size is tested before the bytes are copied for the player; a file of exactly 64 MiB
    // still passes.
    if (!isWmf(file) || file.size() > kWmfLargestFile)
        return {};
#ifdef LARKSPUR_HAVE_LIBWMF
    WmfPlayer player;
    return player.play(file.toByteArray(), fitInto);
#else
    Q_UNUSED(fitInto);
    return {};
#endif
}

} // namespace lark
