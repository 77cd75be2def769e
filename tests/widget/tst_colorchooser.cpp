// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

#include "application.h"
#include "colorchooser.h"
#include "form1.h"
#include "formfixture.h"
#include "pen.h"
#include "placement.h"
#include "toolkittranslation.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDirIterator>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <functional>

using namespace tirvane;

namespace {

// Another program's custom colours, as Qt stores them for every program of the user.
const QByteArray storedByAnotherProgram
    = "[Qt]\ncustomColors\\0=4278190335\n"
      "customColors\\1=4278255360\ncustomColors\\15=4294901760\n";

// Reads the whole tree below root into memory, path by path, so that two maps are equal only when
// the same entries exist with the same bytes. Hidden entries have to be included because the
// settings lie in ".config".
QMap<QString, QByteArray> treeOf(const QString &root)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A directory cannot be opened as a file, so it is recorded under a marker; a file that
        // cannot be read gets the same marker.
        tree.insert(path, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<dir>"));
    }
    return tree;
}

} // namespace

// Drives the real colour dialog the way a user would: runChooser opens it and hands it to a
// callback that reads or changes it, and the test then checks the pen, the form's dialog component
// or the next dialog. Every test gets a new form from init. The picture of the home folder spans
// the whole run instead, taken before the first test and compared after the last, so a write to
// the home by any test shows up only at the end.
class TestColorChooser : public QObject {
    Q_OBJECT
public:
    explicit TestColorChooser(const QString &home)
        : m_home(home)
    {
    }

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void startsUnsetWhateverAnotherProgramStored();
    void opensOnTheLastConfirmedColourNeverThePen();
    void okKeepsTheColourAndCustomColours();
    void cancelChangesNothing();
    void isModalAndPlaced();
    void menuItemOpensIt();
    void speaksTheLanguageOfTheLocale_data();
    void speaksTheLanguageOfTheLocale();

private:
    // Runs the chooser, doing what the user does once it shows; returns whether it was confirmed.
    bool runChooser(const std::function<void(QColorDialog &)> &user,
                    const std::function<void()> &open = {});
    static QRgb addToCustomColours(QColorDialog &dialog, const QColor &color);

    QString m_home;
    QMap<QString, QByteArray> m_homeBefore;
    std::unique_ptr<FormFixture> m_fixture;
};

void TestColorChooser::initTestCase()
{
    m_homeBefore = treeOf(m_home);
    // The prepared home has at least two entries, ".config" and the file in it. With fewer, the
    // comparison at the end would prove nothing.
    QVERIFY(m_homeBefore.size() > 1);
}

void TestColorChooser::init() { m_fixture = std::make_unique<FormFixture>(); }

void TestColorChooser::cleanup() { m_fixture.reset(); }

void TestColorChooser::cleanupTestCase() { QCOMPARE(treeOf(m_home), m_homeBefore); }

// The call that opens the dialog is expected to return only once the dialog is closed, so the
// user's part runs from a timer inside the dialog's own event loop. Returns true only if the
// dialog finished as accepted; a dialog that never showed gives false and a warning.
bool TestColorChooser::runChooser(const std::function<void(QColorDialog &)> &user,
                                  const std::function<void()> &open)
{
    bool seen = false;
    bool confirmed = false;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        // The timer goes on ticking while the dialog is up, so seen keeps the callback from
        // running twice. Waiting for visibility means the callback meets a dialog that is already
        // placed.
        if (!dialog || !dialog->isVisible() || seen)
            return;
        seen = true;
        // Connected before the callback runs, because accept() or reject() inside it emits
        // finished at once.
        connect(dialog, &QDialog::finished, this,
                [&](int result) { confirmed = result == QDialog::Accepted; });
        user(*dialog);
        // A callback that only looks leaves the dialog open. Without this reject the opening call
        // would never return; it counts as not confirmed.
        if (dialog->isVisible())
            dialog->reject();
    });
    poll.start();
    if (open)
        open();
    else
        m_fixture->form().ActColorExecute();
    if (!seen)
        qWarning("the chooser never showed");
    return confirmed;
}

