// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace tirvane {

struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
// An xcb reply or error, which the caller owns and frees.
template<typename T> using Reply = std::unique_ptr<T, FreeReply>;

// Whether the server's pixels at this depth and visual are the 32-bit words of the canvas, in
// the host's byte order: a true-colour visual with 0xRRGGBB masks, 32 bits per pixel, at
// depth 24 or 32. Pictures can then pass between the two without any conversion.
bool takesCanvasWords(xcb_connection_t *connection, std::uint8_t depth, xcb_visualid_t visual);

} // namespace tirvane
