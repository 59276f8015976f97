/*
 * Turns each kind of message into one Request and gets one Answer for it. The public functions
 * choose the kind and caption and hand over to ask(), which tries three ways in turn: the
 * installed responder, the scripted answer written to standard error, and last a real modal box.
 * The responder and the non-interactive switch are shared by the whole process.
 */
#include "common/Messages.h"

#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

namespace Messages {

namespace {

// The platform titles its error boxes with the program's title.
const QString ProgramTitle = QStringLiteral("Подсистема \"Орвента\"");

// Returns a reference, so setResponder() replaces the very object that ask() tests and calls. It
// is created empty on first use.
Responder &responder()
{
    static Responder current;
    return current;
}

bool nonInteractive()
{
    // The environment is read once, at the first box that no responder answers; changing the
    // variable after that has no effect.
    static const bool on = qEnvironmentVariableIntValue("ORVENTA_NONINTERACTIVE") == 1;
    return on;
}

Answer ask(Kind kind, QWidget *owner, const QString &caption, const QString &text)
{
    const Request request{kind, caption, text, owner};
    if (responder())
        return responder()(request);
    if (nonInteractive()) {
        std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(),
                     text.toLocal8Bit().constData());
        // Confirmations get Yes here, so confirm() returns true in a scripted run and its caller
        // goes ahead.
        return kind == Kind::SaveQuestion ? Answer::No : Answer::Yes;
    }

    QMessageBox box(owner);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (kind) {
    case Kind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Kind::Confirmation:
    case Kind::SaveQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case Kind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Kind::PlatformError:
    case Kind::FatalError:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    if (kind == Kind::Confirmation) {
        QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        QPushButton *cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(cancel);
        box.exec();
        // Esc and the close button count as cancel, so whatever is not OK ends as Cancel.
        return box.clickedButton() == ok ? Answer::Yes : Answer::Cancel;
    }
    if (kind == Kind::SaveQuestion) {
        QPushButton *yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
        QPushButton *no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
        QPushButton *cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == yes)
            return Answer::Yes;
        return box.clickedButton() == no ? Answer::No : Answer::Cancel;
    }
    // With a single button there is nothing to tell apart: closing the box by any means gives Yes.
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
    return Answer::Yes;
}

} // namespace

void setResponder(Responder r)
{
    // An empty function tests as false in ask(), which brings the other two ways back.
    responder() = std::move(r);
}

void warning(QWidget *owner, const QString &text)
{
    ask(Kind::Warning, owner, QStringLiteral("Внимание"), text);
}

bool confirm(QWidget *owner, const QString &text)
{
    // A responder may also answer No; like Cancel, it makes this false.
    return ask(Kind::Confirmation, owner, QStringLiteral("Внимание"), text) == Answer::Yes;
}

Answer askToSave(QWidget *owner, const QString &text)
{
    return ask(Kind::SaveQuestion, owner, QStringLiteral("Внимание"), text);
}

void information(QWidget *owner, const QString &text)
{
    ask(Kind::Information, owner, QStringLiteral("Информация"), text);
}

void platformError(QWidget *owner, const QString &text)
{
    ask(Kind::PlatformError, owner, ProgramTitle, text);
}

void fatalError(const QString &text)
{
    ask(Kind::FatalError, nullptr, ProgramTitle, text);
}

} // namespace Messages
