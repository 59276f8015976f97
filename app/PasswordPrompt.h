#pragma once

#include <QString>

class QWidget;

// Asks for the password of a server database that libpq found none for (.pgpass, PGPASSWORD, the
// location itself). The text typed is shown as dots and returned to the caller only, which hands
// it to libpq; it is kept nowhere. Null when the user cancelled or typed nothing.
QString askForPassword(QWidget *owner, const QString &database);
