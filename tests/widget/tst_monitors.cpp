// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "chosenscreen.h"
#include "form1.h"
#include "formfixture.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <cstdio>

using namespace tirvane;

namespace {

// Qt's offscreen platform lists its screens in the order of their names, the first primary.
struct Monitor {
    const char *name;
    QRect geometry; // in logical pixels, as Qt reports it
    int ratio = 1;
};

// A desk of monitors, and the one that holds the window's normal rectangle (220, 205, 696 x 480).
struct Layout {
    const char *name;
    QList<Monitor> monitors;
    qsizetype holding = 0;
};

const QList<Layout> layouts = {
    // The primary monitor on the right; the rectangle lies on the one to its left.
    {"second-holds", {{"DP-1", {1024, 0, 1920, 1080}}, {"DP-2", {0, 0, 1024, 768}}}, 1},
    // The rectangle lies on the primary monitor, with one to its left and one below it.
    {"first-holds",
     {{"DP-1", {0, 0, 1280, 800}}, {"DP-2", {-1024, 0, 1024, 768}}, {"DP-3", {0, 800, 1280, 1024}}},
     0},
    // As the first layout, but the monitor that holds the window doubles its pixels.
    {"second-holds-scaled", {{"DP-1", {2560, 0, 1920, 1080}}, {"DP-2", {0, 0, 1280, 800}, 2}}, 1},
};

QByteArray screensConfig(const Layout &layout)
{
    QJsonArray screens;
    for (const Monitor &monitor : layout.monitors)
        screens.append(QJsonObject {{QLatin1String("name"), QLatin1String(monitor.name)},
                                    {QLatin1String("x"), monitor.geometry.x()},
                                    {QLatin1String("y"), monitor.geometry.y()},
                                    {QLatin1String("width"), monitor.geometry.width()},
                                    {QLatin1String("height"), monitor.geometry.height()},
                                    {QLatin1String("logicalDpi"), 96},
                                    {QLatin1String("logicalBaseDpi"), 96},
                                    {QLatin1String("dpr"), monitor.ratio}});
    return QJsonDocument(QJsonObject {{QLatin1String("screens"), screens}}).toJson();
}

} // namespace

class TestMonitors : public QObject {
    Q_OBJECT
public:
    explicit TestMonitors(const Layout &layout)
        : m_layout(layout)
    {
    }

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void coversTheMonitorOfItsNormalRectangleAndNoOther();
    void dragLeavingTheMonitorIsCutAtItsEdge_data();
    void dragLeavingTheMonitorIsCutAtItsEdge();
    void coversTheMonitorTheUserChose_data();
    void coversTheMonitorTheUserChose();
    // Last: the monitors come back in another order.
    void staysFullScreenOnAMonitorLeftWhenItsOwnGoes();

private:
    QScreen *holding() const { return QGuiApplication::screens().at(m_layout.holding); }
    QWindow *window() const { return m_fixture->form().windowHandle(); }
    void send(QEvent::Type type, Qt::MouseButtons buttons, Qt::MouseButton button, QPoint at);

    const Layout &m_layout;
    std::unique_ptr<FormFixture> m_fixture;
};

void TestMonitors::initTestCase()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), m_layout.monitors.size());
    for (qsizetype i = 0; i < screens.size(); ++i) {
        QCOMPARE(screens[i]->geometry(), m_layout.monitors[i].geometry);
        QCOMPARE(screens[i]->devicePixelRatio(), qreal(m_layout.monitors[i].ratio));
    }
    QCOMPARE(QGuiApplication::primaryScreen(), screens.first());
}

void TestMonitors::init() { m_fixture = std::make_unique<FormFixture>(); }

void TestMonitors::cleanup() { m_fixture.reset(); }

// Reports reach the window wherever the pointer is, as for a window that has captured it.
void TestMonitors::send(QEvent::Type type, Qt::MouseButtons buttons, Qt::MouseButton button,
                        QPoint at)
{
    qt_handleMouseEvent(window(), at, window()->mapToGlobal(at), buttons, button, type, {},
                        QTest::lastMouseTimestamp += 20);
    QCoreApplication::processEvents();
}

void TestMonitors::coversTheMonitorOfItsNormalRectangleAndNoOther()
{
    const TForm1 &form = m_fixture->form();
    QCOMPARE(form.screen(), holding());
    QCOMPARE(form.geometry(), holding()->geometry());
    QCOMPARE(window()->geometry(), holding()->geometry());
    QCOMPARE(form.canvas().size(), holding()->geometry().size() * holding()->devicePixelRatio());
    for (const QScreen *other : QGuiApplication::screens())
        if (other != holding())
            QVERIFY2(!window()->geometry().intersects(other->geometry()),
                     qPrintable(other->name()));
}

void TestMonitors::dragLeavingTheMonitorIsCutAtItsEdge_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("step");

    // Each drag starts 12 logical pixels inside an edge and goes on well past it.
    const QSize size = holding()->geometry().size();
    QTest::newRow("past the right edge") << QPoint(size.width() - 12, 300) << QPoint(3, 1);
    QTest::newRow("past the left edge") << QPoint(11, 300) << QPoint(-3, 1);
    QTest::newRow("past the bottom edge") << QPoint(400, size.height() - 12) << QPoint(1, 3);
    QTest::newRow("past the top edge") << QPoint(400, 11) << QPoint(1, -3);
}

