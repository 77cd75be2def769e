// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

// Installs the build into a scratch root, as a distribution package would, and checks that
// the desktop finds the program there: each file in its standard place, and every name that
// one file gives for another pointing at a file that was installed.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Runs the real install step once into a temporary folder, then examines the result.
// initTestCase() fills the folder and keeps the text of the desktop entry and the metainfo; the
// table functions build paths from fixed names, from the folders found there, or from values read
// out of those two texts. The tests themselves then just look at the paths they are handed.
// Without a successful install they do not run.
const QString kAppId = QStringLiteral(TIRVANE_APP_ID);

} // namespace

class TestInstall : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fileIsInPlace_data();
    void fileIsInPlace();
    void themeIconHasItsFoldersSize_data();
    void themeIconHasItsFoldersSize();
    void nameResolves_data();
    void nameResolves();

private:
    QString installed(const QString &path) const
    {
        // Paths are given relative to the prefix, without a leading slash: "bin/tirvane" becomes
        // usr/bin/tirvane under the scratch root.
        return m_root.filePath(QStringLiteral("usr/") + path);
    }
    QString desktopKey(const QString &key) const;
    QString metainfoElement(const QString &element) const;

    // Removes the folder and the files installed in it when the test object is destroyed.
    QTemporaryDir m_root;
    QByteArray m_desktopEntry;
    QByteArray m_metainfo;
};

void TestInstall::initTestCase()
{
    QVERIFY(m_root.isValid());
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // CMake puts DESTDIR in front of the prefix, so the files land in usr under the scratch root.
    // Without it the install would write to the machine's own /usr.
    environment.insert(QStringLiteral("DESTDIR"), m_root.path());
    process.setProcessEnvironment(environment);
    // Puts errors into the same stream as normal output, so the failure message below can show
    // both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(TIRVANE_CMAKE),
                  {QStringLiteral("--install"), QStringLiteral(TIRVANE_BUILD_DIR),
                   QStringLiteral("--prefix"), QStringLiteral("/usr")});
    // Allows two minutes in place of Qt's default of 30 seconds. It is also false when the command
    // could not be started.
    QVERIFY(process.waitForFinished(120000));
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             process.readAll().constData());

    QFile desktop(installed(QStringLiteral("share/applications/%1.desktop").arg(kAppId)));
    QFile metainfo(installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId)));
    QVERIFY(desktop.open(QIODevice::ReadOnly));
    QVERIFY(metainfo.open(QIODevice::ReadOnly));
    m_desktopEntry = desktop.readAll();
    m_metainfo = metainfo.readAll();
}

QString TestInstall::desktopKey(const QString &key) const
{
    // The equals sign is part of the match, so "Icon" does not find a longer key that begins the
    // same way, nor a translated one such as "Icon[de]". The first matching line counts, whatever
    // group it is in; a missing key gives an empty string.
    const QString prefix = key + QLatin1Char('=');
    for (const QString &line : QString::fromUtf8(m_desktopEntry).split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return {};
}

QString TestInstall::metainfoElement(const QString &element) const
{
    // Returns the text of the first element with this name, at any depth. Malformed XML also makes
    // atEnd() true, so the loop ends and the result is empty.
    QXmlStreamReader xml(m_metainfo);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == element)
            return xml.readElementText();
    }
    return {};
}

void TestInstall::fileIsInPlace_data()
{
    QTest::addColumn<QString>("path");
    QTest::addRow("program among the binaries") << QStringLiteral("bin/tirvane");
    QTest::addRow("desktop entry among the applications")
        << QStringLiteral("share/applications/%1.desktop").arg(kAppId);
    QTest::addRow("AppStream metadata among the metainfo")
        << QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId);
    QTest::addRow("32x32 icon in the hicolor theme")
        << QStringLiteral("share/icons/hicolor/32x32/apps/%1.png").arg(kAppId);
    QTest::addRow("manual page in section 1, compressed")
        << QStringLiteral("share/man/man1/tirvane.1.gz");
    QTest::addRow("copyright among the documents") << QStringLiteral("share/doc/tirvane/copyright");
    QTest::addRow("changelog among the documents, compressed")
        << QStringLiteral("share/doc/tirvane/changelog.gz");
}

void TestInstall::fileIsInPlace()
{
    QFETCH(QString, path);
    QVERIFY2(QFileInfo(installed(path)).isFile(), qPrintable(path + QStringLiteral(" is missing")));
}

void TestInstall::themeIconHasItsFoldersSize_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    // The rows come from the folders actually installed, so a new icon size is tested without a
    // change here.
    const QDir theme(installed(QStringLiteral("share/icons/hicolor")));
    for (const QString &folder : theme.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // "48x48" gives 48. A folder not named after a size gives 0, which no readable image can
        // match.
        const int size = folder.section(QLatin1Char('x'), 0, 0).toInt();
        QTest::addRow("%s", qPrintable(folder))
            << theme.filePath(QStringLiteral("%1/apps/%2.png").arg(folder, kAppId)) << size;
    }
}

void TestInstall::themeIconHasItsFoldersSize()
{
    QFETCH(QString, path);
    QFETCH(int, size);
    const QImage icon(path);
    QVERIFY2(!icon.isNull(), qPrintable(path + QStringLiteral(" cannot be read")));
    QCOMPARE(icon.size(), QSize(size, size));
}

void TestInstall::nameResolves_data()
{
    QTest::addColumn<QString>("path");
    QTest::addRow("desktop entry's Icon names a theme icon")
        << QStringLiteral("share/icons/hicolor/32x32/apps/%1.png")
               .arg(desktopKey(QStringLiteral("Icon")));
    // Keeps the part of Exec before the first space, dropping arguments: "tirvane %F" would give
    // "tirvane".
    QTest::addRow("desktop entry's Exec names the program") << QStringLiteral("bin/")
            + desktopKey(QStringLiteral("Exec")).section(QLatin1Char(' '), 0, 0);
    QTest::addRow("metainfo's launchable names the desktop entry")
        << QStringLiteral("share/applications/") + metainfoElement(QStringLiteral("launchable"));
    QTest::addRow("metainfo's binary names the program")
        << QStringLiteral("bin/") + metainfoElement(QStringLiteral("binary"));
}

void TestInstall::nameResolves()
{
    QFETCH(QString, path);
    // Asks for a file, not mere existence: a missing Exec or binary leaves the path at "bin/", a
    // folder that exists.
    QVERIFY2(QFileInfo(installed(path)).isFile(), qPrintable(path + QStringLiteral(" is missing")));
}

// Needs no display: the tests use no windows, and QImage works without a GUI application.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
