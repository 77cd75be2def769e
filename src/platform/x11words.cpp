// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "x11words.h"

#include <QGuiApplication>
#include <QSysInfo>

#include <cstring>

namespace tirvane {

// Asks the X server questions over the connection Qt already holds, and returns the answers as
// vectors or a yes or no. Callers take the connection from toolkitConnection and must check it for
// null, since the other functions hand it to xcb unchecked. Failed requests give an empty result.
// takesCanvasWords needs no round trip: it reads the setup data xcb received on connecting.
xcb_connection_t *toolkitConnection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

std::vector<xcb_atom_t> internAtoms(xcb_connection_t *connection,
                                    std::span<const char *const> names, bool onlyIfExists)
{
    std::vector<xcb_intern_atom_cookie_t> asked;
    asked.reserve(names.size());
    for (const char *name : names)
        asked.push_back(xcb_intern_atom(connection, std::uint8_t(onlyIfExists),
                                        std::uint16_t(std::strlen(name)), name));
    std::vector<xcb_atom_t> atoms;
    // Every answer is taken, even after a missing one: xcb keeps an answer nobody takes for
    // as long as the connection lasts.
    for (const xcb_intern_atom_cookie_t cookie : asked) {
        const Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection, cookie, nullptr));
        if (reply && reply->atom != XCB_ATOM_NONE)
            atoms.push_back(reply->atom);
    }
    // One missing atom empties the whole list, because callers match atoms to names by position:
    // with the second of three names unknown, the third's atom would sit at index 1.
    if (atoms.size() != names.size())
        return {};
    return atoms;
}

std::vector<std::uint32_t> propertyWords(xcb_connection_t *connection, xcb_window_t window,
                                         xcb_atom_t property, xcb_atom_t type)
{
    // The length is counted in four-byte units, so 1024 asks for at most 4096 bytes.
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), nullptr));
    // A property that is not set comes back with format 0, so it ends here too.
    if (!reply || reply->format != 32 || reply->type != type)
        return {};
    const auto *values = static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
    // The value length is in bytes: 12 bytes make 3 words. They are copied out because the reply
    // is freed on return.
    return std::vector<std::uint32_t>(values,
                                      values + xcb_get_property_value_length(reply.get()) / 4);
}

bool takesCanvasWords(xcb_connection_t *connection, std::uint8_t depth, xcb_visualid_t visual)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const bool sameByteOrder = (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST)
        == (QSysInfo::ByteOrder == QSysInfo::LittleEndian);
    if (!sameByteOrder || (depth != 24 && depth != 32))
        return false;
    // Depth does not settle the storage size: a server may pack depth 24 into 24 bits per pixel.
    bool fourBytes = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth)
            fourBytes = f.data->bits_per_pixel == 32;
    if (!fourBytes)
        return false;
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == visual)
                    return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR
                        && v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00
                        && v.data->blue_mask == 0xff;
    return false;
}

} // namespace tirvane
