// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "application.h"

#include "backdrop.h"
#include "chosenscreen.h"
#include "commandlinereply.h"
#include "display.h"
#include "form1.h"
#include "fullscreenbeneath.h"
#include "fullscreenreturn.h"
#include "sessionbus.h"
#include "toolkittranslation.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QPixmap>
#include <QPixmapCache>
#include <QScreen>
#include <QSettings>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace tirvane {

namespace {

QtMessageHandler handlerBeforeStartUp = nullptr;

void dropRuntimeFolderComplaints(QtMsgType type, const QMessageLogContext &context,
                                 const QString &message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: ")))
        return;
    if (handlerBeforeStartUp)
        handlerBeforeStartUp(type, context, message);
}

// Settings that only the application object's start-up sees: each variable is put back as it
// was straight after, before anything else runs, so nothing the program starts later
// inherits them.
class StartUpEnvironment {
public:
    StartUpEnvironment()
    {
        // The start-up looks for a sandbox marker in the user's runtime folder. With
        // XDG_RUNTIME_DIR unset, Qt makes one up as runtime-<user> in the temporary folder,
        // creates it and warns about it. With no runtime folder there is no marker to find,
        // and Qt reaches that answer without creating anything when the temporary folder it
        // would use cannot hold one: /dev/null is no folder.
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            set("TMPDIR", "/dev/null");
            handlerBeforeStartUp = qInstallMessageHandler(dropRuntimeFolderComplaints);
            m_quietRuntimeFolder = true;
        }
        // Where the window paints through Qt (an X server whose pixels it cannot put as they
        // are) and for the menu and the chooser: Qt's X11 windows hand their paintings to the
        // server through shared memory, which must wait for the server to finish reading the
        // last one before painting over it again. A stroke repaints a few small squares at a
        // time, each overlapping the last: sent through the socket instead they cost about a
        // third less per pointer report, and the server no more. Qt reads the choice once, as the
        // application object starts; a user's own setting is left alone.
        if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
            set("QT_XCB_NO_MITSHM", "1");
    }
    ~StartUpEnvironment() { restore(); }

    // The toolkit starts on X11 through Xwayland, where the window covers its monitor better
    // there (see coversBetterThroughXwayland); what the program starts later gets the user's
    // own setting back.
    void useXwayland() { set("QT_QPA_PLATFORM", "xcb"); }
    StartUpEnvironment(const StartUpEnvironment &) = delete;
    StartUpEnvironment &operator=(const StartUpEnvironment &) = delete;

    void restore()
    {
        for (const Saved &variable : m_saved) {
            if (variable.wasSet)
                qputenv(variable.name, variable.value);
            else
                qunsetenv(variable.name);
        }
        m_saved.clear();
        if (std::exchange(m_quietRuntimeFolder, false))
            qInstallMessageHandler(handlerBeforeStartUp);
    }

private:
    struct Saved {
        const char *name;
        bool wasSet;
        QByteArray value;
    };

    void set(const char *name, const char *value)
    {
        m_saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv(name, value);
    }

    std::vector<Saved> m_saved;
    bool m_quietRuntimeFolder = false;
};

