#include "x11grab.h"

#include <QGuiApplication>
#include <QSysInfo>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace tirvane {

namespace {

struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template<typename T> using Reply = std::unique_ptr<T, FreeReply>;

// The root window's pixels are 0x00RRGGBB words only on a 24- or 32-bit true-colour visual
// with these masks and 32 bits per pixel; anything else is left to Qt's slower conversion.
bool rootIsXrgb(xcb_connection_t *connection, const xcb_screen_t *screen)
{
    const bool sameByteOrder
        = (xcb_get_setup(connection)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST)
        == (QSysInfo::ByteOrder == QSysInfo::LittleEndian);
    if (!sameByteOrder || (screen->root_depth != 24 && screen->root_depth != 32))
        return false;
    bool fourBytes = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(xcb_get_setup(connection)); f.rem;
         xcb_format_next(&f))
        if (f.data->depth == screen->root_depth)
            fourBytes = f.data->bits_per_pixel == 32;
    if (!fourBytes)
        return false;
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual)
                return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xff0000
                    && v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff;
    return false;
}

// A segment that lives only while this object does; it is marked for removal as soon as the
// server holds it, so that not even a crash leaves it behind.
class SharedSegment {
public:
    SharedSegment(xcb_connection_t *connection, size_t size)
        : m_connection(connection)
    {
        m_id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (m_id < 0)
            return;
        void *address = shmat(m_id, nullptr, SHM_RDONLY);
        if (address == reinterpret_cast<void *>(-1)) {
            shmctl(m_id, IPC_RMID, nullptr);
            return;
        }
        m_address = static_cast<const uchar *>(address);
        m_segment = xcb_generate_id(connection);
        const auto cookie = xcb_shm_attach_checked(connection, m_segment, uint32_t(m_id), false);
        m_attached = !Reply<xcb_generic_error_t>(xcb_request_check(connection, cookie));
        shmctl(m_id, IPC_RMID, nullptr);
    }
    ~SharedSegment()
    {
        if (m_attached)
            xcb_shm_detach(m_connection, m_segment);
        if (m_address)
            shmdt(m_address);
    }
    SharedSegment(const SharedSegment &) = delete;
    SharedSegment &operator=(const SharedSegment &) = delete;

    bool attached() const { return m_attached; }
    xcb_shm_seg_t segment() const { return m_segment; }
    const uchar *data() const { return m_address; }

private:
    xcb_connection_t *m_connection;
    int m_id = -1;
    const uchar *m_address = nullptr;
    xcb_shm_seg_t m_segment = 0;
    bool m_attached = false;
};

} // namespace

QImage grabX11Screen(const QRect &rect)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || rect.isEmpty())
        return {};
    const xcb_query_extension_reply_t *shm = xcb_get_extension_data(connection, &xcb_shm_id);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!shm || !shm->present || !screen || !rootIsXrgb(connection, screen))
        return {};

    const size_t bytesPerLine = size_t(rect.width()) * 4;
    SharedSegment segment(connection, bytesPerLine * size_t(rect.height()));
    if (!segment.attached())
        return {};
    const auto cookie = xcb_shm_get_image(
        connection, screen->root, int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()),
        uint16_t(rect.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment.segment(), 0);
    // An error comes back here rather than in Qt's event queue, which would report it.
    xcb_generic_error_t *error = nullptr;
    const Reply<xcb_shm_get_image_reply_t> reply(
        xcb_shm_get_image_reply(connection, cookie, &error));
    Reply<xcb_generic_error_t> failed(error);
    if (!reply || failed)
        return {};

    QImage picture(rect.size(), QImage::Format_RGB32);
    if (picture.isNull())
        return {};
    // The server leaves the unused top byte as it likes; RGB32 wants it opaque.
    for (int y = 0; y < rect.height(); ++y) {
        const auto *from
            = reinterpret_cast<const quint32 *>(segment.data() + size_t(y) * bytesPerLine);
        auto *to = reinterpret_cast<quint32 *>(picture.scanLine(y));
        std::transform(from, from + rect.width(), to,
                       [](quint32 pixel) { return pixel | 0xff000000u; });
    }
    return picture;
}

} // namespace tirvane
