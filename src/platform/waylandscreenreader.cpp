// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "waylandscreenreader.h"

#include "screencopy-client-protocol.h"
#include "sharedpixels.h"

#include <QScreen>

#ifdef TIRVANE_HAVE_XDG_OUTPUT
#include "xdg-output-client-protocol.h"
#endif

#include <cstring>
#include <memory>
#include <poll.h>
#include <vector>
#include <wayland-client.h>

namespace tirvane {

namespace {

// How long the compositor may take to answer before the program goes on without a picture.
constexpr int answerTimeoutMs = 3000;

// A first value for the position; where xdg-output is used, its logical position overwrites it, as
// that is requested after the output is bound.
void outputGeometry(void *data, wl_output *, int32_t x, int32_t y, int32_t, int32_t, int32_t,
                    const char *, const char *, int32_t)
{
    static_cast<WaylandScreenReader::Output *>(data)->position = QPoint(x, y);
}

void outputMode(void *, wl_output *, uint32_t, int32_t, int32_t, int32_t) { }
void outputDone(void *, wl_output *) { }
void outputScale(void *data, wl_output *, int32_t scale)
{
    static_cast<WaylandScreenReader::Output *>(data)->scale = scale;
}

void outputName(void *data, wl_output *, const char *name)
{
    static_cast<WaylandScreenReader::Output *>(data)->name = QString::fromUtf8(name);
}

void outputDescription(void *, wl_output *, const char *) { }

// Six handlers cover wl_output up to version 4, the highest that onGlobal binds; binding a later
// version would need a look at this table.
const wl_output_listener outputListener {outputGeometry, outputMode, outputDone,
                                         outputScale,    outputName, outputDescription};

void globalRemoved(void *, wl_registry *, uint32_t) { }

#ifdef TIRVANE_HAVE_XDG_OUTPUT
void xdgOutputPosition(void *data, zxdg_output_v1 *, int32_t x, int32_t y)
{
    static_cast<WaylandScreenReader::Output *>(data)->position = QPoint(x, y);
}
void xdgOutputSize(void *, zxdg_output_v1 *, int32_t, int32_t) { }
void xdgOutputDone(void *, zxdg_output_v1 *) { }
void xdgOutputName(void *data, zxdg_output_v1 *, const char *name)
{
    auto *output = static_cast<WaylandScreenReader::Output *>(data);
    // The name from wl_output wins; this one only fills a gap.
    if (output->name.isEmpty())
        output->name = QString::fromUtf8(name);
}
void xdgOutputDescription(void *, zxdg_output_v1 *, const char *) { }

const zxdg_output_v1_listener xdgOutputListener {xdgOutputPosition, xdgOutputSize, xdgOutputDone,
                                                 xdgOutputName, xdgOutputDescription};
#endif

// One capture: the buffer the compositor asks for, then its answer.
struct Capture {
    uint32_t format = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t stride = 0;
    bool answered = false; // with the buffer it wants, or with a refusal
    // Tells the two answers apart: a refusal sets answered but leaves this false.
    bool bufferKnown = false;
    bool yInverted = false;
    bool finished = false;
    // finished ends the wait after success and failure alike; only this says that the pixels were
    // written.
    bool ready = false;
};

void frameBuffer(void *data, zwlr_screencopy_frame_v1 *, uint32_t format, uint32_t width,
                 uint32_t height, uint32_t stride)
{
    // Assigns a whole new Capture: the two trues are answered and bufferKnown, and the flags after
    // them go back to false. That loses nothing, as the flags and the outcome come after the
    // buffer's description.
    auto *capture = static_cast<Capture *>(data);
    *capture = {format, width, height, stride, true, true};
}

void frameFlags(void *data, zwlr_screencopy_frame_v1 *, uint32_t flags)
{
    // Bit 0 is the protocol's y-invert flag: the rows come bottom first.
    static_cast<Capture *>(data)->yInverted = flags & 1u;
}

void frameReady(void *data, zwlr_screencopy_frame_v1 *, uint32_t, uint32_t, uint32_t)
{
    auto *capture = static_cast<Capture *>(data);
    capture->ready = capture->finished = true;
}

void frameFailed(void *data, zwlr_screencopy_frame_v1 *)
{
    auto *capture = static_cast<Capture *>(data);
    // A failure may come before the buffer is described or after the copy was asked for, so it
    // ends both waits in read().
    capture->answered = capture->finished = true;
}

const zwlr_screencopy_frame_v1_listener frameListener {frameBuffer, frameFlags, frameReady,
                                                       frameFailed};

// The alpha formats map to opaque ones too, so the fourth byte is ignored. The BGR formats have
// red as their first byte in memory, as RGBX8888 does.
QImage::Format imageFormat(uint32_t shmFormat)
{
    switch (shmFormat) {
    case WL_SHM_FORMAT_XRGB8888:
    case WL_SHM_FORMAT_ARGB8888:
        return QImage::Format_RGB32;
    case WL_SHM_FORMAT_XBGR8888:
    case WL_SHM_FORMAT_ABGR8888:
        return QImage::Format_RGBX8888;
    default:
        // read() checks for this before it makes any memory, so an unknown format ends in an empty
        // picture.
        return QImage::Format_Invalid;
    }
}

// The compositor's buffer over the shared pixels it copies the output into; null where
// libwayland could not make it (it returns null only when memory runs out).
class ScreenBuffer {
public:
    ScreenBuffer(wl_shm *shm, const SharedPixels &pixels, const Capture &capture)
    {
        wl_shm_pool *pool = wl_shm_create_pool(shm, pixels.fd(), int32_t(pixels.bytes()));
        if (!pool)
            return;
        // Size, stride and format must be exactly those the compositor announced, or it refuses
        // the copy.
        m_buffer
            = wl_shm_pool_create_buffer(pool, 0, int32_t(capture.width), int32_t(capture.height),
                                        int32_t(capture.stride), capture.format);
        // The pool can go at once: the buffer made from it keeps the memory in use on the
        // compositor's side.
        wl_shm_pool_destroy(pool);
    }
    ~ScreenBuffer()
    {
        if (m_buffer)
            wl_buffer_destroy(m_buffer);
    }
    // Two copies would destroy the same wl_buffer twice.
    ScreenBuffer(const ScreenBuffer &) = delete;
    ScreenBuffer &operator=(const ScreenBuffer &) = delete;

