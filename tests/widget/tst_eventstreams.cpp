// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "form1.h"
#include "formfixture.h"
#include "pointerstream.h"
#include "referencemodel.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QStyleHints>
#include <QTest>

using namespace tirvane;

namespace {

constexpr int streamLength = 1000;
// Enough to meet every kind of report many times over in a few seconds; more on demand with
// TIRVANE_STREAM_CASES=N, one of them alone with TIRVANE_REPLAY_CASE=N.
constexpr quint64 casesInEveryRun = 100;

QString colourName(QRgb rgb) { return QColor::fromRgba(rgb).name(QColor::HexArgb); }

// Empty when the pictures agree; otherwise where and how they first disagree.
QString firstDifference(const QImage &expected, const QImage &seen)
{
    const QImage shown = seen.convertToFormat(QImage::Format_ARGB32);
    if (shown.size() != expected.size())
        return QStringLiteral("the window is %1x%2, the model %3x%4")
            .arg(shown.width())
            .arg(shown.height())
            .arg(expected.width())
            .arg(expected.height());
    int count = 0;
    QRect box;
    QPoint first {-1, -1};
    for (int y = 0; y < shown.height(); ++y) {
        const auto *want = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
        const auto *have = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            if (want[x] == have[x])
                continue;
            if (!count)
                first = {x, y};
            ++count;
            box |= QRect(x, y, 1, 1);
        }
    }
    if (!count)
        return {};
    return QStringLiteral("%1 pixels differ within (%2, %3)-(%4, %5); first at (%6, %7): "
                          "window %8, model %9")
        .arg(count)
        .arg(box.left())
        .arg(box.top())
        .arg(box.right())
        .arg(box.bottom())
        .arg(first.x())
        .arg(first.y())
        .arg(colourName(shown.pixel(first)), colourName(expected.pixel(first)));
}

} // namespace

// Long random streams of presses, releases, moves, double clicks, modifier keys, side buttons
// and pen commands, fed to the real window as the window system would; after each stream the
// window must show exactly what the stamping rule says, pixel for pixel.
class TestEventStreams : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void windowFollowsTheRule_data();
    void windowFollowsTheRule();

private:
    QString play(const PointerReport &report, int start);
    QString closeMenu();
    void keepPictures(quint64 caseNumber, const QImage &expected) const;

    std::unique_ptr<FormFixture> m_fixture;
};

void TestEventStreams::initTestCase()
{
    // Every right button that comes up opens the menu, and the offscreen platform says for each
    // opening that it cannot raise it or grab the keyboard for it: hundreds of lines of no news.
    static const QtMessageHandler testlibHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (type == QtWarningMsg
                && message.startsWith(QLatin1String("This plugin does not support")))
                return;
            testlibHandler(type, context, message);
        });
}

void TestEventStreams::init() { m_fixture = std::make_unique<FormFixture>(); }

void TestEventStreams::cleanup() { m_fixture.reset(); }

void TestEventStreams::windowFollowsTheRule_data()
{
    QTest::addColumn<quint64>("caseNumber");

    bool replay = false;
    const quint64 only = qEnvironmentVariable("TIRVANE_REPLAY_CASE").toULongLong(&replay);
    if (replay) {
        QTest::addRow("case %llu", only) << only;
        return;
    }
    bool more = false;
    const quint64 count = qEnvironmentVariable("TIRVANE_STREAM_CASES").toULongLong(&more);
    for (quint64 number = 1; number <= (more ? count : casesInEveryRun); ++number)
        QTest::addRow("case %llu", number) << number;
}

