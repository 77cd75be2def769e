// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT
#include "sharedpixels.h"

#include <map>
#include <sys/mman.h>
#include <unistd.h>

namespace tirvane {

namespace {

// Every mapping alive, by where it starts: an image tells no more of its memory than that.
// Images are made and read on the main thread only.
std::map<const uchar *, SharedPixels *> &mappings()
{
    static std::map<const uchar *, SharedPixels *> all;
    return all;
}

} // namespace

std::shared_ptr<SharedPixels> SharedPixels::create(std::size_t bytes, const char *name)
{
    std::shared_ptr<SharedPixels> pixels(new SharedPixels);
    pixels->m_fd = memfd_create(name, MFD_CLOEXEC);
    if (pixels->m_fd < 0 || bytes == 0 || ftruncate(pixels->m_fd, off_t(bytes)) != 0)
        return nullptr;
    void *data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, pixels->m_fd, 0);
    if (data == MAP_FAILED)
        return nullptr;
    pixels->m_data = static_cast<uchar *>(data);
    pixels->m_bytes = bytes;
    mappings()[pixels->m_data] = pixels.get();
    return pixels;
}

SharedPixels::~SharedPixels()
{
    if (m_data) {
        mappings().erase(m_data);
        munmap(m_data, m_bytes);
    }
    if (m_fd >= 0)
        close(m_fd);
}

QImage SharedPixels::image(int width, int height, qsizetype bytesPerLine, QImage::Format format)
{
    if (width <= 0 || height <= 0 || bytesPerLine <= 0
        || std::size_t(bytesPerLine) * std::size_t(height) > m_bytes)
        return {};
    return QImage(
        m_data, width, height, bytesPerLine, format,
        [](void *owner) { delete static_cast<std::shared_ptr<SharedPixels> *>(owner); },
        new std::shared_ptr<SharedPixels>(shared_from_this()));
}

std::shared_ptr<SharedPixels> SharedPixels::of(const QImage &image)
{
    const auto found = mappings().find(image.constBits());
    if (image.isNull() || found == mappings().end()
        || std::size_t(image.sizeInBytes()) > found->second->m_bytes)
        return nullptr;
    return found->second->shared_from_this();
}

} // namespace tirvane
