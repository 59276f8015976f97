/*
 * Opens, checks and closes the one database connection and keeps what hangs on it: shared lookup
 * tables, a change count per table and the unreadable cells met. open() closes first, then goes to
 * openFile() or openServer(), which put the database in m_db and take it out again when the schema
 * check refuses it. Writes of datasets and changes reported by a server meet in
 * notifyTableChanged(), which raises the count and invalidates the lookup table before the signal
 * goes out.
 */
#include "data/datasets/Connection.h"

#include "data/datasets/LookupTable.h"
#include "data/engines/Postgres.h"
#include "data/engines/Sqlite.h"
#include "data/schema/Schema.h"
#include "data/schema/SchemaVersion.h"
#include "data/sql/DataError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

Connection::Connection(QObject *parent) : QObject(parent) { }

Connection::~Connection() = default;

void Connection::open()
{
    // Also lifts a write refusal. The two lists below are not cleared by close(), so they can
    // still be read after it; a new open starts them empty.
    close();
    m_unreadableCells.clear();
    m_unreadableSeen.clear();
    if (m_location.isServer())
        openServer();
    else
        openFile();
}

void Connection::openServer()
{
    // Opened in a local and moved into m_db once open() has returned, so a failed connection
    // leaves m_db null.
    auto db = std::make_unique<PostgresDatabase>();
    db->open(m_location.connectionString(), m_location.displayText(), m_askPassword);
    m_db = std::move(db);
    try {
        verifySchema(QStringLiteral("\nБаза данных «%1» создана не этой программой. Создайте "
                                    "её таблицы командой «orventa-cli init --database».")
                             .arg(m_location.displayText()));
        secureServerObjects();
    } catch (const DataError &) {
        m_db.reset();
        throw;
    }
    // Queued: a notification is read in the middle of some statement, whose caller must not see
    // lookups dropped under it.
    static_cast<PostgresDatabase *>(m_db.get())->setChangeListener([this](const QString &table) {
        // The name is captured by value because the reference ends with the listener call. With
        // `this` as the context, Qt drops the queued call when the connection object is destroyed
        // first.
        QMetaObject::invokeMethod(
                this, [this, table] { changedElsewhere(table); }, Qt::QueuedConnection);
    });
}

void Connection::secureServerObjects()
{
    // A first column other than 0 means the functions already have the current form, and nothing
    // is written. No row counts as not yet done.
    const std::unique_ptr<Query> check = m_db->prepare(Schema::serverObjectsCheck());
    if (check->step() && check->int64(0))
        return;
    // Members that inherit the owner's role pass as the owner does. to_regclass gives null for a
    // table that does not exist, so no row comes back and the database is refused.
    const std::unique_ptr<Query> owner = m_db->prepare(QStringLiteral(
            "SELECT pg_catalog.pg_has_role(c.relowner, 'USAGE') FROM pg_catalog.pg_class c"
            " WHERE c.oid = pg_catalog.to_regclass('public.\"Uch_plan\"')"));
    if (!owner->step() || !owner->int64(0))
        throw DataError(QStringLiteral("База данных «%1» создана прежней версией программы: её "
                                       "функции на сервере не защищены от подмены другими "
                                       "пользователями. Её владелец должен обновить её командой "
                                       "«orventa-cli upgrade %1» или открыв её в программе.")
                                .arg(m_location.displayText()));
    // One transaction, so that a failing statement leaves the functions as they were before the
    // first.
    m_db->beginWrite();
    try {
        for (const QString &statement : Schema::secureServerStatements())
            m_db->exec(statement);
        m_db->commit();
    } catch (...) {
        m_db->rollback();
        throw;
    }
}

// As a write through this connection would: lookups into the table read it again, datasets
// derive their lookup values again and know their rows may be out of date.
void Connection::changedElsewhere(const QString &table)
{
    // The call was queued, so the connection may have been closed in the meantime.
    if (!isOpen())
        return;
    notifyTableChanged(table);
    emit tableChangedElsewhere(table);
}

Database &Connection::database()
{
    if (!m_db)
        throw DataError(QStringLiteral("Нет соединения с базой данных"));
    return *m_db;
}

bool Connection::mayWrite(const QString &table) const
{
    return m_db && m_writeRefusal.isEmpty() && m_db->mayWrite(table);
}

void Connection::checkMayWrite(const QString &table) const
{
    if (mayWrite(table))
        return;
    // The message given to refuseWrites() goes first, as it tells the cause; the other one only
    // names the table, in Russian when the schema declares it.
    if (!m_writeRefusal.isEmpty())
        throw DataError(m_writeRefusal, DataError::Kind::ReadOnly);
    const TableDecl *decl = Schema::table(table);
    throw DataError(QStringLiteral("Изменять таблицу «%1» нельзя: вы подключены к базе данных "
                                   "только для чтения. Обратитесь к администратору базы данных, "
                                   "если вам нужно вносить изменения.")
                            .arg(decl ? decl->russianName : table),
                    DataError::Kind::ReadOnly);
}

