// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "form1.h"
#include "formfixture.h"
#include "imagelist.h"
#include "pen.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace tirvane;

// Tests the form's popup menu from several sides: the tree of items, the commands they run, the
// access keys, the colour icons, and the ways the menu opens and closes. init and cleanup run
// around every data row, so each row has a form of its own. Each function ending in _data fills a
// table of columns, which the test of the same name reads back by column name. Choices are judged
// by the shared LineWidth and LineColor, and by comparing pictures taken before and after.
class TestPopupMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void tree_data();
    void tree();
    void levelsHoldNothingElse();
    void commands_data();
    void commands();
    void accessKeysChoose_data();
    void accessKeysChoose();
    void swatches_data();
    void swatches();
    void rightReleaseOpensAtThePointer();
    void keyboardOpensAtTheClientOrigin_data();
    void keyboardOpensAtTheClientOrigin();
    void openingAndClosingLeavesThePicture();
    void exitClosesTheWindow();

private:
    TForm1 &form() const { return m_fixture->form(); }
    // Searches the whole form by object name and gives null when nothing matches. Callers use the
    // result unchecked, so pass only the name of an existing menu.
    QMenu *level(const char *name) const { return form().findChild<QMenu *>(QLatin1String(name)); }
    void showEveryLevel() const;

    // Null outside a test: form() and level() may be used only between init and cleanup.
    std::unique_ptr<FormFixture> m_fixture;
};

void TestPopupMenu::init() { m_fixture = std::make_unique<FormFixture>(); }

void TestPopupMenu::cleanup()
{
    // Some tests end with the menu still open, and a failed check returns early, so an open popup
    // is closed here before its form is destroyed.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    m_fixture.reset();
}

// Access keys are given to each level as it first shows.
void TestPopupMenu::showEveryLevel() const
{
    for (const char *name : {"PopupMenu1", "N4", "WSize"}) {
        // popup returns at once, unlike exec, so the level can be hidden straight away. The two
        // submenus are shown on their own too, with no need to open them through their parent.
        level(name)->popup(QPoint(10, 10));
        level(name)->hide();
    }
}

void TestPopupMenu::tree_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("hasImage");

    // The item's object name also serves as the row's name. Only the seven plain colours pass true
    // for the image; the other rows rely on the default.
    const auto row = [](const char *item, const char *parent, int position, const char16_t *caption,
                        bool image = false) {
        QTest::newRow(item) << QString::fromLatin1(item) << QString::fromLatin1(parent) << position
                            << QString::fromUtf16(caption) << image;
    };
    // Positions count separators too: WSize is at 2 because N4 is at 0 and the separator N3 at 1.
    // A caption of "-" marks a separator.
    row("N4", "PopupMenu1", 0, u"色の選択(&Y)");
    row("N6", "N4", 0, u"赤(&T)", true);
    row("N7", "N4", 1, u"紫(&U)", true);
    row("N8", "N4", 2, u"黄(&V)", true);
    row("N9", "N4", 3, u"黄緑(&W)", true);
    row("N10", "N4", 4, u"水色(&X)", true);
    row("N11", "N4", 5, u"白(&Y)", true);
    row("N12", "N4", 6, u"黒(&Z)", true);
    row("N13", "N4", 7, u"-");
    row("C1", "N4", 8, u"他の色の選択 (&C)");
    row("N3", "PopupMenu1", 1, u"-");
    row("WSize", "PopupMenu1", 2, u"線の太さ(&Z)");
    row("B1", "WSize", 0, u"極太 (&B)");
    row("N1", "WSize", 1, u"太い (&W)");
    row("M1", "WSize", 2, u"普通 (&M)");
    row("N5", "WSize", 3, u"細い (&N)");
    row("N2", "PopupMenu1", 3, u"-");
    row("X1", "PopupMenu1", 4, u"終  了 (&X)");
}

void TestPopupMenu::tree()
{
    QFETCH(QString, item);
    QFETCH(QString, parent);
    QFETCH(int, position);
    QFETCH(QString, caption);
    QFETCH(bool, hasImage);
    // The expected captions include access keys, so this must come before any text is compared.
    showEveryLevel();
    const QMenu *menu = form().findChild<QMenu *>(parent);
    QVERIFY(menu);
    // A submenu's name belongs both to a QMenu and to the QAction that opens it; the type asked
    // for tells them apart.
    QAction *action = menu->findChild<QAction *>(item);
    QVERIFY(action);
    // findChild also looks in deeper levels, but indexOf gives -1 for an action outside this
    // menu's own list, so an item on the wrong level fails here.
    QCOMPARE(menu->actions().indexOf(action), position);
    QCOMPARE(action->isSeparator(), caption == QLatin1String("-"));
    if (!action->isSeparator())
        QCOMPARE(action->text(), caption);
    QCOMPARE(!action->icon().isNull(), hasImage);
    QVERIFY(action->shortcut().isEmpty());
    QVERIFY(!action->isCheckable());
}

