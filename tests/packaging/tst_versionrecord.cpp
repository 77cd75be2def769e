// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

// Compiles the Windows resource script with MinGW's windres, as a Windows build would, and
// reads back what Explorer would show: the version record and the program icon.

#include "winresource.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QVersionNumber>

using namespace packaging;

// Parses one compiled .res file and compares the version record and the icon in it with the
// version and the .ico file given by the build. initTestCase has to run first, and Qt Test sees to
// that: it fills m_resources and m_version, which the tests then only read. find picks a raw
// resource out of the list, while stringTable walks down the parsed tree; both give null when
// there is no match, so their callers check before reading.
class TestVersionRecord : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void versionRecordIsJapanese();
    void fixedPart_data();
    void fixedPart();
    void strings_data();
    void strings();
    void translationIsJapaneseInCodePage932();
    void mainIconIsTheMadeIcon();

private:
    const Resource *find(quint16 type, const ResourceId &name) const;
    const VersionNode *stringTable() const;

    // Filled once by initTestCase. find hands out pointers into this list, so changing it later
    // would leave them dangling.
    QList<Resource> m_resources;
    VersionNode m_version;
};

void TestVersionRecord::initTestCase()
{
    const QString windres = QStringLiteral(TIRVANE_WINDRES);
    // A missing windres is a failure and not a skip, so a machine without it cannot pass by
    // leaving the checks out.
    if (!QFileInfo(windres).isExecutable())
        QFAIL("x86_64-w64-mingw32-windres is missing: install binutils-mingw-w64-x86-64");

    // The directory and the .res file in it are deleted when dir goes out of scope, so the file is
    // read in full before initTestCase returns.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString res = dir.filePath(QStringLiteral("tirvane.res"));
    // windres would look for a MinGW gcc to preprocess with; the host compiler does as well.
    QProcess process;
    // -E stops the compiler after preprocessing, -xc makes it take the script as C whatever its
    // suffix, and RC_INVOKED is the macro by which Windows headers hide what a resource compiler
    // cannot parse.
    process.start(windres,
                  {QStringLiteral("--preprocessor=" TIRVANE_CPP),
                   QStringLiteral("--preprocessor-arg=-E"),
                   QStringLiteral("--preprocessor-arg=-xc"),
                   QStringLiteral("--preprocessor-arg=-DRC_INVOKED"),
                   QStringLiteral("--input=" TIRVANE_WINDOWS_RC),
                   QStringLiteral("--output-format=res"), QStringLiteral("--output=") + res});
    // This is also false when the process could not start, so it catches more than a run of over
    // 60 seconds.
    QVERIFY(process.waitForFinished(60000));
    // The exit code means something only after a normal exit, so a crash is tested for first.
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             process.readAllStandardError().constData());

    QFile file(res);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const auto resources = readResFile(file.readAll());
    QVERIFY2(resources, "windres wrote a .res file that cannot be read");
    m_resources = *resources;

    const Resource *version = find(kRtVersion, {1, {}});
    QVERIFY2(version, "there is no version record 1");
    const auto tree = readVersionInfo(version->data);
    QVERIFY2(tree, "the version record is malformed");
    m_version = *tree;
    // readVersionInfo accepts a root node with any key, so the key is checked here.
    QCOMPARE(m_version.key, QStringLiteral("VS_VERSION_INFO"));
}

const Resource *TestVersionRecord::find(quint16 type, const ResourceId &name) const
{
    for (const Resource &resource : m_resources) {
        // Number and name are compared together: {16, {}} matches the number 16 only. The language
        // is not compared, so the first of several translations would be returned.
        if (resource.type == ResourceId {type, {}} && resource.name == name)
            return &resource;
    }
    return nullptr;
}

const VersionNode *TestVersionRecord::stringTable() const
{
    const VersionNode *info = m_version.child(QStringLiteral("StringFileInfo"));
    // The key is the language and the code page in hexadecimal: 0411 is Japanese and 03A4 is 932.
    return info ? info->child(QStringLiteral("041103A4")) : nullptr;
}

void TestVersionRecord::versionRecordIsJapanese()
{
    // initTestCase has already failed if this resource is missing, so the pointer is not null
    // here.
    QCOMPARE(find(kRtVersion, {1, {}})->language, quint16(0x0411));
}

