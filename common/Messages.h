#pragma once

#include <QString>

#include <functional>

class QWidget;

// Every message box of the program goes through here, so that tests (and scripted runs) can
// answer them without a screen.
namespace Messages {

enum class Kind {
    Warning, // "Внимание", warning icon, OK
    Confirmation, // "Внимание", question icon, OK and Cancel
    SaveQuestion, // "Внимание", question icon, Да, Нет and Отмена
    Information, // "Информация", information icon, OK
    PlatformError, // an error of the data layer: error icon, OK; the handler stops
    FatalError, // start-up cannot go on; owned by no window
};

struct Request
{
    Kind kind;
    QString caption;
    QString text;
    QWidget *owner;
};

// The button that closed a box. OK and Да are Yes; a box with OK alone is always answered Yes.
enum class Answer { Yes, No, Cancel };

// Answers a box instead of showing it.
using Responder = std::function<Answer(const Request &)>;

// Installs a responder (nullptr: show real boxes again). With the environment variable
// ORVENTA_NONINTERACTIVE set to 1, boxes are written to standard error and answered OK.
void setResponder(Responder responder);

void warning(QWidget *owner, const QString &text);
// Returns true only when the user pressed OK.
bool confirm(QWidget *owner, const QString &text);
// Да, Нет or Отмена; Esc and the box's close button are Отмена. Scripted runs answer Нет, which
// keeps the files as they were.
Answer askToSave(QWidget *owner, const QString &text);
void information(QWidget *owner, const QString &text);
void platformError(QWidget *owner, const QString &text);
void fatalError(const QString &text);

} // namespace Messages
