#pragma once

#include "data/sql/Database.h"

#include <QList>
#include <QString>
#include <QStringList>

// The tables of DataBase.mdb as the program declares them. The same declaration creates a new
// file or a new server database (orventa-cli init) and checks an existing one before any dataset
// opens. On a server the names are quoted, so they keep their case; keys come from identity
// columns that take a given value too (a copy keeps its keys), texts compare byte by byte as in
// the file, and every change of a table is notified to the other clients.

enum class ColumnType {
    AutoNumber, // INTEGER PRIMARY KEY AUTOINCREMENT, assigned by the database: any 64-bit integer
    Integer, // 32-bit signed integer; a reference to a key holds any key (see isReference)
    Text, // Unicode text of up to Schema::TextSize characters
    Date, // a calendar date, stored as 'YYYY-MM-DD' text
    Boolean, // yes/no, stored as 0 or 1
};

struct ColumnDecl
{
    QString name;
    ColumnType type;
    int since = 0; // the schema version that added the column (data/schema/SchemaVersion.h)
    // A text column of digits kept as typed, which older files (before version 2, or the
    // Access files of the older program) hold as integers: the width those integers are padded
    // to with zeros (paddedDigits). 0 for every other column.
    int digits = 0;
};

struct TableDecl
{
    QString name;
    QString russianName; // how messages name the table: "Кафедры"
    QList<ColumnDecl> columns;
    int since = 0; // the schema version that added the table

    const ColumnDecl *column(const QString &name) const;
    QString keyColumn() const; // the AutoNumber column
};

// A reference column of one table to the key of another.
struct ReferenceDecl
{
    QString table;
    QString column;
    QString referencedTable;
    bool cascade = false; // deleting the referenced row deletes this one (else it is refused)
};

namespace Schema {

// Characters of a text column: 255 from version 3 on (50 before, which cut long names).
inline constexpr int TextSize = 255;

const QList<TableDecl> &tables();
const TableDecl *table(const QString &name);
const QList<ReferenceDecl> &references();
// Whether a column of a table refers to the key of another table.
bool isReference(const QString &table, const QString &column);

// SQL type text written into a new database for each column type; a reference to a key takes the
// key's type.
QString sqlType(ColumnType type, Database::Engine engine = Database::Engine::Sqlite,
                bool reference = false);
// Whether a declared type read back from a database (PRAGMA table_info, format_type) matches the
// column type.
bool typeMatches(ColumnType type, const QString &declaredType);
QString typeName(ColumnType type); // for messages: "целое число", "дата"...

// An integer of an older file as a column of digits holds it: from 0 and with fewer digits than
// `digits`, padded with zeros (512 -> "0512" for 4); any other its decimal text ("-12").
QString paddedDigits(qint64 value, int digits);

// Throws DataError when the database lacks a declared table or column, or a column has another
// type; hint follows the message (what the user can do about it).
void verify(Database &db, const QString &hint);

// CREATE TABLE statements, in an order that respects the references, with their indexes; on a
// server also the program's objects of serverObjectStatements(); the version stamp of the current
// schema version last.
QStringList createStatements(Database::Engine engine = Database::Engine::Sqlite);
// One table's CREATE TABLE, and one column's definition as ALTER TABLE ADD COLUMN takes it.
QString createTableStatement(const TableDecl &table,
                             Database::Engine engine = Database::Engine::Sqlite);
QString columnDefinition(const TableDecl &table, const ColumnDecl &column,
                         Database::Engine engine = Database::Engine::Sqlite);
// The indexes of a table (each made only when missing): one per reference column, and the
// unique ones.
QStringList indexStatements(const TableDecl &table);
// The same indexes dropped (each only when present): a copy writes many rows faster without
// them and makes them again after the last row.
QStringList dropIndexStatements(const TableDecl &table);
// On a server, a table's references to other tables' keys as constraints apart from its CREATE
// TABLE, under the names the server gives those of CREATE TABLE ("Uch_plan_ID_prepoda_fkey"):
// dropped (each only when present), and made again, which checks every row at once. A copy
// writes many rows faster without them.
QStringList dropReferenceStatements(const TableDecl &table);
QStringList referenceStatements(const TableDecl &table);
// On a server, the trigger that notifies the other clients of a table's changes.
QString changeTriggerStatement(const TableDecl &table);

// On a server, the program's objects beside its tables, in the schema "orventa" of their own,
// which only its owner may write: the name search's LIKE (the operators ~~ and !~~ over
// folded_like(text, pattern)), the function the change triggers run, and those triggers. Every
// function has its search path fixed (pg_catalog, pg_temp) and qualifies what it calls, so a
// function another user plants (in public, say) never runs in its place.
QStringList serverObjectStatements();
// Brings a server database of an earlier program (those objects in public, found through the
// caller's search path) to that form, the roles' grants included; run by the owner, in one
// transaction. A database in that form already is made so again.
QStringList secureServerStatements();
// A query of one row and column: whether the server database's objects are in that form.
QString serverObjectsCheck();

// The two roles of a server database, and the grants that make them what they are: the editor
// may read and change every table, the reader may only read; neither, nor anyone else but the
// owner, may create objects in public or orventa.
inline constexpr const char *EditorRole = "orventa_editor";
inline constexpr const char *ReaderRole = "orventa_reader";
QStringList roleStatements();
// On a server: moves each table's identity past its highest key, so that rows written with their
// keys (a copy) leave the next key where the file would have it.
QString identitySyncStatement();

} // namespace Schema
