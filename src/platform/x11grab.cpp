// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "x11grab.h"

#include "x11words.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace tirvane {

namespace {

// Passing a descriptor to the server needs a local socket: over TCP the attempt would break
// the toolkit's own connection. Version 1.2 of the extension takes descriptors.
bool canAttachFd(xcb_connection_t *connection)
{
    sockaddr_storage address {};
    socklen_t length = sizeof address;
    if (getsockname(xcb_get_file_descriptor(connection), reinterpret_cast<sockaddr *>(&address),
                    &length)
            != 0
        || address.ss_family != AF_UNIX)
        return false;
    const Reply<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
    return version
        && (version->major_version > 1
            || (version->major_version == 1 && version->minor_version >= 2));
}

// Memory that the server writes the picture into and the image then keeps as its own. The
// program itself touches only the pages it draws on: the server shows the rest from its own
// mapping, so the picture costs the program neither a first touch of every page at start-up
// nor 8 MB of resident memory.
class SharedPicture {
public:
    explicit SharedPicture(size_t size)
        : m_size(size)
    {
        const int fd = memfd_create("tirvane-screen", MFD_CLOEXEC);
        if (fd < 0)
            return;
        if (ftruncate(fd, off_t(size)) == 0) {
            void *address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (address != MAP_FAILED)
                m_address = static_cast<uchar *>(address);
        }
        if (m_address)
            m_fd = fd;
        else
            close(fd);
    }
    ~SharedPicture()
    {
        if (m_fd >= 0)
            close(m_fd);
        if (m_address)
            munmap(m_address, m_size);
    }
    SharedPicture(const SharedPicture &) = delete;
    SharedPicture &operator=(const SharedPicture &) = delete;

    uchar *data() const { return m_address; }

    // Hands the memory to the server as segment; the connection takes the descriptor.
    bool attach(xcb_connection_t *connection, xcb_shm_seg_t segment)
    {
        const int fd = std::exchange(m_fd, -1);
        const auto cookie = xcb_shm_attach_fd_checked(connection, segment, fd, false);
        return !Reply<xcb_generic_error_t>(xcb_request_check(connection, cookie));
    }

    // The image that owns the memory, and the server's segment of it, from now on.
    QImage release(const QSize &size, qsizetype bytesPerLine, xcb_shm_seg_t segment)
    {
        auto *owned = new Owned {std::exchange(m_address, nullptr), m_size, segment};
        attachedSegments().push_back(owned);
        return QImage(
            owned->address, size.width(), size.height(), bytesPerLine, QImage::Format_RGB32,
            [](void *info) {
                auto *mapping = static_cast<Owned *>(info);
                auto &attached = attachedSegments();
                attached.erase(std::remove(attached.begin(), attached.end(), mapping),
                               attached.end());
                // Without the connection, the server let go of the segment with it.
                if (xcb_connection_t *connection = toolkitConnection())
                    xcb_shm_detach(connection, mapping->segment);
                munmap(mapping->address, mapping->size);
                delete mapping;
            },
            owned);
    }

    struct Owned {
        uchar *address;
        size_t size;
        xcb_shm_seg_t segment;
    };

    static std::vector<Owned *> &attachedSegments()
    {
        static std::vector<Owned *> attached;
        return attached;
    }

private:
    size_t m_size;
    uchar *m_address = nullptr;
    int m_fd = -1;
};

} // namespace

QImage grabX11Screen(const QRect &rect, bool forToolkit)
{
    xcb_connection_t *connection = toolkitConnection();
    if (!connection || rect.isEmpty())
        return {};
    const xcb_query_extension_reply_t *shm = xcb_get_extension_data(connection, &xcb_shm_id);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!shm || !shm->present || !screen
        || !takesCanvasWords(connection, screen->root_depth, screen->root_visual))
        return {};

    const size_t bytesPerLine = size_t(rect.width()) * 4;
    SharedPicture picture(bytesPerLine * size_t(rect.height()));
    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    if (!picture.data() || !canAttachFd(connection) || !picture.attach(connection, segment))
        return {};
    const auto cookie = xcb_shm_get_image(
        connection, screen->root, int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()),
        uint16_t(rect.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0);
    // An error comes back here rather than in Qt's event queue, which would report it.
    xcb_generic_error_t *error = nullptr;
    const Reply<xcb_shm_get_image_reply_t> reply(
        xcb_shm_get_image_reply(connection, cookie, &error));
    Reply<xcb_generic_error_t> failed(error);
    if (!reply || failed) {
        xcb_shm_detach(connection, segment);
        return {};
    }

    // The server leaves the unused top byte as it likes. RGB32 wants it opaque for the toolkit
    // to paint the picture; a window that the server shows it on never looks at it, and then
    // the program never reads most of its pages at all.
    if (forToolkit) {
        auto *pixels = reinterpret_cast<quint32 *>(picture.data());
        const size_t count = size_t(rect.width()) * size_t(rect.height());
        std::transform(pixels, pixels + count, pixels,
                       [](quint32 pixel) { return pixel | 0xff000000u; });
    }
    return picture.release(rect.size(), qsizetype(bytesPerLine), segment);
}

quint32 x11SegmentHolding(const uchar *bits)
{
    for (const SharedPicture::Owned *owned : SharedPicture::attachedSegments())
        if (owned->address == bits)
            return owned->segment;
    return 0;
}

} // namespace tirvane
