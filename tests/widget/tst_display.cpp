// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "display.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tirvane;
using namespace Qt::StringLiterals;

namespace {

// A display number that no X server on this machine uses.
QString freeDisplay()
{
    // A number counts as taken if either its lock file or its socket exists; with /tmp/.X400-lock
    // present, for example, the search goes on to 401.
    for (int number = 400;; ++number)
        if (!QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))
            && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            return QStringLiteral(":%1").arg(number);
}

} // namespace

// Checks the message that tirvane::missingDisplay gives for a set of environment variables and
// arguments, where an empty message means that a display can be used. Each row starts from the
// cleared environment that init leaves, and sets only what it names. The sockets live in a
// temporary runtime folder shared by all rows.
class TestDisplay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void missingDisplay_data();
    void missingDisplay();

private:
    QTemporaryDir m_runtime;
    QString m_liveSocket;
    // Stays -1 until a socket exists, which tells the cleanup whether there is anything to close.
    int m_listener = -1;
};

// A socket something listens on stands in for a running Wayland compositor: being able to
// connect is all the check asks.
void TestDisplay::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    m_liveSocket = m_runtime.filePath(QStringLiteral("wayland-live"));
    m_listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(m_listener >= 0);
    // Zeroed, so the path copied in below is followed by a null byte; the strict size check leaves
    // room for it.
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(m_liveSocket);
    QVERIFY(path.size() < qsizetype(sizeof address.sun_path));
    std::copy(path.begin(), path.end(), address.sun_path);
    QCOMPARE(::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // Without listen() a bound socket refuses connections. Nothing here calls accept(), because a
    // connection succeeds as soon as it waits in the queue.
    QCOMPARE(::listen(m_listener, 4), 0);
    // An ordinary file: the name exists, but connecting to it fails.
    QFile dead(m_runtime.filePath(QStringLiteral("wayland-dead")));
    QVERIFY(dead.open(QIODevice::WriteOnly));
}

void TestDisplay::cleanupTestCase()
{
    if (m_listener >= 0)
        ::close(m_listener);
}

void TestDisplay::init()
{
    // Removes both what the session running the test has set and what the previous row left
    // behind.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                             "XDG_SESSION_TYPE", "QT_QPA_PLATFORM_PLUGIN_PATH"})
        qunsetenv(name);
    // Relative Wayland names such as "wayland-live" are looked up in this folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

void TestDisplay::missingDisplay_data()
{
    // A null string in the first three columns leaves that variable unset. The last column is a
    // regular expression for the message, or empty when no problem is expected.
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    // Goes into the patterns unescaped, which works because it holds only a colon and digits.
    const QString noServer = freeDisplay();
    const QString none;
    const QStringList plain {u"tirvane"_s};
    QTest::newRow("nothing set") << none << none << none << plain
                                 << u"^no X display: DISPLAY is not set$"_s;
    QTest::newRow("X display nobody serves")
        << none << noServer << none << plain
        << u"^cannot open display "_s + noServer + u": no X server answers$"_s;
    QTest::newRow("X display that is no display name")
        << none << u"no-such-host:x"_s << none << plain
        << u"^cannot open display no-such-host:x: not a display name$"_s;
    QTest::newRow("X asked for, DISPLAY unset")
        << u"xcb"_s << none << none << plain << u"^no X display: DISPLAY is not set$"_s;
    QTest::newRow("platform plugin not installed")
        << u"nosuch"_s << noServer << none << plain
        << u"^no platform plugin \"nosuch\" is installed \\(there are: .*\\bxcb\\b.*\\)$"_s;
    QTest::newRow("offscreen needs no display")
        << u"offscreen"_s << none << none << plain << QString();
    QTest::newRow("offscreen with its options")
        << u"offscreen:configfile=/nowhere.json"_s << none << none << plain << QString();
    QTest::newRow("fallback list finds a usable platform")
        << u"nosuch;offscreen"_s << none << none << plain << QString();
    // Every entry of the list fails here, and the message must give both reasons, in the order of
    // the list and joined by a semicolon.
    QTest::newRow("fallback list with nothing usable")
        << u"nosuch;xcb"_s << none << none << plain
        << u"^no platform plugin \"nosuch\" is installed \\(.*\\); no X display: DISPLAY is not "
           u"set$"_s;
    QTest::newRow("-platform wins over the environment")
        << u"nosuch"_s << none << none << QStringList {u"tirvane"_s, u"-platform"_s, u"offscreen"_s}
        << QString();
    QTest::newRow("--platform, as the toolkit takes it too")
        << u"nosuch"_s << none << none
        << QStringList {u"tirvane"_s, u"--platform"_s, u"offscreen"_s} << QString();
    // DISPLAY names :0, so a message about the other number proves that the argument was taken.
    QTest::newRow("-display wins over DISPLAY")
        << u"xcb"_s << u":0"_s << none << QStringList {u"tirvane"_s, u"-display"_s, noServer}
        << u"^cannot open display "_s + noServer + u": no X server answers$"_s;
    QTest::newRow("--display with DISPLAY unset")
        << u"xcb"_s << none << none
        << QStringList {u"tirvane"_s, u"--display"_s, u"no-such-host:x"_s}
        << u"^cannot open display no-such-host:x: not a display name$"_s;
    QTest::newRow("live Wayland socket, no X")
        << none << none << u"wayland-live"_s << plain << QString();
    // The path is already filled in, since initTestCase runs before the rows are built.
    QTest::newRow("live Wayland socket by absolute path")
        << none << none << m_liveSocket << plain << QString();
    QTest::newRow("Wayland socket nobody listens on, no X")
        << none << none << u"wayland-dead"_s << plain
        << u"^cannot reach Wayland display wayland-dead: nothing listens on .*/wayland-dead; "
           u"no X display: DISPLAY is not set$"_s;
    // With WAYLAND_DISPLAY unset the name falls back to wayland-0. DISPLAY is set too, but the
    // pattern ends after the Wayland reason, so X must not be mentioned when only Wayland was
    // asked for.
    QTest::newRow("Wayland asked for, no compositor")
        << u"wayland"_s << noServer << none << plain
        << u"^cannot reach Wayland display wayland-0: nothing listens on .*/wayland-0$"_s;
}

void TestDisplay::missingDisplay()
{
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    if (!platform.isNull())
        qputenv("QT_QPA_PLATFORM", platform.toLocal8Bit());
    if (!display.isNull())
        qputenv("DISPLAY", display.toLocal8Bit());
    if (!wayland.isNull())
        qputenv("WAYLAND_DISPLAY", wayland.toLocal8Bit());
    // Owns the bytes that argv points into, so it must outlive the call below.
    QList<QByteArray> local;
    for (const QString &argument : arguments)
        local.append(argument.toLocal8Bit());
    QList<char *> argv;
    // Taken by reference: data() of a copy would point into memory that is gone after the loop
    // step.
    for (QByteArray &argument : local)
        argv.append(argument.data());
    // Ends the array with a null pointer as in main(); the count passed below leaves it out.
    argv.append(nullptr);

    // The namespace is needed, because the plain name would find the test method itself.
    const QString problem = tirvane::missingDisplay(int(local.size()), argv.data());

    if (expected.isEmpty())
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    else
        QVERIFY2(QRegularExpression(expected).match(problem).hasMatch(), qPrintable(problem));
}

// No application object is created, so the test runs without any display.
QTEST_APPLESS_MAIN(TestDisplay)
#include "tst_display.moc"
