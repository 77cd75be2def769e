// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "display.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QLibraryInfo>
#include <QPluginLoader>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#ifdef TIRVANE_HAVE_X11
#include <X11/Xlib.h>
#include <xcb/xcb.h>
#endif
#ifdef TIRVANE_HAVE_WAYLAND
#include "waylandcover.h"
#include "waylandscreenreader.h"
#endif

#ifdef TIRVANE_HAVE_TOOLKIT_WAYLAND_DISPLAY
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client-core.h>

#include <cerrno>
#endif

namespace tirvane {

namespace {

// The value the toolkit takes for one of its options, spelled with one dash or two; the last
// one given wins, as in the toolkit.
const char *toolkitOption(int argc, char **argv, const char *name)
{
    const char *value = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        const char *word = argv[i];
        if (word[0] == '-' && word[1] == '-')
            ++word;
        if (qstrcmp(word, name) == 0)
            value = argv[++i];
    }
    return value;
}

// What the toolkit reads to pick its platform: -platform wins over QT_QPA_PLATFORM.
QString platformRequest(int argc, char **argv)
{
    if (const char *platform = toolkitOption(argc, argv, "-platform"))
        return QString::fromLocal8Bit(platform);
    return qEnvironmentVariable("QT_QPA_PLATFORM");
}

// The X display the toolkit will open: -display wins over DISPLAY.
QByteArray xDisplayName(int argc, char **argv)
{
    if (const char *display = toolkitOption(argc, argv, "-display"))
        return display;
    return qgetenv("DISPLAY");
}

QByteArray shownDisplay;

// The platforms the toolkit tries in turn. Unasked, it tries Wayland first in a Wayland
// session and falls back to X.
QStringList platformCandidates(const QString &request)
{
    QStringList names;
    for (const QString &entry : request.split(u';', Qt::SkipEmptyParts))
        names.append(entry.section(u':', 0, 0).trimmed());
    names.removeAll(QString());
    if (!names.isEmpty())
        return names;
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        || qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland"))
        return {QStringLiteral("wayland"), QStringLiteral("xcb")};
    return {QStringLiteral("xcb")};
}

QStringList pluginFolders(const char *program)
{
    QStringList folders;
    if (const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !own.isEmpty())
        folders.append(own);
    for (const QString &path :
         qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts))
        folders.append(path + QLatin1String("/platforms"));
    folders.append(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QLatin1String("/platforms"));
    if (program)
        folders.append(QFileInfo(QString::fromLocal8Bit(program)).absolutePath()
                       + QLatin1String("/platforms"));
    return folders;
}

// The names the installed platform plugins answer to, read from their metadata without
// loading them.
QStringList installedPlatforms(const char *program)
{
    QStringList keys;
    for (const QString &folder : pluginFolders(program)) {
        for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files)) {
            if (!QLibrary::isLibrary(file.fileName()))
                continue;
            const QJsonObject meta = QPluginLoader(file.absoluteFilePath()).metaData();
            for (const QJsonValue key : meta.value(QLatin1String("MetaData"))
                                            .toObject()
                                            .value(QLatin1String("Keys"))
                                            .toArray())
                if (!keys.contains(key.toString(), Qt::CaseInsensitive))
                    keys.append(key.toString());
        }
    }
    return keys;
}

QString xProblem(const QByteArray &name)
{
    if (name.isEmpty())
        return QStringLiteral("no X display: DISPLAY is not set");
#ifdef TIRVANE_HAVE_X11
    xcb_connection_t *connection = xcb_connect(name.constData(), nullptr);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    if (error == XCB_CONN_CLOSED_PARSE_ERR)
        return QStringLiteral("cannot open display %1: not a display name")
            .arg(QString::fromLocal8Bit(name));
    if (error == XCB_CONN_CLOSED_INVALID_SCREEN)
        return QStringLiteral("cannot open display %1: the X server has no such screen")
            .arg(QString::fromLocal8Bit(name));
    if (error != 0)
        return QStringLiteral("cannot open display %1: no X server answers")
            .arg(QString::fromLocal8Bit(name));
#endif
    return {};
}

QString waylandProblem()
{
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return {};
    const QString name = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    QString path = name;
    if (!QDir::isAbsolutePath(name)) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return QStringLiteral("no Wayland display: XDG_RUNTIME_DIR is not set");
        path = runtime + u'/' + name;
    }
#ifdef Q_OS_UNIX
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray local = QFile::encodeName(path);
    if (local.size() >= qsizetype(sizeof address.sun_path))
        return QStringLiteral("no Wayland display: the path %1 is too long").arg(path);
    std::copy(local.begin(), local.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool answers
        = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!answers)
        return QStringLiteral("cannot reach Wayland display %1: nothing listens on %2")
            .arg(name, path);
#endif
    return {};
}

