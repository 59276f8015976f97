/*
 * Reads, writes and checks the version number a database keeps of its own tables, on either
 * engine. read() turns a missing record into version 0, stampStatements() gives the SQL that
 * replaces the record, and requireCurrent() compares what read() returns with Current and throws
 * on a mismatch.
 */
#include "data/schema/SchemaVersion.h"

#include "data/sql/DataError.h"

#include <QDir>

namespace SchemaVersion {

int read(Database &db)
{
    if (db.engine() == Database::Engine::Sqlite) {
        const std::unique_ptr<Query> query = db.prepare(QStringLiteral("PRAGMA user_version"));
        return query->step() ? int(query->int64(0)) : 0;
    }
    // The SELECT below would fail on a missing table, so its absence is found from the column list
    // first.
    if (db.columnTypes(QLatin1String(ServerTable)).isEmpty())
        return 0;
    const std::unique_ptr<Query> query = db.prepare(
            QStringLiteral("SELECT max(\"version\") FROM \"%1\"").arg(QLatin1String(ServerTable)));
    // max() over an empty table still yields one row, holding null, so step() alone would not tell
    // that no version is recorded.
    return query->step() && !query->isNull(0) ? int(query->int64(0)) : 0;
}

QStringList stampStatements(Database::Engine engine, int version)
{
    if (engine == Database::Engine::Sqlite)
        return {QStringLiteral("PRAGMA user_version = %1").arg(version)};
    const QString table = QLatin1Char('"') + QLatin1String(ServerTable) + QLatin1Char('"');
    // The DELETE keeps the table at one row: stamping 4 over 3 leaves only 4. Without it read(),
    // which takes the maximum, would go on returning an old higher number after a lower stamp.
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"version\" integer NOT NULL)")
                    .arg(table),
            QStringLiteral("DELETE FROM %1").arg(table),
            QStringLiteral("INSERT INTO %1 (\"version\") VALUES (%2)").arg(table).arg(version)};
}

QString newerMessage(const QString &name, int version)
{
    return QStringLiteral("База данных «%1» записана более новой версией программы "
                          "(версия данных %2, эта программа знает версии до %3). Она не "
                          "изменена: откройте её в новой версии программы.")
            .arg(QDir::toNativeSeparators(name))
            .arg(version)
            .arg(Current);
}

void requireCurrent(Database &db, const QString &name)
{
    const int version = read(db);
    // A newer version is refused whatever tables exist: 5 against a Current of 4 throws here.
    if (version > Current)
        throw DataError(newerMessage(name, version));
    // Without the tables of the first version it is no database of the program at all: the
    // check of the tables says so.
    if (version < Current && !db.columnTypes(QStringLiteral("Uch_plan")).isEmpty())
        throw DataError(QStringLiteral("База данных «%1» записана прежней версией программы "
                                       "(версия данных %2, нужна %3). Откройте её в программе, "
                                       "она предложит обновить данные, или обновите их командой "
                                       "«orventa-cli upgrade %1»; перед обновлением файла "
                                       "сохраняется его копия.")
                                .arg(QDir::toNativeSeparators(name))
                                .arg(version)
                                .arg(Current));
}

} // namespace SchemaVersion