    wl_buffer *buffer() const { return m_buffer; }

private:
    wl_buffer *m_buffer = nullptr;
};

// The picture in the shared pixels the compositor wrote. In the canvas's own format it stays
// there: the window's surface can show those very pixels (DevicePixelSurface), so the picture
// is neither copied nor touched by this program until drawn on. In any other it is converted.
QImage pictureIn(const std::shared_ptr<SharedPixels> &pixels, const Capture &capture)
{
    const QImage::Format format = imageFormat(capture.format);
    // The image holds its own share of the pixels, so they outlive the pointer in read().
    QImage picture
        = pixels->image(int(capture.width), int(capture.height), qsizetype(capture.stride), format);
    if (format == QImage::Format_RGB32 && !capture.yInverted)
        return picture;
    // Only changes something for the BGR formats. An inverted picture already in RGB32 passes
    // through and is turned by mirrored(), which puts the last row first.
    picture = picture.convertToFormat(QImage::Format_RGB32);
    return capture.yInverted ? picture.mirrored() : picture;
}

} // namespace

void WaylandScreenReader::onGlobal(void *data, wl_registry *registry, uint32_t name,
                                   const char *interface, uint32_t version)
{
    auto *self = static_cast<WaylandScreenReader *>(data);
    // Every global is noted, also those that are not bound.
    self->m_globals.append(QString::fromUtf8(interface));
    if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        self->m_shm = static_cast<wl_shm *>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0) {
        // Version 1 describes one buffer per frame, after which the copy may be asked for; the
        // four handlers of frameListener are all it needs.
        self->m_screencopy = static_cast<zwlr_screencopy_manager_v1 *>(
            wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, 1));
#ifdef TIRVANE_HAVE_XDG_OUTPUT
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && version >= 2) {
        // Version 2 names the outputs.
        self->m_xdgOutputs = static_cast<zxdg_output_manager_v1 *>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, 2));
#endif
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        // Version 4 names the output, as Qt names its screen.
        Output &output = self->m_outputs.emplace_back();
        // The listener keeps the address of this element, so m_outputs must not move its elements
        // as it grows. The version is the lower of both sides: a compositor offering 3 is bound at
        // 3 and sends no name, one offering 5 is bound at 4.
        output.output = static_cast<wl_output *>(
            wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 4u)));
        wl_output_add_listener(output.output, &outputListener, &output);
    }
}

WaylandScreenReader::WaylandScreenReader()
    : m_display(wl_display_connect(nullptr))
{
    // Static because libwayland keeps a pointer to the table, which must outlive this constructor.
    static const wl_registry_listener registryListener {onGlobal, globalRemoved};
    // m_outputs stays empty then, so canRead() is false and read() returns an empty picture.
    if (!m_display)
        return;
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &registryListener, this);
    // The first round trip lists the globals, the second brings the outputs' names.
    wl_display_roundtrip(m_display);
#ifdef TIRVANE_HAVE_XDG_OUTPUT
    // Where wl_output is too old to name an output, xdg-output does, and gives its place in
    // the desktop's logical pixels; read once, with the outputs' own events.
    std::vector<zxdg_output_v1 *> described;
    // Asked for between the two round trips, so that the second brings these answers too.
    if (m_xdgOutputs) {
        for (Output &output : m_outputs) {
            described.push_back(zxdg_output_manager_v1_get_xdg_output(m_xdgOutputs, output.output));
            zxdg_output_v1_add_listener(described.back(), &xdgOutputListener, &output);
        }
    }
#endif
    wl_display_roundtrip(m_display);
