#pragma once

#include "common/Messages.h"
#include "data/sql/DataError.h"

#include <QObject>

#include <utility>

class QWidget;

// Runs a handler so that a data-layer error ends only that handler: the error's text is shown in
// the platform error box owned by `owner`, and the program goes on. A row the program's own
// check refused (DataError::Kind::Incomplete: empty required fields) is a warning, as the
// windows' "Применить" gives it.
template<typename Fn>
bool runGuarded(QWidget *owner, Fn &&fn)
{
    try {
        std::forward<Fn>(fn)();
        return true;
    } catch (const DataError &error) {
        if (error.kind() == DataError::Kind::Incomplete)
            Messages::warning(owner, error.message());
        else
            Messages::platformError(owner, error.message());
        return false;
    }
}

// connect() for window handlers: connectHandler(ui->addButton, &QPushButton::clicked, this,
// &DepartmentsWindow::addDepartment). The handler takes no arguments.
template<typename Sender, typename Signal, typename Window>
QMetaObject::Connection connectHandler(Sender *sender, Signal signal, Window *window,
                                       void (Window::*handler)())
{
    return QObject::connect(sender, signal, window, [window, handler] {
        runGuarded(window, [&] { (window->*handler)(); });
    });
}
