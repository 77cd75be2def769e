// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "waylandcover.h"

#include <algorithm>

namespace tirvane {

namespace {

// Globals that only KWin offers. Several wlroots compositors offer KWin's older protocols too
// (server-side decorations, idle), so those say nothing.
bool isKWinOnly(const QString &global)
{
    static const QStringList kwin {
        QStringLiteral("org_kde_plasma_shell"),
        QStringLiteral("org_kde_kwin_blur_manager"),
        QStringLiteral("org_kde_kwin_contrast_manager"),
        QStringLiteral("org_kde_kwin_shadow_manager"),
        QStringLiteral("org_kde_kwin_slide_manager"),
        QStringLiteral("org_kde_kwin_dpms_manager"),
        QStringLiteral("kde_output_device_v2"),
        QStringLiteral("kde_output_management_v2"),
    };
    return kwin.contains(global);
}

} // namespace

WaylandCover waylandCover(const QStringList &globals)
{
    if (globals.contains(QLatin1String("zwlr_screencopy_manager_v1")))
        return WaylandCover::ScreenPicture;
    if (std::any_of(globals.begin(), globals.end(), isKWinOnly))
        return WaylandCover::SeeThroughFullScreen;
    // GNOME's own protocol for its shell's needs, which mutter alone offers.
    if (globals.contains(QLatin1String("gtk_shell1")))
        return WaylandCover::SeeThroughMaximised;
    return WaylandCover::SeeThroughUnsure;
}

} // namespace tirvane