void Connection::openFile()
{
    const QString fileName = m_location.fileName();
    const QFileInfo info(fileName);
    if (!info.exists()) {
        throw DataError(QStringLiteral("Файл базы данных «%1» не найден в папке «%2».\n"
                                       "Запустите программу из папки, в которой лежит файл "
                                       "базы данных, или создайте новый файл командой "
                                       "«orventa-cli init».")
                                .arg(fileName, QDir::toNativeSeparators(QDir::currentPath())));
    }
    // Comes before SQLite because SQLite takes an empty file for a valid empty database, and
    // quick_check would pass it.
    verifyFileHeader();
    auto db = std::make_unique<SqliteDatabase>();
    db->open(fileName, SqliteDatabase::OpenMode::ReadWriteExisting);
    sqlite3_busy_timeout(db->handle(), BusyTimeoutMs);
    try {
        SqliteStatement check(*db, QStringLiteral("PRAGMA quick_check"));
        if (check.step() && check.text(0) != u"ok") {
            throw DataError(QStringLiteral("Файл базы данных «%1» повреждён: %2.\n"
                                           "Восстановите его из резервной копии.")
                                    .arg(fileName, check.text(0)),
                            SQLITE_CORRUPT);
        }
    } catch (const DataError &error) {
        // The low byte of an extended SQLite code is its primary code: SQLITE_CORRUPT_INDEX is
        // 779, and 779 & 0xff is 11, SQLITE_CORRUPT. Other errors, such as a lock that outlasts
        // the timeout, pass on unchanged.
        if ((error.sqliteCode() & 0xff) == SQLITE_NOTADB
            || (error.sqliteCode() & 0xff) == SQLITE_CORRUPT)
            throw DataError(QStringLiteral("Файл базы данных «%1» повреждён или не является базой "
                                           "данных SQLite.\nВосстановите его из резервной копии.")
                                    .arg(fileName),
                            error.sqliteCode());
        throw;
    }
    // verifySchema() works on m_db, so it is set before the check and reset when the check throws.
    m_db = std::move(db);
    try {
        verifySchema(QStringLiteral("\nФайл «%1» создан не этой программой или повреждён. "
                                    "Создайте новый файл командой «orventa-cli init».")
                             .arg(fileName));
        // SQLite keeps this setting per connection and does not store it in the file, so it is
        // made at each open.
        m_db->exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        static_cast<SqliteDatabase *>(m_db.get())->installUnicodeLike();
    } catch (const DataError &) {
        m_db.reset();
        throw;
    }
}

void Connection::refuseWrites(const QString &message)
{
    m_writeRefusal = message;
    if (m_db && m_db->engine() == Database::Engine::Sqlite)
        m_db->exec(QStringLiteral("PRAGMA query_only = ON"));
}

void Connection::close()
{
    m_writeRefusal.clear();
    // The lookup tables were made over *m_db, so they go before it, and the new epoch tells
    // holders of a pointer to ask again. m_changes stays: its counts run on across a reopen.
    m_lookupTables.clear();
    ++m_lookupEpoch;
    m_db.reset();
}

void Connection::verifyFileHeader() const
{
    const QString fileName = m_location.fileName();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw DataError(QStringLiteral("Не удалось открыть файл базы данных «%1»: %2.\n"
                                       "Проверьте права доступа к файлу.")
                                .arg(fileName, file.errorString()));
    }
    const QByteArray head = file.read(32);
    // The length is given because the zero byte at the end belongs to the signature. A file
    // shorter than 16 bytes fails the comparison and ends at the last error below.
    static const QByteArray sqliteMagic("SQLite format 3\0", 16);
    if (head.startsWith(sqliteMagic))
        return;
    if (head.mid(4, 15) == QByteArrayLiteral("Standard Jet DB")
        || head.mid(4, 15) == QByteArrayLiteral("Standard ACE DB")) {
        throw DataError(QStringLiteral("Файл «%1» — база данных Microsoft Access от прежней версии "
                                       "программы. Эта версия работает с базой данных SQLite: "
                                       "перенесите данные в новый файл, созданный командой "
                                       "«orventa-cli init».")
                                .arg(fileName),
                        SQLITE_NOTADB);
    }
    throw DataError(QStringLiteral("Файл «%1» не является базой данных программы "
                                   "(файл пуст, повреждён или имеет другой формат).\n"
                                   "Восстановите файл из резервной копии или создайте новый "
                                   "командой «orventa-cli init».")
                            .arg(fileName),
                    SQLITE_NOTADB);
}

void Connection::verifySchema(const QString &hint)
{
    // A database of another version has other tables: said before any table is missed.
    SchemaVersion::requireCurrent(
            *m_db, m_location.isServer() ? m_location.displayText() : m_location.fileName());
    Schema::verify(*m_db, hint);
}

LookupTable &Connection::lookupTable(const QString &table)
{
    auto it = m_lookupTables.find(table);
    // database() throws before anything is inserted when the connection is closed. A table once
    // made stays the same object until close(): a change invalidates it in place.
    if (it == m_lookupTables.end())
        it = m_lookupTables.insert(table, std::make_shared<LookupTable>(database(), table));
    return *it.value();
}

void Connection::noteUnreadableCell(const UnreadableCell &cell)
{
    // The '#' keeps a row number apart from a key: row 7 without a key gives "#7", key 7 gives
    // "7".
    const QString id = cell.table.toLower() + QLatin1Char('\n') + cell.column.toLower()
            + QLatin1Char('\n')
            + (cell.key.isValid() ? cell.key.toString()
                                  : QLatin1Char('#') + QString::number(cell.row));
    if (m_unreadableSeen.contains(id))
        return;
    m_unreadableSeen.insert(id);
    m_unreadableCells.append(cell);
}

quint64 Connection::changeCount(const QStringList &tables) const
{
    // The counts only grow, so an equal sum means that none of the tables changed: counts 2 and 3
    // give 5, and a change of either gives 6. A table not yet changed counts as 0.
    quint64 count = 0;
    for (const QString &table : tables)
        count += m_changes.value(table);
    return count;
}

qint64 Connection::dataVersion()
{
    return m_db ? m_db->dataVersion() : -1;
}

void Connection::notifyTableChanged(const QString &table)
{
    ++m_changes[table.toLower()];
    const auto it = m_lookupTables.constFind(table);
    if (it != m_lookupTables.constEnd())
        it.value()->invalidate();
    emit tableChanged(table);
}