QString platformProblem(const QString &name, const QStringList &installed,
                        const QByteArray &xDisplay)
{
    // With no plugin folder to read, as in a static build, only the toolkit can tell.
    if (!installed.isEmpty() && !installed.contains(name, Qt::CaseInsensitive))
        return QStringLiteral("no platform plugin \"%1\" is installed (there are: %2)")
            .arg(name, installed.join(QLatin1String(", ")));
    if (name.compare(QLatin1String("xcb"), Qt::CaseInsensitive) == 0)
        return xProblem(xDisplay);
    if (name.startsWith(QLatin1String("wayland"), Qt::CaseInsensitive))
        return waylandProblem();
    return {};
}

// The line the program ends with once its display has gone, and the test for it, set as the
// window system is known.
QByteArray lostDisplayLine;
bool (*displayLost)() = nullptr;
QtMessageHandler toolkitMessages = nullptr;

[[noreturn]] void reportLostDisplay()
{
    // The toolkit's reading thread and the main thread may both meet the broken connection:
    // the first says so and ends the program, the other waits for that end.
    static std::mutex saying;
    saying.lock();
    std::fputs(lostDisplayLine.constData(), stderr);
    std::fflush(stderr);
    // Nothing can be shown or saved any more, and tearing down would talk to the dead server.
    std::_Exit(1);
}

// The toolkit notices the broken connection first and warns before it exits; whatever it
// says then is replaced by our line.
void onToolkitMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (displayLost && displayLost())
        reportLostDisplay();
    toolkitMessages(type, context, text);
}

void watchToolkitMessages(bool (*lost)(), const QByteArray &line)
{
    displayLost = lost;
    lostDisplayLine = line;
    toolkitMessages = qInstallMessageHandler(onToolkitMessage);
}

#ifdef TIRVANE_HAVE_X11
xcb_connection_t *watchedConnection = nullptr;

bool xServerLost() { return xcb_connection_has_error(watchedConnection) != 0; }

int onXlibConnectionLost(Display *) { reportLostDisplay(); }

bool watchXServer()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    watchedConnection = x11->connection();
    if (shownDisplay.isEmpty())
        shownDisplay = qgetenv("DISPLAY");
    watchToolkitMessages(xServerLost,
                         "tirvane: lost display " + shownDisplay + ": the X server went away\n");
    XSetIOErrorHandler(onXlibConnectionLost);
    return true;
}
#endif

#ifdef TIRVANE_HAVE_TOOLKIT_WAYLAND_DISPLAY
wl_display *watchedCompositor = nullptr;

// A compositor that has gone leaves a broken pipe or a reset connection; any other error, a
// protocol error among them, is the toolkit's to report.
bool compositorLost()
{
    const int error = wl_display_get_error(watchedCompositor);
    return error == EPIPE || error == ECONNRESET;
}

void watchCompositor()
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    watchedCompositor = native ? static_cast<wl_display *>(
                            native->nativeResourceForIntegration(QByteArrayLiteral("wl_display")))
                               : nullptr;
    if (!watchedCompositor)
        return;
    const QByteArray name = qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        ? qgetenv("WAYLAND_DISPLAY")
        : QByteArrayLiteral("wayland-0");
    watchToolkitMessages(compositorLost,
                         "tirvane: lost display " + name + ": the Wayland compositor went away\n");
}
#endif

} // namespace

QString missingDisplay(int argc, char **argv)
{
    const QStringList installed = installedPlatforms(argc > 0 ? argv[0] : nullptr);
    shownDisplay = xDisplayName(argc, argv);
    QStringList problems;
    for (const QString &name : platformCandidates(platformRequest(argc, argv))) {
        const QString problem = platformProblem(name, installed, shownDisplay);
        if (problem.isEmpty())
            return {};
        problems.append(problem);
    }
    return problems.join(QLatin1String("; "));
}

bool coversBetterThroughXwayland(int argc, char **argv, QList<NamedMonitor> *desktopMonitors)
{
#ifdef TIRVANE_HAVE_WAYLAND
    // A platform the user asked for is used as it is.
    if (!platformRequest(argc, argv).isEmpty()
        || platformCandidates(QString()).constFirst() != QLatin1String("wayland"))
        return false;
    const QStringList installed = installedPlatforms(argc > 0 ? argv[0] : nullptr);
    if (!installed.isEmpty() && !installed.contains(QLatin1String("xcb"), Qt::CaseInsensitive))
        return false;
    if (!waylandProblem().isEmpty() || !xProblem(xDisplayName(argc, argv)).isEmpty())
        return false;
    const WaylandScreenReader compositor;
    if (waylandCover(compositor.globals()) != WaylandCover::SeeThroughMaximised)
        return false;
    const QList<int> scales = compositor.outputScales();
    if (scales.isEmpty()
        || !std::all_of(scales.begin(), scales.end(), [](int scale) { return scale == 1; }))
        return false;
    if (desktopMonitors)
        *desktopMonitors = compositor.outputPlaces();
    return true;
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    Q_UNUSED(desktopMonitors);
    return false;
#endif
}

bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void endOnLostDisplay()
{
#ifdef TIRVANE_HAVE_X11
    if (watchXServer())
        return;
#endif
#ifdef TIRVANE_HAVE_TOOLKIT_WAYLAND_DISPLAY
    if (onWayland())
        watchCompositor();
#endif
}

} // namespace tirvane