// Finds the button by its English text, so it works only while no translation is loaded. Returns
// the colour as an opaque value to compare with the slot, or 0 when no button matched.
QRgb TestColorChooser::addToCustomColours(QColorDialog &dialog, const QColor &color)
{
    // The button stores whatever colour is current, so the colour must be set before the click.
    dialog.setCurrentColor(color);
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (button->text().contains(QLatin1String("Custom"))) {
            button->click();
            return color.rgb();
        }
    }
    qWarning("no button adds a custom colour");
    return 0;
}

void TestColorChooser::startsUnsetWhateverAnotherProgramStored()
{
    QList<QRgb> slots;
    runChooser([&](QColorDialog &) {
        // The slots are static in QColorDialog and are read while the dialog is up, to see what
        // the user would be offered. The prepared settings fill slots 0, 1 and 15, which must not
        // come through. If the dialog never shows, the list stays empty and the comparison fails.
        for (int i = 0; i < TColorChooser::customCount; ++i)
            slots.append(QColorDialog::customColor(i).rgba());
    });
    QCOMPARE(slots, QList<QRgb>(TColorChooser::customCount, TColorChooser::unsetCustom));
}

void TestColorChooser::opensOnTheLastConfirmedColourNeverThePen()
{
    QColor shown;
    QVERIFY(runChooser([&](QColorDialog &dialog) {
        shown = dialog.currentColor();
        dialog.setCurrentColor(QColor(10, 20, 30));
        dialog.accept();
    }));
    QCOMPARE(shown, QColor(Qt::red));
    // TColor keeps red in the lowest byte and blue in the highest: 10, 20, 30 is 0A, 14, 1E in hex
    // and so reads 0x1E140A.
    QCOMPARE(LineColor, TColor(0x1E140A));

    // The pen is now black while the last confirmed colour is still 10, 20, 30, which tells the
    // two apart. The second run ends in a reject, so the pen must stay black.
    m_fixture->form().ActBlackExecute();
    runChooser([&](QColorDialog &dialog) { shown = dialog.currentColor(); });
    QCOMPARE(shown, QColor(10, 20, 30));
    QCOMPARE(LineColor, clBlack);
}

void TestColorChooser::okKeepsTheColourAndCustomColours()
{
    QRgb added = 0;
    QVERIFY(runChooser([&](QColorDialog &dialog) {
        added = addToCustomColours(dialog, QColor(200, 100, 50));
        // Adding the custom colour also made it the current one. A different colour is chosen
        // before accepting, so the pen and the custom slot can be checked separately.
        dialog.setCurrentColor(QColor(0, 128, 0));
        dialog.accept();
    }));
    QCOMPARE(LineColor, TColor(0x008000));
    QCOMPARE(m_fixture->form().ColorDialog1->customColor(0), added);

    // A second dialog shows that the slot is offered again, not merely kept in the component.
    QRgb offered = 0;
    runChooser([&](QColorDialog &) { offered = QColorDialog::customColor(0).rgba(); });
    QCOMPARE(offered, added);
}

void TestColorChooser::cancelChangesNothing()
{
    // Lime differs both from the dialog's red and from the colour tried below, so either of them
    // leaking into the pen would be noticed.
    LineColor = clLime;
    QVERIFY(!runChooser([&](QColorDialog &dialog) {
        // The slot is filled before the reject, so cancelling has to take back a change already
        // made in the dialog.
        addToCustomColours(dialog, QColor(1, 2, 3));
        dialog.setCurrentColor(QColor(4, 5, 6));
        dialog.reject();
    }));
    QCOMPARE(LineColor, clLime);
    QCOMPARE(m_fixture->form().ColorDialog1->color(), QColor(Qt::red));

    QRgb offered = 0;
    QColor shown;
    runChooser([&](QColorDialog &dialog) {
        offered = QColorDialog::customColor(0).rgba();
        shown = dialog.currentColor();
    });
    QCOMPARE(offered, TColorChooser::unsetCustom);
    QCOMPARE(shown, QColor(Qt::red));
}

void TestColorChooser::isModalAndPlaced()
{
    QWindow *window = m_fixture->form().windowHandle();
    const QImage before = m_fixture->picture();
    QRect frame;
    QRect area;
    bool modal = false;
    runChooser([&](QColorDialog &dialog) {
        modal = dialog.isModal();
        // Copied while the dialog is up, since the checks run after it has closed.
        frame = dialog.frameGeometry();
        area = dialog.screen()->availableGeometry();
        // Aimed at the form behind the dialog. If modality did not block it, the press would leave
        // a square and the pictures would differ.
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(5, 5));
    });
    QVERIFY(modal);
    QCOMPARE(frame.topLeft(), dialogPosition(area, frame.size()));
    QCOMPARE(diffPictures(before, m_fixture->picture()).count, 0);
}

