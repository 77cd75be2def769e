// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "application.h"
#include "form1.h"
#include "pen.h"

#include <QTest>

using namespace tirvane;

// One pointer report as the window handles it: the stamp, then the repaint it causes.
class BenchStamp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void stamp_data() { sizes(); }
    void stamp();
    void stampAndPaint_data() { sizes(); }
    void stampAndPaint();

private:
    static void sizes();

    std::unique_ptr<TForm1> m_form;
};

void BenchStamp::initTestCase()
{
    prepareApplication();
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void BenchStamp::cleanupTestCase() { m_form.reset(); }

void BenchStamp::sizes()
{
    QTest::addColumn<int>("width");
    QTest::newRow("size 3") << 3;
    QTest::newRow("size 5") << 5;
    QTest::newRow("size 10") << 10;
    QTest::newRow("size 20") << 20;
}

// The stamp alone: the square into the window's picture and the request to repaint it.
void BenchStamp::stamp()
{
    QFETCH(int, width);
    LineWidth = width;
    int i = 0;
    QBENCHMARK
    {
        m_form->FormMouseMove(ssLeft, 7 * (i % 100), 7 * (i / 100 % 80));
        ++i;
    }
    m_form->repaint();
}

void BenchStamp::stampAndPaint()
{
    QFETCH(int, width);
    LineWidth = width;
    int i = 0;
    QBENCHMARK
    {
        m_form->FormMouseMove(ssLeft, 7 * (i % 100), 7 * (i / 100 % 80));
        m_form->repaint();
        ++i;
    }
}

QTEST_MAIN(BenchStamp)
#include "bench_stamp.moc"
