// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

#include <cstddef>
#include <memory>

namespace tirvane {

// Pixels in shared memory (a memfd) that a Wayland compositor can be handed as a buffer without
// a copy: the compositor writes a screen copy into them, and later shows them as the canvas.
// An image made over them keeps them alive, and tells whose pixels it holds for as long as it
// still holds them (a copy that was written to holds memory of its own).
class SharedPixels : public std::enable_shared_from_this<SharedPixels> {
public:
    // bytes of shared memory, named name for the system's tools; null if the system refused.
    static std::shared_ptr<SharedPixels> create(std::size_t bytes, const char *name);
    // A copy of image's pixels, line after line with no padding between, in new shared memory
    // named name; null if the system refused. Bytes that are zero in image (where nothing was
    // drawn on a see-through canvas) are left unwritten: new shared memory reads as zeros, and
    // its pages cost nothing until written.
    static std::shared_ptr<SharedPixels> copyOf(const QImage &image, const char *name);
    ~SharedPixels();
    SharedPixels(const SharedPixels &) = delete;
    SharedPixels &operator=(const SharedPixels &) = delete;

    // The memory's file, to be handed to a compositor; owned here.
    int fd() const { return m_fd; }
    uchar *data() const { return m_data; }
    std::size_t bytes() const { return m_bytes; }

    // An image over these pixels from their start, which keeps them alive; null if they are
    // too few for it.
    QImage image(int width, int height, qsizetype bytesPerLine, QImage::Format format);
    // The shared pixels whose start image's pixels are, if it was made by image() and has not
    // been moved into memory of its own since; else null.
    static std::shared_ptr<SharedPixels> of(const QImage &image);

private:
    SharedPixels() = default;

    int m_fd = -1;
    uchar *m_data = nullptr;
    std::size_t m_bytes = 0;
};

} // namespace tirvane
