// SPDX-FileCopyrightText: 2026 Ostrelka
// SPDX-License-Identifier: MIT

// A text field that says on standard output what the input method does to it, one line per
// event: whether the input method is on shows as text being composed before it is committed.

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>

#include <cstdio>

namespace {

class ProbeField : public QLineEdit {
protected:
    void inputMethodEvent(QInputMethodEvent *event) override
    {
        std::printf("composing [%s] committed [%s]\n", qPrintable(event->preeditString()),
                    qPrintable(event->commitString()));
        std::fflush(stdout);
        QLineEdit::inputMethodEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        std::printf("key [%s]\n", qPrintable(event->text()));
        std::fflush(stdout);
        QLineEdit::keyPressEvent(event);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ProbeField field;
    field.setGeometry(100, 100, 400, 40);
    field.show();
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
