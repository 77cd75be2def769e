// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "accesskeys.h"

#include <QTest>

using namespace tirvane;

// Checks withAccessKeys, which gives the captions of one menu level their & keys, and accessKeyOf,
// which reads the key back from a caption. The rows of the tables are fed to level() and keyOf()
// one at a time. Together they fix the rules: separators and captions that have a key stay
// unchanged, a Latin caption prefers a character of its own, and other captions get a letter in
// brackets from the end of the alphabet, in menu order.
class TestAccessKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void level_data();
    void level();
    void keyOf_data();
    void keyOf();
};

static QStringList captions(std::initializer_list<const char16_t *> texts)
{
    QStringList list;
    for (const char16_t *text : texts)
        list.append(QString::fromUtf16(text));
    return list;
}

void TestAccessKeys::level_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");

    // Two captions need a key, so they share Y and Z, with the later one getting Z.
    QTest::newRow("top level: colour Y, size Z, exit keeps X")
        << captions({u"色の選択", u"-", u"線の太さ", u"-", u"終  了 (&X)"})
        << captions({u"色の選択(&Y)", u"-", u"線の太さ(&Z)", u"-", u"終  了 (&X)"});
    QTest::newRow("colour submenu: T to Z, last item last, C kept")
        << captions(
               {u"赤", u"紫", u"黄", u"黄緑", u"水色", u"白", u"黒", u"-", u"他の色の選択 (&C)"})
        << captions({u"赤(&T)", u"紫(&U)", u"黄(&V)", u"黄緑(&W)", u"水色(&X)", u"白(&Y)",
                     u"黒(&Z)", u"-", u"他の色の選択 (&C)"});
    QTest::newRow("size submenu: every item has its key, unchanged")
        << captions({u"極太 (&B)", u"太い (&W)", u"普通 (&M)", u"細い (&N)"})
        << captions({u"極太 (&B)", u"太い (&W)", u"普通 (&M)", u"細い (&N)"});
    // &z takes Z although it is lower case, and Y is taken too, so the free letter nearest the end
    // is X.
    QTest::newRow("taken keys are skipped, whatever their case")
        << captions({u"一", u"二 (&z)", u"三 (&Y)"})
        << captions({u"一(&X)", u"二 (&z)", u"三 (&Y)"});
    QTest::newRow("a literal && is no key")
        << captions({u"白&&黒", u"赤"}) << captions({u"白&&黒(&Y)", u"赤(&Z)"});
    QTest::newRow("Latin caption takes its own first free letter in place")
        << captions({u"Open", u"Print", u"赤"}) << captions({u"&Open", u"&Print", u"赤(&Z)"});
    // The second caption holds O and the third holds K, which leaves Ok no letter of its own.
    QTest::newRow("Latin caption whose letters are taken gets one appended")
        << captions({u"Ok", u"&O (k)", u"K&K"}) << captions({u"Ok(&Z)", u"&O (k)", u"K&K"});
    QTest::newRow("digits come first among the candidates")
        << captions({u"2x", u"赤"}) << captions({u"&2x", u"赤(&Z)"});
    // Ten digits and 26 letters, one caption each, use up the candidates.
    QStringList allTaken;
    for (const QChar key : QStringLiteral("1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        allTaken.append(QStringLiteral("&") + key);
    QTest::newRow("all 36 keys taken: a keyless item keeps its caption")
        << (QStringList(allTaken) << QStringLiteral("Last"))
        << (QStringList(allTaken) << QStringLiteral("Last"));
    QTest::newRow("separators only") << captions({u"-", u"-"}) << captions({u"-", u"-"});
    QTest::newRow("empty level") << QStringList() << QStringList();
}

void TestAccessKeys::level()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QCOMPARE(withAccessKeys(before), after);
}

void TestAccessKeys::keyOf_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QChar>("key");

    // The key is expected in upper case whatever the caption has.
    QTest::newRow("marked letter") << QStringLiteral("Save &as") << QChar(u'A');
    QTest::newRow("appended key") << QString::fromUtf16(u"赤(&T)") << QChar(u'T');
    // A null QChar stands for a caption without a key.
    QTest::newRow("no mark") << QString::fromUtf16(u"赤") << QChar();
    QTest::newRow("literal ampersand") << QStringLiteral("A && B") << QChar();
    QTest::newRow("mark after a literal ampersand") << QStringLiteral("A && &B") << QChar(u'B');
    // No character follows the mark, so there is nothing to use as a key.
    QTest::newRow("trailing ampersand") << QStringLiteral("A&") << QChar();
}

void TestAccessKeys::keyOf()
{
    QFETCH(QString, caption);
    QFETCH(QChar, key);
    QCOMPARE(accessKeyOf(caption), key);
}

QTEST_APPLESS_MAIN(TestAccessKeys)
#include "tst_accesskeys.moc"
