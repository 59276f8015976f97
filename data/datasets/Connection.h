#pragma once

#include "data/engines/Postgres.h"
#include "data/schema/UnreadableCells.h"
#include "data/sql/Database.h"
#include "data/sql/DatabaseLocation.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class LookupTable;

// The one connection to the program's database: the file DataBase.mdb (SQLite) or a database on a
// PostgreSQL server, as the location says. Opening never creates anything: the file must exist
// and be an SQLite database, the server database must be reachable; either must hold every
// declared table and column with its declared type (data/schema/Schema.h); otherwise open() throws
// a DataError saying what is wrong and leaves the database untouched.
//
// Every write of a dataset goes through this connection and is announced by tableChanged(), so
// that lookups into that table see the change at their next read. A change another client made
// to a server database is announced by tableChanged() and then tableChangedElsewhere() once the
// program is back in its event loop; dataVersion() has moved on as soon as it was seen.
class Connection : public QObject
{
    Q_OBJECT

public:
    using PasswordProvider = std::function<QString(const QString &displayText)>;

    explicit Connection(QObject *parent = nullptr);
    ~Connection() override;

    void setLocation(const DatabaseLocation &location) { m_location = location; }
    const DatabaseLocation &location() const { return m_location; }
    // A file, resolved against the current directory, as given.
    void setFileName(const QString &fileName) { m_location = DatabaseLocation::file(fileName); }
    QString fileName() const { return m_location.fileName(); }
    // Asked for a server's password when .pgpass, PGPASSWORD and the location give none; the
    // password is handed to libpq and kept nowhere else.
    void setPasswordProvider(PasswordProvider provider) { m_askPassword = std::move(provider); }

    void open();
    void close();
    bool isOpen() const { return m_db && m_db->isOpen(); }

    // Throws DataError when not open.
    Database &database();
    // Whether the user may add, change and delete rows of a table: false for a reading role.
    bool mayWrite(const QString &table) const;
    // Throws the message a refused add, edit or delete shows when mayWrite(table) is false.
    void checkMayWrite(const QString &table) const;
    // From now on, until close(), every write is refused with the message (the file was found
    // damaged): datasets through mayWrite() and checkMayWrite(), any other statement by SQLite
    // itself (PRAGMA query_only).
    void refuseWrites(const QString &message);
    QString writeRefusal() const { return m_writeRefusal; }

    // All rows of a table, key-sorted, for lookup fields. Built at first use, rebuilt after the
    // table changes, dropped at a close. Throws DataError when not open.
    LookupTable &lookupTable(const QString &table);

    void notifyTableChanged(const QString &table);
    // How many changes of these tables (lower case) were announced through this connection.
    quint64 changeCount(const QStringList &tables) const;
    // The count of commits by other connections (SQLite's PRAGMA data_version, a server's
    // notifications): it differs between two calls when another process or connection changed
    // the database meanwhile.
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
    static_assert(BusyTimeoutMs == PostgresDatabase::LockTimeoutMs);

signals:
    void tableChanged(const QString &table);
    // Another client changed a table of the server database (never for this connection's own
    // writes, never for a file).
    void tableChangedElsewhere(const QString &table);

private:
    void openFile();
    void openServer();
    void verifyFileHeader() const;
    void verifySchema(const QString &hint);
    // A server database of an earlier program keeps its functions where others may plant their
    // own (Schema::secureServerStatements): its owner brings it to the current form at once,
    // anyone else is refused until then.
    void secureServerObjects();
    void changedElsewhere(const QString &table);

    DatabaseLocation m_location = DatabaseLocation::file(QStringLiteral("DataBase.mdb"));
    PasswordProvider m_askPassword;
    std::unique_ptr<Database> m_db;
    QString m_writeRefusal;
    QHash<QString, std::shared_ptr<LookupTable>> m_lookupTables;
    quint64 m_lookupEpoch = 1;
    QHash<QString, quint64> m_changes; // by lower-case table name
    QList<UnreadableCell> m_unreadableCells;
    QSet<QString> m_unreadableSeen; // table, column and key of each
};
