// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "backdrop.h"

#include "devicepixels.h"
#include "display.h"
#include "waylandcover.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#endif
#ifdef TIRVANE_HAVE_XCB_SHM
#include "x11grab.h"
#endif
#ifdef TIRVANE_HAVE_X11
#include "x11compositing.h"
#endif
#ifdef TIRVANE_HAVE_WAYLAND
#include "waylandscreenreader.h"
#endif

namespace tirvane {

namespace {

// A fully transparent image whose memory the system hands over already zeroed: the pages of
// a full-screen overlay then cost nothing until something is drawn on them, however often
// they are read. The C library's calloc may instead clear memory it keeps, page by page.
QImage transparentImage(const QSize &size)
{
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const size_t bytes = size_t(bytesPerLine) * size_t(size.height());
#ifdef Q_OS_UNIX
    void *pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pixels == MAP_FAILED)
        return {};
    struct Mapping {
        void *address;
        size_t bytes;
    };
    return QImage(
        static_cast<uchar *>(pixels), size.width(), size.height(), bytesPerLine,
        QImage::Format_ARGB32_Premultiplied,
        [](void *info) {
            const auto *mapping = static_cast<Mapping *>(info);
            munmap(mapping->address, mapping->bytes);
            delete mapping;
        },
        new Mapping {pixels, bytes});
#else
    void *pixels = std::calloc(bytes, 1);
    if (!pixels)
        return {};
    return QImage(
        static_cast<uchar *>(pixels), size.width(), size.height(), bytesPerLine,
        QImage::Format_ARGB32_Premultiplied, [](void *p) { std::free(p); }, pixels);
#endif
}

// base with canvas over its top-left corner pixel for pixel, whatever their ratios.
QImage laidOver(QImage base, const QImage &canvas)
{
    const qreal ratio = base.devicePixelRatio();
    base.setDevicePixelRatio(1);
    QImage pixels1to1 = canvas;
    pixels1to1.setDevicePixelRatio(1);
    {
        QPainter painter(&base);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, pixels1to1);
    }
    base.setDevicePixelRatio(ratio);
    return base;
}

QSize devicePixels(const QSize &size, qreal ratio) { return deviceSize(size, ratio); }

// image cut or grown to pixels, with its pixels where they still fit and its ratio: what it
// gains is black if it is opaque, else transparent.
QImage ofDeviceSize(const QImage &image, const QSize &pixels)
{
    if (image.size() == pixels)
        return image;
    QImage fitted(pixels, image.format());
    fitted.fill(image.format() == QImage::Format_RGB32 ? Qt::black : Qt::transparent);
    fitted.setDevicePixelRatio(image.devicePixelRatio());
    return laidOver(std::move(fitted), image);
}

// Asked once: the compositor stays the same for the whole run.
const QStringList &waylandGlobalsHere()
{
    static const QStringList globals = [] {
#ifdef TIRVANE_HAVE_WAYLAND
        return WaylandScreenReader().globals();
#else
        return QStringList();
#endif
    }();
    return globals;
}

WaylandCover waylandCoverHere() { return waylandCover(waylandGlobalsHere()); }

QImage waylandScreenPicture(const QScreen &screen)
{
#ifdef TIRVANE_HAVE_WAYLAND
    QImage picture = WaylandScreenReader().read(screen);
    if (!picture.isNull())
        return picture;
#endif
    std::fputs("tirvane: the Wayland compositor gave no picture of the screen; drawing over "
               "black\n",
               stderr);
    QImage black(devicePixels(screen.geometry().size(), screen.devicePixelRatio()),
                 QImage::Format_RGB32);
    black.fill(Qt::black);
    return black;
}

} // namespace

bool compositingActive()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
#ifdef TIRVANE_HAVE_X11
        if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            if (Display *display = x11->display())
                return x11Composes(display);
#endif
        return false;
    }
    // Framebuffer platforms show what the program paints and nothing else, so a picture of
    // the screen is all there is to show. Wayland, Windows and macOS always compose, and the
    // offscreen platform has no screen beneath its windows at all.
    return !(platform == QLatin1String("minimal") || platform == QLatin1String("linuxfb")
             || platform == QLatin1String("vnc") || platform == QLatin1String("eglfs"));
}