void TestPopupMenu::levelsHoldNothingElse()
{
    // tree() shows that each listed item is present; these counts show that there are no others. 5
    // + 9 + 4 makes 18, the number of rows in tree_data.
    QCOMPARE(level("PopupMenu1")->actions().size(), 5);
    QCOMPARE(level("N4")->actions().size(), 9);
    QCOMPARE(level("WSize")->actions().size(), 4);
    QCOMPARE(form().findChildren<QMenu *>().size(), 3);
}

void TestPopupMenu::commands_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("width");
    QTest::addColumn<TColor>("color");

    // The pen starts at width 7 and colour $123456, values no command sets.
    const TColor untouched = 0x123456;
    // item is what gets triggered in the menu, action the command in ActionList1 that has to run.
    // Width rows expect the colour untouched, and colour rows expect the width to stay 7.
    const auto row = [](const char *name, const char *item, const char *action,
                        const char16_t *caption, int width, TColor color) {
        QTest::newRow(name) << QString::fromLatin1(item) << QString::fromLatin1(action)
                            << QString::fromUtf16(caption) << width << color;
    };
    row("extra thick", "B1", "ActSW", u"極太 (&B)", 20, untouched);
    // This caption has no space before the bracket, while the menu item N1 has one in tree_data.
    // Making the two alike would break one of the tests.
    row("thick: its action keeps its own caption", "N1", "ActWide", u"太い(&W)", 10, untouched);
    row("normal", "M1", "ActMidle", u"普通 (&M)", 5, untouched);
    row("thin", "N5", "ActNarrow", u"細い (&N)", 3, untouched);
    // Colour commands have no access key in their own captions, though the menu shows this one as
    // 赤(&T).
    row("red", "N6", "ActRed", u"赤", 7, clRed);
    row("fuchsia", "N7", "ActFuchsia", u"紫", 7, clFuchsia);
    row("yellow", "N8", "ActYellow", u"黄", 7, clYellow);
    row("lime", "N9", "ActLime", u"黄緑", 7, clLime);
    row("aqua", "N10", "ActAqua", u"水色", 7, clAqua);
    row("white", "N11", "ActWhite", u"白", 7, clWhite);
    row("black", "N12", "ActBlack", u"黒", 7, clBlack);
}

void TestPopupMenu::commands()
{
    QFETCH(QString, item);
    QFETCH(QString, action);
    QFETCH(QString, caption);
    QFETCH(int, width);
    QFETCH(TColor, color);
    auto *command = form().ActionList1->findChild<QAction *>(action);
    QVERIFY(command);
    QCOMPARE(command->text(), caption);
    QVERIFY(command->isEnabled() && command->isVisible() && !command->isCheckable());
    // Set once the form exists, because a new form brings its own starting pen.
    LineWidth = 7;
    LineColor = 0x123456;
    const QImage before = m_fixture->picture();
    // The spy watches the command while the menu item is triggered, so a count of 1 shows that the
    // item passes the choice on, and does so exactly once.
    QSignalSpy runs(command, &QAction::triggered);
    form().PopupMenu1->findChild<QAction *>(item)->trigger();
    QCOMPARE(runs.size(), 1);
    QCOMPARE(LineWidth, width);
    QCOMPARE(LineColor, color);
    // Choosing a pen affects later strokes only; not one pixel already drawn may differ.
    QCOMPARE(diffPictures(before, m_fixture->picture()).count, 0);
}

void TestPopupMenu::accessKeysChoose_data()
{
    QTest::addColumn<Qt::Key>("first");
    QTest::addColumn<Qt::Key>("second");
    QTest::addColumn<int>("width");
    QTest::addColumn<TColor>("color");

    // The first key opens a submenu, the second chooses in it. Width 5 and clRed are the starting
    // pen: the test never sets them, and commands() has left other values behind, so these rows
    // also rely on a new form putting the pen back.
    QTest::newRow("Y T: red") << Qt::Key_Y << Qt::Key_T << 5 << clRed;
    QTest::newRow("Y U: fuchsia") << Qt::Key_Y << Qt::Key_U << 5 << clFuchsia;
    QTest::newRow("Y V: yellow") << Qt::Key_Y << Qt::Key_V << 5 << clYellow;
    QTest::newRow("Y W: lime") << Qt::Key_Y << Qt::Key_W << 5 << clLime;
    QTest::newRow("Y X: aqua") << Qt::Key_Y << Qt::Key_X << 5 << clAqua;
    // The same letter twice is no clash, since access keys are looked up within one level: the
    // first Y opens N4, the second picks N11.
    QTest::newRow("Y Y: white") << Qt::Key_Y << Qt::Key_Y << 5 << clWhite;
    QTest::newRow("Y Z: black") << Qt::Key_Y << Qt::Key_Z << 5 << clBlack;
    QTest::newRow("Z B: 20") << Qt::Key_Z << Qt::Key_B << 20 << clRed;
    QTest::newRow("Z W: 10") << Qt::Key_Z << Qt::Key_W << 10 << clRed;
    QTest::newRow("Z M: 5") << Qt::Key_Z << Qt::Key_M << 5 << clRed;
    QTest::newRow("Z N: 3") << Qt::Key_Z << Qt::Key_N << 3 << clRed;
}

