// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

// Screenshots and scripts of a running KWin, over the session bus. Reads commands on standard
// input, one a line:
//   shot          answers "WIDTH HEIGHT\n" and WIDTH*HEIGHT 32-bit words 0x00RRGGBB (host byte
//                 order, rows without padding) of the whole workspace, without the cursor
//   script PATH   runs the KWin script PATH, which reports back by calling
//                 callDBus("org.ostrelka.TirvaneTest", "/", "org.ostrelka.TirvaneTest",
//                 "report", text); answers with that text on one line
// KWin answers screenshot calls only from a program named by the Exec= line of a desktop
// file that lists org.kde.KWin.ScreenShot2 under X-KDE-DBUS-Restricted-Interfaces.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QEventLoop>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QVariantMap>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const QString kServiceName = QStringLiteral("org.ostrelka.TirvaneTest");

bool writeAll(const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool writeLine(const QString &text)
{
    const QByteArray line = text.toUtf8() + '\n';
    return writeAll(line.constData(), static_cast<size_t>(line.size()));
}

std::vector<char> readToEnd(int fd)
{
    std::vector<char> data;
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        data.insert(data.end(), chunk, chunk + got);
    }
    return data;
}

} // namespace

class KWinShot : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.ostrelka.TirvaneTest")

public:
    explicit KWinShot(QObject *parent = nullptr)
        : QObject(parent)
    {
        connect(&m_input, &QSocketNotifier::activated, this, &KWinShot::readInput);
    }

public Q_SLOTS:
    Q_SCRIPTABLE void report(const QString &text)
    {
        m_report = text;
        m_reported.quit();
    }

private:
    void readInput()
    {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        m_pending.append(buffer, got);
        // A script's answer comes through a nested event loop, which must not read on.
        m_input.setEnabled(false);
        qsizetype end = 0;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_pending.left(end)).trimmed();
            m_pending.remove(0, end + 1);
            if (!run(line)) {
                QCoreApplication::exit(1);
                return;
            }
        }
        m_input.setEnabled(true);
    }

    bool run(const QString &line)
    {
        if (line == QLatin1String("shot"))
            return shot();
        if (line.startsWith(QLatin1String("script ")))
            return script(line.mid(7));
        std::fprintf(stderr, "kwinshot: cannot do: %s\n", qPrintable(line));
        return false;
    }

    // One picture of the whole workspace: its size and its pixels, or the name of the error
    // KWin answered with.
    bool capture(QVariantMap &results, std::vector<char> &data, QString &error)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        QVariantMap options {{QStringLiteral("include-cursor"), false},
                             {QStringLiteral("native-resolution"), true}};
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.KWin"), QStringLiteral("/org/kde/KWin/ScreenShot2"),
            QStringLiteral("org.kde.KWin.ScreenShot2"), QStringLiteral("CaptureWorkspace"));
        call << options << QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]));
        ::close(fds[1]);
        // KWin writes the picture from a thread of its own, before or after it answers; the
        // pipe is drained meanwhile, and ends once the call and its copy of the write end
        // are gone.
        data.clear();
        std::thread reader([&data, fd = fds[0]] { data = readToEnd(fd); });
        results.clear();
        {
            QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
            call = QDBusMessage();
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                results = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
            } else {
                error = reply.errorName();
                std::fprintf(stderr, "kwinshot: CaptureWorkspace failed: %s (%s)\n",
                             qPrintable(reply.errorMessage()), qPrintable(error));
            }
        }
        reader.join();
        ::close(fds[0]);
        return !results.isEmpty();
    }

    // KWin cancels a screenshot when its outputs change while it takes it, as when one is
    // turned off: the workspace is taken again, as it is then.
    bool shot()
    {
        QVariantMap results;
        std::vector<char> data;
        for (int attempt = 0; attempt < 10 && results.isEmpty(); ++attempt) {
            QString error;
            if (!capture(results, data, error)
                && error != QLatin1String("org.kde.KWin.ScreenShot2.Error.Cancelled"))
                return false;
        }
        if (results.isEmpty())
            return false;
        const auto width = results.value(QStringLiteral("width")).toUInt();
        const auto height = results.value(QStringLiteral("height")).toUInt();
        const auto stride = results.value(QStringLiteral("stride")).toUInt();
        if (width == 0 || stride < width * 4 || data.size() < size_t {stride} * height) {
            std::fprintf(stderr, "kwinshot: %zu bytes for %ux%u (stride %u)\n", data.size(), width,
                         height, stride);
            return false;
        }
        if (!writeLine(QStringLiteral("%1 %2").arg(width).arg(height)))
            return false;
        // Every pixel of the workspace is opaque: its premultiplied colour is its colour.
        std::vector<quint32> row(width);
        for (unsigned y = 0; y < height; ++y) {
            std::memcpy(row.data(), data.data() + size_t {stride} * y, size_t {width} * 4);
            for (quint32 &pixel : row)
                pixel &= 0xFFFFFFu;
            if (!writeAll(reinterpret_cast<const char *>(row.data()), size_t {width} * 4))
                return false;
        }
        return true;
    }

    bool script(const QString &path)
    {
        const QString name = QStringLiteral("tirvane-test-%1").arg(++m_scripts);
        auto scripting = [](const QString &method) {
            return QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"),
                                                  QStringLiteral("/Scripting"),
                                                  QStringLiteral("org.kde.kwin.Scripting"), method);
        };
        QDBusMessage load = scripting(QStringLiteral("loadScript"));
        load << path << name;
        const QDBusMessage loaded = QDBusConnection::sessionBus().call(load);
        if (loaded.type() != QDBusMessage::ReplyMessage || loaded.arguments().isEmpty()) {
            std::fprintf(stderr, "kwinshot: loadScript failed: %s\n",
                         qPrintable(loaded.errorMessage()));
            return false;
        }
        const int id = loaded.arguments().constFirst().toInt();
        m_report.reset();
        QDBusMessage start = QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.KWin"), QStringLiteral("/%1").arg(id),
            QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run"));
        QDBusConnection::sessionBus().call(start);
        bool answered = m_report.has_value();
        if (!answered) {
            QTimer timeout;
            timeout.setSingleShot(true);
            connect(&timeout, &QTimer::timeout, &m_reported, [this] { m_reported.exit(1); });
            timeout.start(10000);
            answered = m_reported.exec() == 0;
        }
        QDBusMessage unload = scripting(QStringLiteral("unloadScript"));
        unload << name;
        QDBusConnection::sessionBus().call(unload);
        if (!answered) {
            std::fprintf(stderr, "kwinshot: the script %s never reported\n", qPrintable(path));
            return false;
        }
        return writeLine(*m_report);
    }

    QSocketNotifier m_input {STDIN_FILENO, QSocketNotifier::Read};
    QByteArray m_pending;
    QEventLoop m_reported;
    std::optional<QString> m_report;
    int m_scripts = 0;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "kwinshot: no session bus\n");
        return 1;
    }
    KWinShot shot;
    if (!bus.registerService(kServiceName)
        || !bus.registerObject(QStringLiteral("/"), &shot,
                               QDBusConnection::ExportScriptableSlots)) {
        std::fprintf(stderr, "kwinshot: cannot offer %s on the session bus\n",
                     qPrintable(kServiceName));
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}

#include "kwinshot.moc"
