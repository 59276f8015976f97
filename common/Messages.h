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

// Answers a box instead of showing it: true means OK, false Cancel.
using Responder = std::function<bool(const Request &)>;

// Installs a responder (nullptr: show real boxes again). With the environment variable
// ORVENTA_NONINTERACTIVE set to 1, boxes are written to standard error and answered OK.
void setResponder(Responder responder);

void warning(QWidget *owner, const QString &text);
// Returns true only when the user pressed OK.
bool confirm(QWidget *owner, const QString &text);
void information(QWidget *owner, const QString &text);
void platformError(QWidget *owner, const QString &text);
void fatalError(const QString &text);

} // namespace Messages
