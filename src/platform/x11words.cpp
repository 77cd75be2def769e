// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "x11words.h"

#include <QSysInfo>

namespace tirvane {

bool takesCanvasWords(xcb_connection_t *connection, std::uint8_t depth, xcb_visualid_t visual)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const bool sameByteOrder = (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST)
        == (QSysInfo::ByteOrder == QSysInfo::LittleEndian);
    if (!sameByteOrder || (depth != 24 && depth != 32))
        return false;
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