void TestMonitors::dragLeavingTheMonitorIsCutAtItsEdge()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, step);
    const int ratio = int(holding()->devicePixelRatio());
    const QImage before = m_fixture->form().canvas();
    const QRect canvasArea = before.rect();

    QRegion expected;
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from);
    for (int k = 0; k <= 20; ++k) {
        const QPoint at = from + k * step;
        if (k > 0)
            send(QEvent::MouseMove, Qt::LeftButton, Qt::NoButton, at);
        expected += QRect(at * ratio, QSize(5, 5) * ratio) & canvasArea;
    }
    send(QEvent::MouseButtonRelease, {}, Qt::LeftButton, from + 20 * step);
    QTest::lastMouseTimestamp += 10000;

    const QImage after = m_fixture->form().canvas();
    QCOMPARE(after.size(), before.size());
    const PictureDiff diff = diffPictures(before, after);
    QCOMPARE(diff.bounds, expected.boundingRect());
    int area = 0;
    for (const QRect &r : expected)
        area += r.width() * r.height();
    QCOMPARE(diff.count, area);
    QCOMPARE(diff.colors, QSet<QRgb> {qRgb(255, 0, 0)});
}

void TestMonitors::coversTheMonitorTheUserChose_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("geometry");
    QTest::addColumn<qsizetype>("index");

    for (qsizetype i = 0; i < m_layout.monitors.size(); ++i) {
        const Monitor &monitor = m_layout.monitors[i];
        QTest::addRow("by the name %s", monitor.name)
            << QString::fromLatin1(monitor.name) << QString() << i;
        // A window geometry with plus offsets reaches the monitors right of and below the
        // desktop's origin.
        const QPoint centre = monitor.geometry.center();
        if (centre.x() >= 0 && centre.y() >= 0)
            QTest::addRow("by a window geometry on %s", monitor.name)
                << QString() << QStringLiteral("10x10+%1+%2").arg(centre.x()).arg(centre.y()) << i;
    }
}

void TestMonitors::coversTheMonitorTheUserChose()
{
    QFETCH(QString, name);
    QFETCH(QString, geometry);
    QFETCH(qsizetype, index);
    m_fixture.reset();

    QScreen *chosen = chosenScreen(name, geometry);
    QCOMPARE(chosen, QGuiApplication::screens().at(index));
    TForm1 form(chosen);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.screen(), chosen);
    QCOMPARE(form.windowHandle()->geometry(), chosen->geometry());
    QCOMPARE(form.canvas().size(), chosen->geometry().size() * chosen->devicePixelRatio());
}

// The monitor the window covers goes, unplugged or turned off in the display settings: the
// window covers a monitor that remains, and stays full screen there. Qt forgets that a window is
// full screen when its rectangle is set; a window that then takes itself for one kept from
// covering the screen would say so on the first press, wrongly.
void TestMonitors::staysFullScreenOnAMonitorLeftWhenItsOwnGoes()
{
    // The offscreen platform's own calls for its screens, the same configuration the
    // platform read at start.
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    using Configure = void (*)(const QJsonObject &, QPlatformNativeInterface *);
    using Configuration = QJsonObject (*)(QPlatformNativeInterface *);
    const auto configure = reinterpret_cast<Configure>(
        native->nativeResourceForIntegration(QByteArrayLiteral("setConfiguration")));
    const auto configuration = reinterpret_cast<Configuration>(
        native->nativeResourceForIntegration(QByteArrayLiteral("configuration")));
    QVERIFY(configure && configuration);
    const TForm1 &form = m_fixture->form();
    QVERIFY(form.windowState() & Qt::WindowFullScreen);

    const QJsonObject before = configuration(native);
    const QString gone = holding()->name();
    QJsonArray left;
    for (const QJsonValue screen : before[QLatin1String("screens")].toArray())
        if (screen[QLatin1String("name")].toString() != gone)
            left.append(screen);
    QJsonObject after = before;
    after[QLatin1String("screens")] = left;
    configure(after, native);
    const auto restore = qScopeGuard([&] { configure(before, native); });

    QTRY_VERIFY(form.screen() && form.screen()->name() != gone);
    const QScreen *remaining = form.screen();
    QTRY_COMPARE(window()->geometry(), remaining->geometry());
    QCOMPARE(form.geometry(), remaining->geometry());
    QVERIFY2(form.windowState() & Qt::WindowFullScreen, "the window left full screen");
    QCOMPARE(form.canvas().size(), remaining->geometry().size() * remaining->devicePixelRatio());
}

int main(int argc, char *argv[])
{
    // The layout comes first on the command line; Qt Test takes the rest.
    const Layout *layout = nullptr;
    for (const Layout &candidate : layouts)
        if (argc > 1 && qstrcmp(argv[1], candidate.name) == 0)
            layout = &candidate;
    if (!layout) {
        std::fputs("usage: tst_monitors LAYOUT [Qt Test options]; layouts:", stderr);
        for (const Layout &candidate : layouts)
            std::fprintf(stderr, " %s", candidate.name);
        std::fputs("\n", stderr);
        return 2;
    }
    QTemporaryDir folder;
    QFile config(folder.filePath(QStringLiteral("screens.json")));
    if (!config.open(QIODevice::WriteOnly) || config.write(screensConfig(*layout)) < 0)
        qFatal("cannot write the screens file");
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());

    argv[1] = argv[0];
    int qtArgc = argc - 1;
    QApplication app(qtArgc, argv + 1);
    TestMonitors test(*layout);
    return QTest::qExec(&test, qtArgc, argv + 1);
}

#include "tst_monitors.moc"