void TestPopupMenu::accessKeysChoose()
{
    QFETCH(Qt::Key, first);
    QFETCH(Qt::Key, second);
    QFETCH(int, width);
    QFETCH(TColor, color);
    form().PopupMenu1->popup(form().mapToGlobal(QPoint(100, 100)));
    QTest::keyClick(form().PopupMenu1, first);
    // The second key must wait for the submenu. With Y then Z, a key sent too early would reach
    // the top menu and open the line widths instead of choosing black.
    QTRY_VERIFY(QApplication::activePopupWidget() != form().PopupMenu1);
    QTest::keyClick(QApplication::activePopupWidget(), second);
    QTRY_VERIFY(!form().PopupMenu1->isVisible());
    QCOMPARE(LineWidth, width);
    QCOMPARE(LineColor, color);
}

void TestPopupMenu::swatches_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<TColor>("color");

    QTest::newRow("red") << QStringLiteral("N6") << clRed;
    QTest::newRow("fuchsia") << QStringLiteral("N7") << clFuchsia;
    QTest::newRow("yellow") << QStringLiteral("N8") << clYellow;
    QTest::newRow("lime") << QStringLiteral("N9") << clLime;
    QTest::newRow("aqua") << QStringLiteral("N10") << clAqua;
    // White is held to the same expected image as the rest, so an outline added to make it stand
    // out would fail.
    QTest::newRow("white, with no frame") << QStringLiteral("N11") << clWhite;
    QTest::newRow("black") << QStringLiteral("N12") << clBlack;
}

// A solid square of exactly the command's colour inside a one-pixel transparent border.
void TestPopupMenu::swatches()
{
    QFETCH(QString, item);
    QFETCH(TColor, color);
    // Images of different formats do not compare equal, so the icon is brought to the format of
    // the expected image.
    const QImage image = form()
                             .PopupMenu1->findChild<QAction *>(item)
                             ->icon()
                             .pixmap(16, 16)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(16, 16));
    QImage expected(16, 16, QImage::Format_ARGB32);
    expected.fill(Qt::transparent);
    for (int y = 1; y <= 14; ++y)
        for (int x = 1; x <= 14; ++x)
            expected.setPixel(x, y, toRgb(color));
    QCOMPARE(image, expected);
}

void TestPopupMenu::rightReleaseOpensAtThePointer()
{
    QWindow *window = form().windowHandle();
    QTest::mousePress(window, Qt::RightButton, {}, QPoint(300, 200));
    // The press alone must not open the menu; only the release does.
    QVERIFY(!form().PopupMenu1->isVisible());
    QTest::mouseRelease(window, Qt::RightButton, {}, QPoint(300, 200));
    QVERIFY(form().PopupMenu1->isVisible());
    QCOMPARE(form().PopupMenu1->frameGeometry().topLeft(), form().mapToGlobal(QPoint(300, 200)));
}

void TestPopupMenu::keyboardOpensAtTheClientOrigin_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("menu key") << Qt::Key_Menu << Qt::KeyboardModifiers();
    QTest::newRow("shift+F10") << Qt::Key_F10 << Qt::KeyboardModifiers(Qt::ShiftModifier);
}

void TestPopupMenu::keyboardOpensAtTheClientOrigin()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    // A key carries no pointer position, so the menu is expected at the client area's own origin.
    QTest::keyClick(form().windowHandle(), key, modifiers);
    QVERIFY(form().PopupMenu1->isVisible());
    // The offscreen platform keeps a popup two pixels clear of the screen's corner, where the
    // window's client area begins; under X11 the menu sits on the corner itself.
    const QPoint offset
        = form().PopupMenu1->frameGeometry().topLeft() - form().mapToGlobal(QPoint(0, 0));
    QVERIFY2(offset.x() >= 0 && offset.x() <= 2 && offset.y() >= 0 && offset.y() <= 2,
             qPrintable(QStringLiteral("menu opened %1,%2 off the client origin")
                            .arg(offset.x())
                            .arg(offset.y())));
}

void TestPopupMenu::openingAndClosingLeavesThePicture()
{
    // Puts a mark in the picture first, so that there is something to lose. The menu then opens 20
    // pixels above and to the left of it, spreading towards the mark.
    QTest::mouseClick(form().windowHandle(), Qt::LeftButton, {}, QPoint(120, 120));
    const QImage drawn = m_fixture->picture();
    QTest::mouseClick(form().windowHandle(), Qt::RightButton, {}, QPoint(100, 100));
    QVERIFY(form().PopupMenu1->isVisible());
    QTest::keyClick(form().PopupMenu1, Qt::Key_Escape);
    QVERIFY(!form().PopupMenu1->isVisible());
    QCOMPARE(diffPictures(drawn, m_fixture->picture()).count, 0);
}

void TestPopupMenu::exitClosesTheWindow()
{
    form().PopupMenu1->findChild<QAction *>(QStringLiteral("X1"))->trigger();
    // Nothing is waited for, so the window has to be hidden by the time trigger returns.
    QVERIFY(!form().isVisible());
}

QTEST_MAIN(TestPopupMenu)
#include "tst_popupmenu.moc"