#ifdef TIRVANE_HAVE_XDG_OUTPUT
    for (zxdg_output_v1 *output : described)
        zxdg_output_v1_destroy(output);
#endif
}

WaylandScreenReader::~WaylandScreenReader()
{
    if (!m_display)
        return;
    // Everything made on the connection goes before the connection itself; without a display
    // nothing was made.
    for (const Output &output : m_outputs)
        wl_output_destroy(output.output);
    if (m_screencopy)
        zwlr_screencopy_manager_v1_destroy(m_screencopy);
#ifdef TIRVANE_HAVE_XDG_OUTPUT
    if (m_xdgOutputs)
        zxdg_output_manager_v1_destroy(m_xdgOutputs);
#endif
    if (m_shm)
        wl_shm_destroy(m_shm);
    wl_registry_destroy(m_registry);
    wl_display_disconnect(m_display);
}

QList<int> WaylandScreenReader::outputScales() const
{
    QList<int> scales;
    for (const Output &output : m_outputs)
        scales.append(output.scale);
    return scales;
}

QList<NamedMonitor> WaylandScreenReader::outputPlaces() const
{
    QList<NamedMonitor> places;
    // Only the top left corner means anything here: the size is left invalid.
    for (const Output &output : m_outputs)
        places.append({output.name, QRect(output.position, QSize())});
    return places;
}

bool WaylandScreenReader::canRead() const { return m_screencopy && m_shm && !m_outputs.empty(); }

wl_output *WaylandScreenReader::outputShowing(const QScreen &screen) const
{
    // The name is tried first as the surest match; it may be missing where the compositor's
    // protocols are too old to send it.
    for (const Output &output : m_outputs)
        if (output.name == screen.name())
            return output.output;
    // A single output needs no match: it must be the one showing the screen.
    if (m_outputs.size() == 1)
        return m_outputs.front().output;
    // With outputs at (0, 0) and (1920, 0), a screen whose geometry starts at (1920, 0) gets the
    // second.
    for (const Output &output : m_outputs)
        if (output.position == screen.geometry().topLeft())
            return output.output;
    return nullptr;
}

// Takes the flag by reference because the listeners change it while events are dispatched here.
// The timeout holds for each wait, not for the whole call: any event that arrives starts a new
// one.
bool WaylandScreenReader::dispatchUntil(const bool &finished)
{
    while (!finished) {
        // Reading can be announced only while the queue is empty, so queued events are dispatched
        // first.
        while (wl_display_prepare_read(m_display) != 0)
            wl_display_dispatch_pending(m_display);
        // Sends the requests made so far; without it the compositor would not know of them and the
        // wait would run out.
        wl_display_flush(m_display);
        pollfd fd {wl_display_get_fd(m_display), POLLIN, 0};
        // Zero is a timeout, a negative value an error. Either way the announced read must be
        // cancelled, or other readers of this display would wait for it.
        if (poll(&fd, 1, answerTimeoutMs) <= 0) {
            wl_display_cancel_read(m_display);
            return false;
        }
        // Reading only puts events in the queue; dispatching them runs the listeners that set the
        // flag.
        if (wl_display_read_events(m_display) < 0 || wl_display_dispatch_pending(m_display) < 0)
            return false;
    }
    return true;
}

QImage WaylandScreenReader::read(const QScreen &screen)
{
    wl_output *output = canRead() ? outputShowing(screen) : nullptr;
    if (!output)
        return {};
    Capture capture;
    // The 0 leaves the mouse pointer out of the picture.
    zwlr_screencopy_frame_v1 *frame
        = zwlr_screencopy_manager_v1_capture_output(m_screencopy, 0, output);
    zwlr_screencopy_frame_v1_add_listener(frame, &frameListener, &capture);
    QImage picture;
    // The first of two waits: for the buffer's description or a refusal. Memory is made only once
    // the format is known to be one that can be shown.
    if (dispatchUntil(capture.answered) && capture.bufferKnown
        && imageFormat(capture.format) != QImage::Format_Invalid) {
        // Rows are counted by stride, which may include padding: 1080 rows of 7680 bytes take
        // 8,294,400 bytes.
        const std::shared_ptr<SharedPixels> pixels
            = SharedPixels::create(std::size_t(capture.stride) * capture.height, "tirvane-screen");
        // Without a buffer to copy into there is no picture: the program goes on without
        // one, as when the compositor refuses.
        if (pixels) {
            // Lives to the end of this block, so the buffer exists for as long as the compositor's
            // answer is awaited.
            const ScreenBuffer shared(m_shm, *pixels, capture);
            if (shared.buffer()) {
                zwlr_screencopy_frame_v1_copy(frame, shared.buffer());
                if (dispatchUntil(capture.finished) && capture.ready)
                    picture = pictureIn(pixels, capture);
            }
        }
    }
    // Reached with or without a picture. The listener points at the local capture, so the frame
    // must be gone before this function returns, or a late event would write into dead memory.
    zwlr_screencopy_frame_v1_destroy(frame);
    return picture;
}

} // namespace tirvane