void prepareBackground(QWidget &window)
{
    bool translucent = compositingActive();
    if (onWayland()) {
        const WaylandCover cover = waylandCoverHere();
        translucent = cover != WaylandCover::ScreenPicture;
        // Only where nothing is known of what the compositor shows behind the window: the
        // user may see black there. Through Xwayland the window is an X11 one, which
        // compositors that compose X11 windows (mutter, KWin) show over the desktop.
        if (cover == WaylandCover::SeeThroughUnsure)
            std::fputs("tirvane: this Wayland compositor lets no program read the screen, so "
                       "the see-through window may show black where the desktop was; if it "
                       "does, try starting tirvane with QT_QPA_PLATFORM=xcb\n",
                       stderr);
    }
    if (translucent) {
        window.setAttribute(Qt::WA_TranslucentBackground);
    } else {
        window.setAttribute(Qt::WA_OpaquePaintEvent);
        window.setAttribute(Qt::WA_NoSystemBackground);
    }
}

bool compositorDecoratesWindows()
{
    return onWayland()
        && waylandGlobalsHere().contains(QLatin1String("zxdg_decoration_manager_v1"));
}

Qt::WindowState coveringState()
{
    if (onWayland() && waylandCoverHere() == WaylandCover::SeeThroughMaximised)
        return Qt::WindowMaximized;
    return Qt::WindowFullScreen;
}

QImage backgroundPicture(const QWidget &window, QScreen &screen)
{
    qreal ratio = screen.devicePixelRatio();
    QImage picture;
    if (window.testAttribute(Qt::WA_TranslucentBackground)) {
        picture = transparentImage(devicePixels(screen.geometry().size(), ratio));
    } else if (onWayland()) {
        picture = waylandScreenPicture(screen);
        // At a fractional scale, sway 1.7 tells clients the next whole scale and no other,
        // while screen copy hands over the output in its own pixels: their ratio to the
        // output's logical size is the true scale.
        if (const qreal scale = frameRatio(picture.size(), screen.geometry().size()); scale > 0)
            ratio = scale;
    } else {
        // Qt keeps a screen's top-left corner the same in logical and device pixels.
        const QRect device(screen.geometry().topLeft(),
                           devicePixels(screen.geometry().size(), ratio));
#ifdef TIRVANE_HAVE_XCB_SHM
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            picture = grabX11Screen(device, !window.testAttribute(Qt::WA_PaintOnScreen));
#endif
        if (picture.isNull())
            picture = screen.grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    }
    picture.setDevicePixelRatio(ratio);
    return picture;
}

QImage fittedCanvas(const QImage &canvas, const QSize &size, qreal ratio)
{
    const QSize pixels = devicePixels(size, ratio);
    if (canvas.size() == pixels && canvas.devicePixelRatio() == ratio)
        return canvas;
    if (canvas.isNull()) {
        QImage blank(pixels, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        blank.setDevicePixelRatio(ratio);
        return blank;
    }
    QImage same = canvas;
    same.setDevicePixelRatio(ratio);
    return ofDeviceSize(same, pixels);
}

QImage resizedCanvas(const QImage &canvas, QImage &cut, const QSize &size, qreal ratio)
{
    if (canvas.isNull() || canvas.devicePixelRatio() != ratio) {
        cut = {};
        return fittedCanvas(canvas, size, ratio);
    }
    const QSize pixels = devicePixels(size, ratio);
    if (canvas.size() == pixels)
        return canvas;
    // All the window has held since the last new picture, the canvas over the rest.
    QImage kept = canvas;
    if (!cut.isNull() && cut.size() != canvas.size())
        kept = laidOver(ofDeviceSize(cut, canvas.size().expandedTo(cut.size())), canvas);
    cut = pixels.expandedTo(kept.size()) == pixels ? QImage() : kept;
    return ofDeviceSize(kept, pixels);
}

QImage fittedCanvas(const QImage &canvas, const QImage &beneath)
{
    return canvas.isNull() ? beneath : laidOver(beneath.convertToFormat(canvas.format()), canvas);
}

} // namespace tirvane
