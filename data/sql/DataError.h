#pragma once

#include <QString>

#include <exception>

// The one error type of the data layer. Every failure of a dataset operation (a database error, a
// refused conversion, an operation in the wrong state) is thrown as a DataError whose text is what
// the user sees in the error box. Windows never catch it themselves: their handlers run through
// the guard of controls/Guard.h, which shows the text and lets the program go on.
//
// The kind says what happened in terms both database engines share, so that the layers above
// tell a refused reference or a lost connection apart without knowing the engine's codes.
class DataError : public std::exception
{
public:
    enum class Kind {
        Other,
        Reference, // a reference to a row that is missing, or a delete of a row still referred to
        Busy, // another user holds a lock: the same action may succeed later
        ReadOnly, // the database or the user's role refuses writes
        ConnectionLost, // the server went away: the next action connects again
        Incomplete, // the program's own check of a row refused it before anything was written
    };

    explicit DataError(QString message, int sqliteCode = 0, Kind kind = Kind::Other)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()), m_sqliteCode(sqliteCode),
          m_kind(kind)
    { }
    DataError(QString message, Kind kind) : DataError(std::move(message), 0, kind) { }

    const QString &message() const noexcept { return m_message; }
    // SQLite's primary or extended result code when the database raised the error, else 0.
    int sqliteCode() const noexcept { return m_sqliteCode; }
    Kind kind() const noexcept { return m_kind; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
    int m_sqliteCode;
    Kind m_kind;
};
