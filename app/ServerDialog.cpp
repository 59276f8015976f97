/*
 * Turns the fields of a form into a libpq connection string. The constructor fills the encryption
 * list with libpq's keywords as item data and wires the buttons; connectToServer() accepts the
 * dialog only with a server and a database, and connectionString() then joins the trimmed fields,
 * passing free text through quoted().
 */
#include "app/ServerDialog.h"
#include "ui_ServerDialog.h"

#include "common/AccessibleNames.h"
#include "common/Messages.h"

#include <QPushButton>

#include <algorithm>

namespace {

// A value of a libpq connection string: quoted when it is empty or holds a blank, a quote or a
// backslash, those two escaped.
QString quoted(const QString &value)
{
    // The empty test is needed because none_of is true for an empty string. Unquoted, an empty
    // value would make libpq skip the blank and take the next key=value pair as the value.
    const bool plain = !value.isEmpty() && std::none_of(value.cbegin(), value.cend(), [](QChar c) {
        return c.isSpace() || c == u'\'' || c == u'\\';
    });
    if (plain)
        return value;
    QString escaped = value;
    // Backslashes go first: done second, this would double the ones just added before quotes. The
    // name o'b c becomes 'o\'b c'.
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + escaped + u'\'';
}

} // namespace

ServerDialog::ServerDialog(QWidget *parent) : QDialog(parent), ui(new Ui::ServerDialog)
{
    ui->setupUi(this);
    nameChoosersByTheirLabels(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(244, 249, 253));
    setPalette(pal);
    setAutoFillBackground(true);

    // libpq's sslmode values; the first leaves libpq's own default (prefer).
    ui->sslModeChooser->addItem(QStringLiteral("если сервер умеет (по умолчанию)"), QString());
    ui->sslModeChooser->addItem(QStringLiteral("обязательно"), QStringLiteral("require"));
    ui->sslModeChooser->addItem(QStringLiteral("обязательно, с проверкой сертификата сервера"),
                                QStringLiteral("verify-full"));
    ui->sslModeChooser->addItem(QStringLiteral("не шифровать"), QStringLiteral("disable"));

    connect(ui->connectButton, &QPushButton::clicked, this, &ServerDialog::connectToServer);
    connect(ui->cancelButton, &QPushButton::clicked, this, &ServerDialog::reject);
    ui->hostEdit->setFocus();
    resize(width(), sizeHint().height());
}

// Defined here, where Ui::ServerDialog is complete, as unique_ptr needs to delete it.
ServerDialog::~ServerDialog() = default;

QString ServerDialog::connectionString() const
{
    // Server "srv", port 5432 and database "my base" give host=srv port=5432 dbname='my base'.
    QStringList parts{u"host=" + quoted(ui->hostEdit->text().trimmed()),
                      u"port=" + QString::number(ui->portEdit->value()),
                      u"dbname=" + quoted(ui->databaseEdit->text().trimmed())};
    const QString user = ui->userEdit->text().trimmed();
    if (!user.isEmpty())
        parts.append(u"user=" + quoted(user));
    const QString sslMode = ui->sslModeChooser->currentData().toString();
    if (!sslMode.isEmpty())
        parts.append(u"sslmode=" + sslMode);
    return parts.join(u' ');
}

void ServerDialog::connectToServer()
{
    // Trimmed as in connectionString(), so a field of blanks counts as missing.
    if (ui->hostEdit->text().trimmed().isEmpty()) {
        Messages::warning(this, QStringLiteral("Укажите сервер базы данных."));
        ui->hostEdit->setFocus();
        return;
    }
    if (ui->databaseEdit->text().trimmed().isEmpty()) {
        Messages::warning(this, QStringLiteral("Укажите базу данных на сервере."));
        ui->databaseEdit->setFocus();
        return;
    }
    accept();
}
