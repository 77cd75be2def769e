#include "application.h"

#include "form1.h"

#include <QApplication>
#include <QIcon>
#include <QSettings>

namespace tirvane {

void keepNoSettings()
{
    // Qt's colour dialog loads its custom colours from the user's configuration folder and
    // saves them back. A format that stores nothing, rooted below our own executable, a file
    // that can never be a folder, keeps every store of the toolkit off the disk.
    const QSettings::Format nothing = QSettings::registerFormat(
        QStringLiteral("tirvane-none"), [](QIODevice &, QSettings::SettingsMap &) { return true; },
        [](QIODevice &, const QSettings::SettingsMap &) { return true; });
    const QString nowhere = QCoreApplication::applicationFilePath();
    QSettings::setPath(nothing, QSettings::UserScope, nowhere);
    QSettings::setPath(nothing, QSettings::SystemScope, nowhere);
    QSettings::setDefaultFormat(nothing);
}

void prepareApplication()
{
    QApplication::setApplicationName(QStringLiteral("tirvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tirvane"));
    QApplication::setApplicationVersion(QStringLiteral(TIRVANE_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Ostrelka"));
    QApplication::setDesktopFileName(QStringLiteral(TIRVANE_APP_ID));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tirvane.xpm")));
    keepNoSettings();
}

int runApplication(int &argc, char **argv)
{
    // Every pointer report must reach the window: Qt would otherwise merge the moves that
    // queue up while it paints.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    QApplication app(argc, argv);
    prepareApplication();
    TForm1 form;
    Form1 = &form;
    form.show();
    const int status = QApplication::exec();
    Form1 = nullptr;
    return status;
}

} // namespace tirvane
