#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class ServerDialog;
}

// Asks where a database on a PostgreSQL server is: the server (a name, an address or the folder
// of a local server's socket), its port, the database, the user and how the connection is
// encrypted. No password is asked here: libpq takes it from .pgpass or PGPASSWORD, or the
// program asks when it connects, and it is never kept.
//
// "Подключиться" accepts the dialog when a server and a database are given; otherwise a warning
// says what is missing and the dialog stays. "Отмена" and Esc reject it.
class ServerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ServerDialog(QWidget *parent = nullptr);
    ~ServerDialog() override;

    // The fields as a libpq connection string ("host=… port=… dbname=…"), each value quoted
    // where libpq needs it; the user and the encryption only when given.
    QString connectionString() const;

    void connectToServer();

private:
    std::unique_ptr<Ui::ServerDialog> ui;
};