void TestVersionRecord::fixedPart_data()
{
    // VS_FIXEDFILEINFO holds each version as two 32-bit halves of two 16-bit parts each.
    const QVersionNumber version = QVersionNumber::fromString(QStringLiteral(TIRVANE_VERSION));
    // For version 1.2.3, half(0) is 0x00010002 and half(2) is 0x00030000, because segmentAt gives
    // 0 past the last segment.
    const auto half = [&](int first) {
        return quint32(version.segmentAt(first)) << 16 | quint32(version.segmentAt(first + 1));
    };
    QTest::addColumn<qsizetype>("offset");
    QTest::addColumn<quint32>("expected");
    QTest::addRow("signature") << qsizetype(0) << quint32(0xFEEF04BD);
    QTest::addRow("file version, major and minor") << qsizetype(8) << half(0);
    QTest::addRow("file version, patch and tweak") << qsizetype(12) << half(2);
    QTest::addRow("product version, major and minor") << qsizetype(16) << half(0);
    QTest::addRow("product version, patch and tweak") << qsizetype(20) << half(2);
    QTest::addRow("made for 32-bit Windows (VOS__WINDOWS32)") << qsizetype(32) << quint32(4);
    QTest::addRow("an application (VFT_APP)") << qsizetype(36) << quint32(1);
}

void TestVersionRecord::fixedPart()
{
    QFETCH(qsizetype, offset);
    QFETCH(quint32, expected);
    // The structure is 13 fields of 4 bytes. The size is checked first because readU32 does not
    // check its offset.
    QCOMPARE(m_version.value.size(), qsizetype(52));
    QCOMPARE(readU32(m_version.value, offset), expected);
}

void TestVersionRecord::strings_data()
{
    const QVersionNumber version = QVersionNumber::fromString(QStringLiteral(TIRVANE_VERSION));
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::addRow("product name") << QStringLiteral("ProductName") << QStringLiteral("Tirvane");
    QTest::addRow("company") << QStringLiteral("CompanyName") << QStringLiteral("Ostrelka");
    QTest::addRow("file version in full")
        << QStringLiteral("FileVersion") << QStringLiteral(TIRVANE_VERSION);
    QTest::addRow("product version as major.minor")
        << QStringLiteral("ProductVersion")
        << QStringLiteral("%1.%2").arg(version.majorVersion()).arg(version.minorVersion());
    QTest::addRow("Japanese description")
        << QStringLiteral("FileDescription") << QStringLiteral("デスクトップに直に描けます");
    QTest::addRow("Japanese comment")
        << QStringLiteral("Comments") << QStringLiteral("デスクトップをキャンバスにしよう。");
}

void TestVersionRecord::strings()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const VersionNode *table = stringTable();
    QVERIFY2(table, "there is no string table for Japanese in code page 932");
    const VersionNode *string = table->child(key);
    QVERIFY2(string, qPrintable(key + QStringLiteral(" is missing")));
    // text() would decode a binary value as well, so the type has to be checked separately.
    QVERIFY(string->isText);
    QCOMPARE(string->text(), expected);
}

void TestVersionRecord::translationIsJapaneseInCodePage932()
{
    const VersionNode *vars = m_version.child(QStringLiteral("VarFileInfo"));
    QVERIFY(vars);
    const VersionNode *translation = vars->child(QStringLiteral("Translation"));
    QVERIFY(translation);
    // A language and a code page of 16 bits each. They must name the same pair as the string
    // table's key, 041103A4, because readers use them to find that table.
    QCOMPARE(translation->value.size(), qsizetype(4));
    QCOMPARE(readU16(translation->value, 0), quint16(0x0411));
    QCOMPARE(readU16(translation->value, 2), quint16(932));
}

void TestVersionRecord::mainIconIsTheMadeIcon()
{
    const Resource *group = find(kRtGroupIcon, {0, QStringLiteral("MAINICON")});
    QVERIFY2(group, "there is no icon group MAINICON");
    // GRPICONDIR: reserved, type 1, count, then 14-byte entries ending in the icon's id.
    QCOMPARE(readU16(group->data, 4), quint16(1));
    // With a single entry, the id is at byte 18, the last two of bytes 6 to 19.
    const quint16 iconId = readU16(group->data, 6 + 12);
    const Resource *icon = find(kRtIcon, {iconId, {}});
    QVERIFY(icon);

    // windres splits an .ico file into a group and one resource for each image, so the icon
    // resource must equal the image bytes of the source.
    QFile ico(QStringLiteral(TIRVANE_ICO));
    QVERIFY(ico.open(QIODevice::ReadOnly));
    const QByteArray made = ico.readAll();
    // One image, after the 6-byte ICONDIR and its 16-byte entry.
    QCOMPARE(icon->data, made.mid(22));
}

QTEST_GUILESS_MAIN(TestVersionRecord)
#include "tst_versionrecord.moc"
