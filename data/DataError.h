#pragma once

#include <QString>

#include <exception>

// The one error type of the data layer. Every failure of a dataset operation (a database error, a
// refused conversion, an operation in the wrong state) is thrown as a DataError whose text is what
// the user sees in the error box. Windows never catch it themselves: their handlers run through
// the guard of common/Guard.h, which shows the text and lets the program go on.
class DataError : public std::exception
{
public:
    explicit DataError(QString message, int sqliteCode = 0)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()), m_sqliteCode(sqliteCode)
    { }

    const QString &message() const noexcept { return m_message; }
    // SQLite's primary or extended result code when the database raised the error, else 0.
    int sqliteCode() const noexcept { return m_sqliteCode; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
    int m_sqliteCode;
};