void TestEventStreams::windowFollowsTheRule()
{
    QFETCH(quint64, caseNumber);
    const bool tracing = qEnvironmentVariableIsSet("TIRVANE_REPLAY_CASE");
    const QList<PointerReport> stream
        = hostileStream(caseNumber, m_fixture->form().size(), streamLength);
    ReferenceModel model(m_fixture->picture());
    QVERIFY(QGuiApplication::styleHints()->mouseDoubleClickInterval() < reportsApart);
    // Time runs on from the last case, but wraps long before the toolkit's clock would.
    const int start = QTest::lastMouseTimestamp < (1 << 30) ? QTest::lastMouseTimestamp + 10000 : 0;
    const auto failure = [&](qsizetype index, const QString &what) {
        return QStringLiteral("case number %1, report %2 (%3): %4\n   replay with "
                              "TIRVANE_REPLAY_CASE=%1")
            .arg(caseNumber)
            .arg(index)
            .arg(describe(stream[index]), what)
            .toLocal8Bit();
    };
    for (qsizetype index = 0; index < stream.size(); ++index) {
        const QString problem = play(stream[index], start);
        const bool squares = model.take(stream[index]);
        QVERIFY2(problem.isEmpty(), failure(index, problem).constData());
        if (!tracing)
            continue;
        // A replay looks after every report, to name the first one the window gets wrong.
        qInfo("%lld: %s%s", qlonglong(index), qPrintable(describe(stream[index])),
              squares ? " -> square" : "");
        const QString difference = firstDifference(model.picture(), m_fixture->picture());
        QVERIFY2(difference.isEmpty(), failure(index, difference).constData());
    }
    QTest::lastMouseTimestamp = start + stream.last().time + 10000;
    if (tracing)
        keepPictures(caseNumber, model.picture());
    // A stream that never draws would agree with any window.
    QVERIFY2(model.squares() > 0,
             failure(stream.size() - 1, QStringLiteral("no square")).constData());
    const QString difference = firstDifference(model.picture(), m_fixture->picture());
    QVERIFY2(difference.isEmpty(),
             failure(stream.size() - 1, QStringLiteral("after the whole stream, ") + difference)
                 .constData());
}

// A replay leaves both pictures behind, to be looked at side by side.
void TestEventStreams::keepPictures(quint64 caseNumber, const QImage &expected) const
{
    const QString stem = QDir::temp().filePath(QStringLiteral("tirvane-case-%1-").arg(caseNumber));
    m_fixture->picture().save(stem + QStringLiteral("window.png"));
    expected.save(stem + QStringLiteral("model.png"));
    qInfo("pictures: %swindow.png and %smodel.png", qPrintable(stem), qPrintable(stem));
}

QString TestEventStreams::play(const PointerReport &report, int start)
{
    TForm1 &form = m_fixture->form();
    QWindow *window = form.windowHandle();
    const auto mouse = [&](QEvent::Type type) {
        qt_handleMouseEvent(window, QPointF(report.pos), window->mapToGlobal(QPointF(report.pos)),
                            report.buttons, report.button, type, report.modifiers,
                            start + report.time);
    };
    switch (report.kind) {
    case PointerReport::Kind::Move:
        mouse(QEvent::MouseMove);
        break;
    case PointerReport::Kind::Press:
        mouse(QEvent::MouseButtonPress);
        break;
    case PointerReport::Kind::Release:
        mouse(QEvent::MouseButtonRelease);
        if (report.button == Qt::RightButton)
            return closeMenu();
        break;
    case PointerReport::Kind::Key:
        if (report.key != Qt::Key_unknown)
            qt_handleKeyEvent(window, report.keyDown ? QEvent::KeyPress : QEvent::KeyRelease,
                              report.key, report.modifiers);
        break;
    case PointerReport::Kind::Command:
        if (auto *action = form.ActionList1->findChild<QAction *>(QLatin1String(report.command)))
            action->trigger();
        else
            return QStringLiteral("no action %1").arg(QLatin1String(report.command));
        break;
    }
    return {};
}

// The right button coming up opens the menu; it is closed again at once, so that the next
// report reaches the window rather than the menu. The menu is a window of its own and must
// never leave a pixel on the drawing, which the comparison with the model shows.
QString TestEventStreams::closeMenu()
{
    QMenu *menu = m_fixture->form().PopupMenu1;
    if (!menu->isVisible())
        return QStringLiteral("the right button came up but no menu opened");
    menu->hide();
    QCoreApplication::processEvents();
    return {};
}

QTEST_MAIN(TestEventStreams)
#include "tst_eventstreams.moc"