void TestColorChooser::menuItemOpensIt()
{
    auto *item = m_fixture->form().PopupMenu1->findChild<QAction *>(QStringLiteral("C1"));
    QVERIFY(runChooser(
        [](QColorDialog &dialog) {
            dialog.setCurrentColor(QColor(0, 0, 255));
            dialog.accept();
        },
        [item] { item->trigger(); }));
    QCOMPARE(LineColor, TColor(0xFF0000));
}

// The second column says whether a translator is expected at all; where it is false, the loader
// must return null and the dialog stays English.
void TestColorChooser::speaksTheLanguageOfTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("translated");
    QTest::newRow("Japanese session") << QLocale(QLocale::Japanese, QLocale::Japan) << true;
    QTest::newRow("German session, any language Qt speaks")
        << QLocale(QLocale::German, QLocale::Germany) << true;
    QTest::newRow("C locale: English") << QLocale::c() << false;
    QTest::newRow("English session") << QLocale(QLocale::English, QLocale::UnitedStates) << false;
    QTest::newRow("a language Qt has no texts for: English")
        << QLocale(QLocale::Icelandic, QLocale::Iceland) << false;
}

void TestColorChooser::speaksTheLanguageOfTheLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, translated);

    QTranslator *translator = loadToolkitTranslation(locale);
    // A failing check returns early, so the guard is what keeps one row's language out of the
    // next. Both calls accept the null translator of the English rows.
    const auto unload = qScopeGuard([translator] {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    });
    QCOMPARE(translator != nullptr, translated);

    // The texts as Qt writes them, with the context it looks them up in, and whether a
    // translation must read otherwise ("OK" stays "OK" in many languages).
    struct Source {
        const char *context;
        const char *english;
        bool reworded;
    };
    const Source sources[] = {
        {"QColorDialog", "&Basic colors", true},
        {"QColorDialog", "&Custom colors", true},
        {"QColorDialog", "&Add to Custom Colors", true},
        {"QColorDialog", "&Pick Screen Color", true},
        {"QPlatformTheme", "OK", false},
        {"QPlatformTheme", "Cancel", true},
    };
    QStringList expected;
    for (const Source &source : sources) {
        // translate() gives back the source text when it finds no translation, so comparing with
        // the English tells whether one was found.
        expected.append(QCoreApplication::translate(source.context, source.english));
        if (!translated)
            QCOMPARE(expected.back(), QLatin1String(source.english));
        else if (source.reworded)
            QVERIFY2(
                expected.back() != QLatin1String(source.english),
                qPrintable(QStringLiteral("no translation of ") + QLatin1String(source.english)));
    }

    QStringList shown;
    QString title;
    runChooser([&](QColorDialog &dialog) {
        title = dialog.windowTitle();
        // Labels and buttons return their text with the shortcut ampersand, as the expected texts
        // have it, so whole strings can be compared.
        for (const QLabel *label : dialog.findChildren<QLabel *>())
            shown.append(label->text());
        for (const QPushButton *button : dialog.findChildren<QPushButton *>())
            shown.append(button->text());
    });
    for (const QString &text : expected)
        QVERIFY2(shown.contains(text),
                 qPrintable(text + QStringLiteral(" is not shown among ")
                            + shown.join(QStringLiteral(" | "))));
    QCOMPARE(title, QCoreApplication::translate("QColorDialog", "Select Color"));
}

int main(int argc, char *argv[])
{
    // A home of its own, where another program has left its custom colours.
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral(".config"));
    QFile stored(home.filePath(QStringLiteral(".config/QtProject.conf")));
    if (!stored.open(QIODevice::WriteOnly) || stored.write(storedByAnotherProgram) < 0)
        qFatal("cannot prepare the test's home folder");
    // Closing flushes the settings to disk before anything reads them.
    stored.close();
    // Both variables must be set before QApplication exists, so that Qt looks for its settings
    // here from the start and not in the real home.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toLocal8Bit());

    QApplication app(argc, argv);
    TestColorChooser test(home.path());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_colorchooser.moc"