// One environment variable, set for as long as this lives and then put back as it was.
class ScopedVariable {
public:
    ScopedVariable(const char *name, const char *value)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_value(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedVariable()
    {
        if (m_wasSet)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_value;
};

// Qt 6.4 on Wayland asks, as its first window shows, whether it could draw frames around
// windows itself, and to answer loads its EGL client-buffer integration and with it the whole
// GL driver: over 40 MB resident, and their loading at every start, though nothing here draws
// with GL. Where the compositor draws the frames, Qt's own are never drawn, so they are turned
// off for that one question, which Qt asks once for the whole run. A user's setting stands.
void showFirstWindow(QWidget &window)
{
    std::optional<ScopedVariable> noToolkitFrames;
    if (compositorDecoratesWindows()
        && !qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
        noToolkitFrames.emplace("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
    // Found before the window shows and takes the keyboard from it.
    std::optional<FullScreenBeneath> beneath;
    if (const QScreen *monitor = window.screen())
        beneath.emplace(*monitor);
    if (beneath)
        beneath->show(window);
    else
        window.show();
}

// Qt's Wayland platform can hang for good as it closes its connection: its reading thread may
// stop after the main thread has prepared a read for it and before it reads, and the thread
// that reads frame callbacks then waits for that read forever. By now the window has gone
// and nothing is kept, so the process ends here; the compositor releases what the
// connection held.
[[noreturn]] void endWithoutToolkitTeardown(int status)
{
#if defined(__SANITIZE_ADDRESS__)
    // What the toolkit still holds is reachable from here; what the program dropped is not.
    __lsan_do_leak_check();
#endif
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace

QImage programIcon()
{
#include "tirvane.xpm"
    return QImage(tirvane_xpm);
}

void keepNoSettings()
{
    // Qt's colour dialog loads its custom colours from a file it shares with every Qt program
    // of the user, and saves them back there. Rooting the toolkit's settings below our own
    // executable, a file that can never be a folder, keeps them from being read or written.
    const QString nowhere = QCoreApplication::applicationFilePath();
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, nowhere);
        QSettings::setPath(format, QSettings::SystemScope, nowhere);
    }
}

void prepareApplication()
{
    // Every pointer report must reach the window: Qt would otherwise merge the moves that
    // queue up while it paints. The application object turns this on as it starts, so it is
    // turned off here, after it.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    QApplication::setApplicationName(QStringLiteral("tirvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tirvane"));
    QApplication::setApplicationVersion(QStringLiteral(TIRVANE_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Ostrelka"));
    QApplication::setDesktopFileName(QStringLiteral(TIRVANE_APP_ID));
    // The toolkit's pixmap cache, which the window icon and the style's painting of the menu
    // fill, trims itself on a timer: 30 s after its first entry, then every 10 s until it is
    // empty, so a program that sits idle after using its menu still wakes up for it. The menu
    // and its pieces are small and drawn only while the user looks at them: drawn afresh each
    // time, nothing enters the cache and its timer never starts.
    QPixmapCache::setCacheLimit(0);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(programIcon())));
    keepNoSettings();
}

int runApplication(int argc, char **argv)
{
    // Asking for help or the version, or mistyping, must work without a display too.
    const CommandLine commandLine = commandLineOf(argc, argv);
    if (const std::optional<int> answered = replyToCommandLine(commandLine))
        return *answered;
    std::vector<char *> toolkitWords = toolkitArguments(argc, argv, commandLine);
    int toolkitCount = int(toolkitWords.size()) - 1;
    if (const QString missing = missingDisplay(toolkitCount, toolkitWords.data());
        !missing.isEmpty()) {
        std::fprintf(stderr, "tirvane: %s\n", qPrintable(missing));
        return 1;
    }
    keepFromStartingSessionBus();
    StartUpEnvironment startUp;
    // Xwayland names its monitors itself, not as the desktop does: through it a monitor asked
    // for by name is the one where the desktop's monitor of that name lies.
    QList<NamedMonitor> desktopNames;
    if (coversBetterThroughXwayland(toolkitCount, toolkitWords.data(), &desktopNames))
        startUp.useXwayland();
    QApplication app(toolkitCount, toolkitWords.data());
    startUp.restore();
    prepareApplication();
    loadToolkitTranslation(QLocale::system());
    endOnLostDisplay();
    // The monitor is known only once the toolkit has asked the window system, and a wrong
    // name must end the program before any window shows.
    QString problem;
    QScreen *monitor
        = chosenScreen(commandLine.monitor, commandLine.windowGeometry, desktopNames, &problem);
    if (!monitor && !commandLine.monitor.isEmpty()) {
        std::fprintf(stderr, "tirvane: %s\n", qPrintable(problem));
        if (onWayland())
            endWithoutToolkitTeardown(usageError);
        return usageError;
    }
    // A maximised Wayland window goes where the compositor puts it, whatever monitor the
    // program names: rather than cover another monitor than the one asked for, it says why.
    if (!commandLine.monitor.isEmpty() && onWayland() && coveringState() == Qt::WindowMaximized
        && QGuiApplication::screens().size() > 1) {
        std::fputs("tirvane: on GNOME on Wayland the desktop picks the monitor a window shows "
                   "on; --monitor needs Xwayland there, with every monitor at scale 1\n",
                   stderr);
        endWithoutToolkitTeardown(1);
    }
    int status = 0;
    {
        // Before the window shows and takes full screen from a presentation beneath it.
        FullScreenReturn fullScreenReturn;
        {
            TForm1 form(monitor);
            Form1 = &form;
            showFirstWindow(form);
            status = QApplication::exec();
            Form1 = nullptr;
        }
        fullScreenReturn.giveBack();
    }
    if (onWayland())
        endWithoutToolkitTeardown(status);
    return status;
}

} // namespace tirvane
