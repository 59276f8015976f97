#pragma once

#include <QString>

// Where the program's data is, as the user names it: a database file (SQLite) or a database on a
// server (PostgreSQL), given as a postgresql:// URI or as a "host=… dbname=…" string. The text of
// a server location may hold a password: displayText() never does, and is what windows, the recent
// list and messages show.
class DatabaseLocation
{
public:
    enum class Kind { File, Server };

    DatabaseLocation() = default;
    static DatabaseLocation file(const QString &fileName);
    static DatabaseLocation server(const QString &connectionString);
    // A postgresql:// or postgres:// URI, or a string of libpq keywords such as "host=… dbname=…"
    // (one that libpq reads), is a server; anything else is the name of a file.
    static DatabaseLocation parse(const QString &text);

    Kind kind() const { return m_kind; }
    bool isServer() const { return m_kind == Kind::Server; }
    bool isEmpty() const { return m_text.isEmpty(); }
    // The file's name as given.
    QString fileName() const { return m_kind == Kind::File ? m_text : QString(); }
    // For libpq, as given, password included.
    QString connectionString() const { return m_kind == Kind::Server ? m_text : QString(); }
    // The file's name, or the server location without its password: rebuilt from what libpq reads
    // in it (PQconninfoParse), without any password or SSL key password however it was spelt
    // (given twice, a percent-encoded name), the rest as given; a text libpq refuses is not shown.
    // It is what is stored in the settings, and opens the same database.
    QString displayText() const;

    bool operator==(const DatabaseLocation &other) const
    {
        return m_kind == other.m_kind && m_text == other.m_text;
    }

private:
    Kind m_kind = Kind::File;
    QString m_text;
};
