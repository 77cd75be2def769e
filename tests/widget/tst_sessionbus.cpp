// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "sessionbus.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tirvane;

namespace {

const QByteArray refused = "unix:path=/dev/null";

} // namespace

// Whether the program keeps D-Bus from starting a session bus: only where the user has none.
// No X display is set, so no bus started for one can be found.
class TestSessionBus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void keepFromStartingSessionBus_data();
    void keepFromStartingSessionBus();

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
    QVERIFY(path.size() < qsizetype(sizeof address.sun_path));
    std::copy(path.begin(), path.end(), address.sun_path);
    QCOMPARE(::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // A plain file named bus is no bus.
    QFile file(m_withoutBus.filePath(QStringLiteral("bus")));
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
    tirvane::keepFromStartingSessionBus();
    QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), expected);
}

QTEST_APPLESS_MAIN(TestSessionBus)
#include "tst_sessionbus.moc"
