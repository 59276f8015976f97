/*
 * Runs a modal text prompt with masked input and reduces its outcome to one string, where null
 * stands for no password.
 */
#include "app/PasswordPrompt.h"

#include <QInputDialog>
#include <QLineEdit>

QString askForPassword(QWidget *owner, const QString &database)
{
    QInputDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("passwordDialog"));
    dialog.setWindowTitle(QStringLiteral("Пароль"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setLabelText(QStringLiteral("Пароль для подключения к базе данных\n%1:").arg(database));
    dialog.setOkButtonText(QStringLiteral("Подключиться"));
    dialog.setCancelButtonText(QStringLiteral("Отмена"));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QString password = dialog.textValue();
    // Accepting a blank field counts as cancelling, so a caller has one case to test and not two.
    return password.isEmpty() ? QString() : password;
}
