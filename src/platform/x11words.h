// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

namespace tirvane {

struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
// An xcb reply or error, which the caller owns and frees.
template<typename T> using Reply = std::unique_ptr<T, FreeReply>;

// The connection to the X server that the toolkit made, where the program runs on X11; null
// elsewhere, and once the toolkit has gone.
xcb_connection_t *toolkitConnection();

// The atoms of names, in their order. All the questions go out before any answer is awaited:
// one round trip. None if the server answered any of them with an error or, with onlyIfExists,
// if any name has never been made into an atom.
std::vector<xcb_atom_t> internAtoms(xcb_connection_t *connection,
                                    std::span<const char *const> names, bool onlyIfExists);

// The 32-bit words of a window's property, the first 1024 at most; none unless it is set as
// words of type.
std::vector<std::uint32_t> propertyWords(xcb_connection_t *connection, xcb_window_t window,
                                         xcb_atom_t property, xcb_atom_t type);

// Whether the server's pixels at this depth and visual are the 32-bit words of the canvas, in
// the host's byte order: a true-colour visual with 0xRRGGBB masks, 32 bits per pixel, at
// depth 24 or 32. Pictures can then pass between the two without any conversion.
bool takesCanvasWords(xcb_connection_t *connection, std::uint8_t depth, xcb_visualid_t visual);

} // namespace tirvane
