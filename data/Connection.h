#pragma once

#include "data/Sqlite.h"
#include "data/UnreadableCells.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class LookupTable;

// The one connection to DataBase.mdb. Opening never creates the file: it must exist, be an SQLite
// database and hold every declared table and column with its declared type (data/Schema.h);
// otherwise open() throws a DataError saying what is wrong and leaves the file untouched.
//
// Every write of a dataset goes through this connection and is announced by tableChanged(), so
// that lookups into that table see the change at their next read.
class Connection : public QObject
{
    Q_OBJECT

public:
    explicit Connection(QObject *parent = nullptr);
    ~Connection() override;

    // The file name is resolved against the current directory, as given.
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    QString fileName() const { return m_fileName; }

    void open();
    void close();
    bool isOpen() const { return m_db.isOpen(); }

    SqliteDatabase &database() { return m_db; }

    // All rows of a table, key-sorted, for lookup fields. Built at first use, rebuilt after the
    // table changes.
    LookupTable &lookupTable(const QString &table);

    void notifyTableChanged(const QString &table);
    // How many changes of these tables (lower case) were announced through this connection.
    quint64 changeCount(const QStringList &tables) const;
    // SQLite's count of commits by other connections to the file (PRAGMA data_version): it
    // differs between two calls when another process or connection changed the file meanwhile.
    qint64 dataVersion();
    // Changes whenever the lookup tables are dropped (each open), so that callers that keep a
    // pointer to one know when to ask again.
    quint64 lookupEpoch() const { return m_lookupEpoch; }

    // The cells that datasets over this connection read as empty because they could not read
    // what is stored there, each once, in the order met since the file was opened.
    const QList<UnreadableCell> &unreadableCells() const { return m_unreadableCells; }
    void noteUnreadableCell(const UnreadableCell &cell);

    // How long a statement waits for another process's lock before it fails.
    static constexpr int BusyTimeoutMs = 5000;

signals:
    void tableChanged(const QString &table);

private:
    void verifyFileHeader() const;
    void verifySchema();

    QString m_fileName = QStringLiteral("DataBase.mdb");
    SqliteDatabase m_db;
    QHash<QString, std::shared_ptr<LookupTable>> m_lookupTables;
    quint64 m_lookupEpoch = 1;
    QHash<QString, quint64> m_changes; // by lower-case table name
    QList<UnreadableCell> m_unreadableCells;
    QSet<QString> m_unreadableSeen; // table, column and key of each
};
