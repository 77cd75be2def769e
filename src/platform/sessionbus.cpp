// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "sessionbus.h"

#include <QByteArray>
#include <QFile>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef TIRVANE_HAVE_X11
#include "x11words.h"

#include <xcb/xcb.h>

#include <vector>
#endif

namespace tirvane {

namespace {

// The bus D-Bus itself looks for first: the socket "bus" in the user's runtime folder, as
// systemd's user manager and dbus-user-session make it.
bool runtimeFolderBus()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return false;
    struct stat entry { };
    return ::stat((runtime + "/bus").constData(), &entry) == 0 && S_ISSOCK(entry.st_mode)
        && entry.st_uid == ::getuid();
}

QByteArray machineId()
{
    for (const char *path : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray id = file.readLine().trimmed();
            if (!id.isEmpty())
                return id;
        }
    }
    return {};
}

// A bus that dbus-launch started earlier for this X display, for a screen reader or another
// program: dbus-launch names it in a selection owned on the display, finds it there again and
// joins it without starting anything that stays.
bool displayBus()
{
#ifdef TIRVANE_HAVE_X11
    const QByteArray display = qgetenv("DISPLAY");
    const passwd *user = ::getpwuid(::getuid());
    const QByteArray machine = machineId();
    if (display.isEmpty() || !user || machine.isEmpty())
        return false;
    const QByteArray name
        = QByteArray("_DBUS_SESSION_BUS_SELECTION_") + user->pw_name + '_' + machine;
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    bool owned = false;
    if (!xcb_connection_has_error(connection)) {
        const char *const names[] = {name.constData()};
        const std::vector<xcb_atom_t> selection = internAtoms(connection, names, true);
        if (!selection.empty()) {
            const Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
                connection, xcb_get_selection_owner(connection, selection.front()), nullptr));
            owned = owner && owner->owner != XCB_WINDOW_NONE;
        }
    }
    xcb_disconnect(connection);
    return owned;
#else
    return false;
#endif
}

} // namespace

void keepFromStartingSessionBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || runtimeFolderBus()
        || displayBus())
        return;
    // With an address set, D-Bus never starts a bus: it tries this one, and /dev/null, never a
    // socket, refuses at once. D-Bus reads the address as the toolkit first connects, which
    // happens well after start-up, when the window first reports to accessibility, so it
    // stays set for the whole run; the program starts no other program that would inherit it.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null");
}

} // namespace tirvane
