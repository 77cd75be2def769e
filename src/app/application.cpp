#include "application.h"

#include "display.h"
#include "form1.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSettings>

#include <cstdio>

namespace tirvane {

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
    QApplication app(argc, argv);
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
