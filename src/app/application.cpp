#include "application.h"

#include "display.h"
#include "form1.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSettings>

#include <cstdio>
#include <optional>

namespace tirvane {

namespace {

constexpr char runtimeVariable[] = "XDG_RUNTIME_DIR";
constexpr char tempVariable[] = "TMPDIR";
// A temporary folder in which nothing can be created: /dev/null is no folder.
constexpr char nowhereToCreate[] = "/dev/null";

QtMessageHandler handlerBeforeStartUp = nullptr;

void dropRuntimeFolderComplaints(QtMsgType type, const QMessageLogContext &context,
                                 const QString &message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: ")))
        return;
    if (handlerBeforeStartUp)
        handlerBeforeStartUp(type, context, message);
}

// The application object's start-up looks for a sandbox marker in the user's runtime folder.
// With XDG_RUNTIME_DIR unset, Qt makes one up as runtime-<user> in the temporary folder,
// creates it and warns about it. With no runtime folder there is no marker to find, and Qt
// reaches that answer without creating anything when the temporary folder it would use
// cannot hold one. Only the start-up sees the stand-in: it is taken back before anything
// else runs, so nothing the program starts later inherits it.
struct TempFolder {
    bool covered = false;
    bool wasSet = false;
    QByteArray value;
};

TempFolder coverMissingRuntimeFolder()
{
    TempFolder saved {.wasSet = qEnvironmentVariableIsSet(tempVariable),
                      .value = qgetenv(tempVariable)};
    if (!qEnvironmentVariableIsEmpty(runtimeVariable))
        return saved;
    saved.covered = true;
    qputenv(tempVariable, nowhereToCreate);
    handlerBeforeStartUp = qInstallMessageHandler(dropRuntimeFolderComplaints);
    return saved;
}

void uncoverRuntimeFolder(const TempFolder &saved)
{
    if (!saved.covered)
        return;
    qInstallMessageHandler(handlerBeforeStartUp);
    if (saved.wasSet)
        qputenv(tempVariable, saved.value);
    else
        qunsetenv(tempVariable);
}

// Qt's X11 windows hand their paintings to the server through shared memory, which must
// wait for the server to finish reading the last one before painting over it again. A stroke
// repaints a few small squares at a time, each overlapping the last: sent through the socket
// instead they cost about a third less per pointer report, and the server no more. Qt reads
// the choice once, as the application object starts; a user's own setting is left alone.
class SmallPaintsThroughSocket {
public:
    SmallPaintsThroughSocket()
    {
        if (m_ours)
            qputenv(variable, "1");
    }
    ~SmallPaintsThroughSocket()
    {
        if (m_ours)
            qunsetenv(variable);
    }
    SmallPaintsThroughSocket(const SmallPaintsThroughSocket &) = delete;
    SmallPaintsThroughSocket &operator=(const SmallPaintsThroughSocket &) = delete;

private:
    static constexpr char variable[] = "QT_XCB_NO_MITSHM";
    const bool m_ours = !qEnvironmentVariableIsSet(variable);
};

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
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(programIcon())));
    keepNoSettings();
}

int runApplication(int &argc, char **argv)
{
    if (const QString missing = missingDisplay(argc, argv); !missing.isEmpty()) {
        std::fprintf(stderr, "tirvane: %s\n", qPrintable(missing));
        return 1;
    }
    const TempFolder saved = coverMissingRuntimeFolder();
    std::optional<SmallPaintsThroughSocket> socketPaints(std::in_place);
    QApplication app(argc, argv);
    socketPaints.reset();
    uncoverRuntimeFolder(saved);
    prepareApplication();
    endOnLostDisplay();
    TForm1 form;
    Form1 = &form;
    form.show();
    const int status = QApplication::exec();
    Form1 = nullptr;
    return status;
}

} // namespace tirvane
