// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "sessionbus.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <cstdlib>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#ifdef TIRVANE_TEST_XCB
#include <xcb/xcb.h>
#endif

using namespace tirvane;

namespace {

// Sets up the environment, calls keepFromStartingSessionBus and reads DBUS_SESSION_BUS_ADDRESS
// back. A bus may be known from that variable, from a socket in the runtime folder or from a
// selection owned on the X display; if one is found the variable stays as it was, otherwise it
// becomes the address below. No bus can answer at /dev/null, and an address that is set keeps
// D-Bus from launching a bus by itself. initTestCase makes the two runtime folders that both tests
// share.
const QByteArray refused = "unix:path=/dev/null";

#ifdef TIRVANE_TEST_XCB
// The name dbus-launch gives the selection it owns on an X display for the bus it started.
QByteArray busSelectionName()
{
    // Taken from the user database, not from the environment; null when the user has no entry
    // there.
    const passwd *user = ::getpwuid(::getuid());
    // The first file that yields an id wins. User u with machine id 0a1b gives
    // _DBUS_SESSION_BUS_SELECTION_u_0a1b.
    for (const char *path : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (user && file.open(QIODevice::ReadOnly)) {
            const QByteArray machine = file.readLine().trimmed();
            if (!machine.isEmpty())
                return "_DBUS_SESSION_BUS_SELECTION_" + QByteArray(user->pw_name) + '_' + machine;
        }
    }
    // Empty means that no name could be formed, and the display test then skips.
    return {};
}
#endif

} // namespace

// Whether the program keeps D-Bus from starting a session bus: only where the user has none.
// A bus started for an X display is looked for on an X server of the test's own; elsewhere no
// display is set.
class TestSessionBus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void keepFromStartingSessionBus_data();
    void keepFromStartingSessionBus();
    void busNamedOnTheDisplay_data();
    void busNamedOnTheDisplay();

private:
    QTemporaryDir m_withBus;
    QTemporaryDir m_withoutBus;
    int m_listener = -1;
};

void TestSessionBus::initTestCase()
{
    QVERIFY(m_withBus.isValid() && m_withoutBus.isValid());
    m_listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(m_listener >= 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(m_withBus.filePath(QStringLiteral("bus")));
    // Strictly less, to leave room for the closing zero that the cleared structure supplies: with
    // Linux's 108 bytes, a path may have at most 107.
    QVERIFY(path.size() < qsizetype(sizeof address.sun_path));
    std::copy(path.begin(), path.end(), address.sun_path);
    // bind alone creates the socket file. Nothing ever listens on it, so the row with a bus offers
    // a socket that exists, not one that answers.
    QCOMPARE(::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // A plain file named bus is no bus.
    QFile file(m_withoutBus.filePath(QStringLiteral("bus")));
    // Opening for writing creates the file, which stays, empty, after the object closes it.
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void TestSessionBus::cleanupTestCase()
{
    if (m_listener >= 0)
        ::close(m_listener);
}

void TestSessionBus::keepFromStartingSessionBus_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<int>("runtime"); // 0 unset, 1 with a bus socket, 2 with a file named bus
    QTest::addColumn<QByteArray>("expected");

    // The runtime folder has no bus here, so the given address must be kept on its own account.
    QTest::newRow("address given") << QByteArray("unix:path=/run/user/1000/bus") << 2
                                   << QByteArray("unix:path=/run/user/1000/bus");
    QTest::newRow("bus in the runtime folder") << QByteArray() << 1 << QByteArray();
    QTest::newRow("no bus in the runtime folder") << QByteArray() << 2 << refused;
    QTest::newRow("no runtime folder") << QByteArray() << 0 << refused;
}

void TestSessionBus::keepFromStartingSessionBus()
{
    QFETCH(QByteArray, address);
    QFETCH(int, runtime);
    QFETCH(QByteArray, expected);
    // Keeps a bus named on the tester's own display from changing the result.
    qunsetenv("DISPLAY");
    if (address.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    if (runtime == 0)
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR",
                QFile::encodeName((runtime == 1 ? m_withBus : m_withoutBus).path()));
    // The qualifier is needed: this test has the same name, and a plain call would find the member
    // and recurse.
    tirvane::keepFromStartingSessionBus();
    QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), expected);
}

void TestSessionBus::busNamedOnTheDisplay_data()
{
    QTest::addColumn<int>("named"); // 0 never named, 1 the name made and not owned, 2 owned
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("no bus ever named on the display") << 0 << refused;
    QTest::newRow("the bus's name made, no owner") << 1 << refused;
    QTest::newRow("a bus named on the display") << 2 << QByteArray();
}

void TestSessionBus::busNamedOnTheDisplay()
{
#ifdef TIRVANE_TEST_XCB
    QFETCH(int, named);
    QFETCH(QByteArray, expected);
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QByteArray name = busSelectionName();
    if (xvfb.isEmpty() || name.isEmpty())
        QSKIP("needs Xvfb, a machine id and a user name");
    // A server of its own, which picks a free display and names it on standard output.
    QProcess server;
    server.start(xvfb,
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                  QStringLiteral("64x64x24")});
    // Guards run in reverse order on every way out, failed checks included, so the connection made
    // below closes before its server stops.
    const auto stopServer = qScopeGuard([&server] {
        server.terminate();
        server.waitForFinished();
    });
    // Waits for a whole line, since the first digit of 12 alone would name another display. The
    // loop also ends when ten seconds pass with no output or the server exits.
    while (!server.canReadLine() && server.waitForReadyRead(10000)) { }
    QVERIFY2(server.canReadLine(), "Xvfb named no display");
    const QByteArray display = ':' + server.readLine().trimmed();

    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    // xcb_connect never returns null; even a failed connection has to be released this way.
    const auto disconnect = qScopeGuard([connection] { xcb_disconnect(connection); });
    QVERIFY(!xcb_connection_has_error(connection));
    // With 0 the name is never made on this new server, so it has no atom at all.
    if (named > 0) {
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, std::uint16_t(name.size()), name.constData()), nullptr);
        QVERIFY(atom);
        const xcb_atom_t selection = atom->atom;
        std::free(atom);
        if (named == 2) {
            const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
            // The window is never shown and exists only to own the selection. Ownership ends with
            // the connection, which therefore stays open until the program has asked.
            const xcb_window_t owner = xcb_generate_id(connection);
            xcb_create_window(connection, 0, owner, screen->root, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
            xcb_set_selection_owner(connection, owner, selection, XCB_CURRENT_TIME);
        }
        // A round trip: the server has done all of the above before the program asks.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

    qputenv("DISPLAY", display);
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // No address and no bus socket: only the display can decide the outcome.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_withoutBus.path()));
    tirvane::keepFromStartingSessionBus();
    // Cleared before the comparison, which returns early when it fails.
    qunsetenv("DISPLAY");
    QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), expected);
#else
    QSKIP("the program is built without X11");
#endif
}

// No application object is made; QProcess gets by here with its blocking wait calls.
QTEST_APPLESS_MAIN(TestSessionBus)
#include "tst_sessionbus.moc"
