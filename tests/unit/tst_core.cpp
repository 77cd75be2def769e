/*
 * Holds a single empty test, which passes whenever it runs.
 */
#include <QTest>
class TestCore : public QObject { Q_OBJECT private Q_SLOTS: void nothing() {} };
QTEST_APPLESS_MAIN(TestCore)
#include "tst_core.moc"
