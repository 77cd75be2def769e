// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT
#include "sharedpixels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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

bool allZero(const uchar *bytes, std::size_t count)
{
    return count == 0 || (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, count - 1) == 0);
}

// Copies count bytes from from to to, page by page of to, leaving the pages that would only
// be written zeros as they are.
void copyUnlessZero(uchar *to, const uchar *from, std::size_t count)
{
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    for (std::size_t at = 0; at < count;) {
        // Up to the end of to's page, so that a page of zeros is one skipped whole.
        const std::size_t next
            = std::min(count, (std::uintptr_t(to + at) / page + 1) * page - std::uintptr_t(to));
        if (!allZero(from + at, next - at))
            std::memcpy(to + at, from + at, next - at);
        at = next;
    }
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

std::shared_ptr<SharedPixels> SharedPixels::copyOf(const QImage &image, const char *name)
{
    if (image.isNull())
        return nullptr;
    const std::size_t line = (std::size_t(image.width()) * std::size_t(image.depth()) + 7) / 8;
    const auto lines = std::size_t(image.height());
    std::shared_ptr<SharedPixels> pixels = create(line * lines, name);
    if (!pixels)
        return nullptr;
    if (std::size_t(image.bytesPerLine()) == line)
        copyUnlessZero(pixels->m_data, image.constBits(), line * lines);
    else
        for (std::size_t y = 0; y < lines; ++y)
            copyUnlessZero(pixels->m_data + y * line, image.constScanLine(int(y)), line);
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
