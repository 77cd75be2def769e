// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "waylandcover.h"

#include <QTest>

using namespace tirvane;

namespace {

// Checks which kind of cover is chosen from the names of the globals a Wayland compositor
// announces. Three recorded lists serve as fixtures, and the helpers here turn a spaced string
// into a list or take names out of one. The table passes the lists whole, shortened or extended,
// so that each row shows which names the answer may or may not depend on. The function under test
// sees names only, so no compositor has to run.
QStringList listed(const char *names)
{
    // Adjacent literals are joined without a separator, so each line of a list needs its trailing
    // space; without it two names would fuse into one. Skipping empty parts makes a doubled space
    // harmless.
    return QString::fromLatin1(names).split(u' ', Qt::SkipEmptyParts);
}

// What wayland-info listed on each compositor, headless, in the order they announced it.
const QStringList sway17
    = listed("wl_shm wl_compositor wl_subcompositor wl_data_device_manager "
             "zwlr_gamma_control_manager_v1 zxdg_output_manager_v1 org_kde_kwin_idle "
             "zwp_idle_inhibit_manager_v1 zwlr_layer_shell_v1 xdg_wm_base zwp_tablet_manager_v2 "
             "org_kde_kwin_server_decoration_manager zxdg_decoration_manager_v1 "
             "zwp_relative_pointer_manager_v1 zwp_pointer_constraints_v1 wp_presentation "
             "zwlr_output_manager_v1 zwlr_output_power_manager_v1 zwp_input_method_manager_v2 "
             "zwp_text_input_manager_v3 zwlr_foreign_toplevel_manager_v1 "
             "zwlr_export_dmabuf_manager_v1 zwlr_screencopy_manager_v1 "
             "zwlr_data_control_manager_v1 zwp_primary_selection_device_manager_v1 wp_viewporter "
             "zxdg_exporter_v1 zxdg_importer_v1 zxdg_exporter_v2 zxdg_importer_v2 "
             "xdg_activation_v1 zwp_virtual_keyboard_manager_v1 zwlr_virtual_pointer_manager_v1 "
             "zwlr_input_inhibit_manager_v1 zwp_keyboard_shortcuts_inhibit_manager_v1 wl_seat "
             "zwp_pointer_gestures_v1 wl_output");

// This list has no zwlr_screencopy_manager_v1, and it shares org_kde_kwin_idle and
// org_kde_kwin_server_decoration_manager with the sway list, so those two cannot identify KWin.
const QStringList kwin527
    = listed("wl_compositor zwp_tablet_manager_v2 zwp_keyboard_shortcuts_inhibit_manager_v1 "
             "xdg_wm_base zwlr_layer_shell_v1 zxdg_decoration_manager_v1 wp_viewporter "
             "wp_fractional_scale_manager_v1 wl_shm wl_seat zwp_pointer_gestures_v1 "
             "zwp_pointer_constraints_v1 zwp_relative_pointer_manager_v1 wl_data_device_manager "
             "zwlr_data_control_manager_v1 zwp_primary_selection_device_manager_v1 "
             "org_kde_kwin_idle zwp_idle_inhibit_manager_v1 ext_idle_notifier_v1 "
             "org_kde_plasma_shell org_kde_kwin_appmenu_manager "
             "org_kde_kwin_server_decoration_palette_manager "
             "org_kde_plasma_virtual_desktop_management org_kde_kwin_shadow_manager "
             "org_kde_kwin_dpms_manager org_kde_kwin_server_decoration_manager "
             "kde_output_management_v2 zxdg_output_manager_v1 wl_subcompositor zxdg_exporter_v2 "
             "zxdg_importer_v2 xdg_activation_v1 wp_content_type_manager_v1 "
             "wp_tearing_control_manager_v1 kde_output_device_v2 wl_output kde_output_order_v1 "
             "zwp_text_input_manager_v1 zwp_text_input_manager_v2 zwp_text_input_manager_v3");

// Of these names only gtk_shell1 and wp_single_pixel_buffer_manager_v1 are absent from both other
// lists. Screen copy is missing here too.
const QStringList mutter43
    = listed("wl_compositor wl_shm wl_output zxdg_output_manager_v1 wl_data_device_manager "
             "zwp_primary_selection_device_manager_v1 wl_subcompositor xdg_wm_base gtk_shell1 "
             "wp_viewporter zwp_pointer_gestures_v1 zwp_tablet_manager_v2 wl_seat "
             "zwp_relative_pointer_manager_v1 zwp_pointer_constraints_v1 zxdg_exporter_v1 "
             "zxdg_importer_v1 wp_single_pixel_buffer_manager_v1 "
             "zwp_keyboard_shortcuts_inhibit_manager_v1 zwp_text_input_manager_v3 wp_presentation "
             "xdg_activation_v1");

// The list is taken by value, so the shared constants stay unchanged. Names are matched whole, and
// a hidden name that is not in the list is ignored without notice, so a misspelt one would leave
// the row testing the full list.
QStringList without(QStringList globals, const QStringList &hidden)
{
    for (const QString &name : hidden)
        globals.removeAll(name);
    return globals;
}

} // namespace

class TestWaylandCover : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cover_data();
    void cover();
};

void TestWaylandCover::cover_data()
{
    QTest::addColumn<QStringList>("globals");
    QTest::addColumn<WaylandCover>("expected");

    QTest::newRow("sway reads the screen") << sway17 << WaylandCover::ScreenPicture;
    // Taking out this single name changes the answer. The two org_kde_kwin names sway also
    // announces are still in the list, and they must not turn it into KWin's answer.
    QTest::newRow("sway without screen copy may show black")
        << without(sway17, listed("zwlr_screencopy_manager_v1")) << WaylandCover::SeeThroughUnsure;
    QTest::newRow("KWin draws the desktop behind a full-screen window")
        << kwin527 << WaylandCover::SeeThroughFullScreen;
    // Other KDE names remain, such as org_kde_plasma_virtual_desktop_management and
    // kde_output_device_v2, so recognition must not hang on the shell global alone.
    QTest::newRow("KWin known without its Plasma shell global")
        << without(kwin527, listed("org_kde_plasma_shell")) << WaylandCover::SeeThroughFullScreen;
    // Both org_kde_kwin names here are in the sway list as well, so they count as no evidence of
    // KWin.
    QTest::newRow("KWin's older protocols alone do not make KWin")
        << listed("wl_compositor xdg_wm_base org_kde_kwin_server_decoration_manager "
                  "org_kde_kwin_idle")
        << WaylandCover::SeeThroughUnsure;
    QTest::newRow("mutter keeps the top bar and shows the desktop below it")
        << mutter43 << WaylandCover::SeeThroughMaximised;
    // The added name comes last in the list, so screen copy has to win by priority and not by
    // being met first.
    QTest::newRow("screen copy wins over a GNOME global")
        << (mutter43 + listed("zwlr_screencopy_manager_v1")) << WaylandCover::ScreenPicture;
    QTest::newRow("nothing known")
        << listed("wl_compositor wl_shm xdg_wm_base") << WaylandCover::SeeThroughUnsure;
    // An empty list is valid input and gets the same cautious answer as an unrecognised
    // compositor.
    QTest::newRow("no globals at all") << QStringList {} << WaylandCover::SeeThroughUnsure;
}

void TestWaylandCover::cover()
{
    QFETCH(QStringList, globals);
    QFETCH(WaylandCover, expected);
    QCOMPARE(waylandCover(globals), expected);
}

QTEST_APPLESS_MAIN(TestWaylandCover)
#include "tst_waylandcover.moc"
