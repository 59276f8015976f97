#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The tables of DataBase.mdb as the program declares them. The same declaration creates a new
// file (orventa-cli init) and checks an existing one before any dataset opens.

enum class ColumnType {
    AutoNumber, // INTEGER PRIMARY KEY AUTOINCREMENT, assigned by the database: any 64-bit integer
    Integer, // 32-bit signed integer; a reference to a key holds any key (see isReference)
    Text, // Unicode text of up to 50 characters
    Date, // a calendar date, stored as 'YYYY-MM-DD' text
    Boolean, // yes/no, stored as 0 or 1
};

struct ColumnDecl
{
    QString name;
    ColumnType type;
};

struct TableDecl
{
    QString name;
    QString russianName; // how messages name the table: "Кафедры"
    QList<ColumnDecl> columns;

    const ColumnDecl *column(const QString &name) const;
    QString keyColumn() const; // the AutoNumber column
};

// A reference column of one table to the key of another.
struct ReferenceDecl
{
    QString table;
    QString column;
    QString referencedTable;
};

namespace Schema {

const QList<TableDecl> &tables();
const TableDecl *table(const QString &name);
const QList<ReferenceDecl> &references();
// Whether a column of a table refers to the key of another table.
bool isReference(const QString &table, const QString &column);

// SQL type text written into a new file for each column type.
QString sqlType(ColumnType type);
// Whether a declared type read back from a file (PRAGMA table_info) matches the column type.
bool typeMatches(ColumnType type, const QString &declaredType);
QString typeName(ColumnType type); // for messages: "целое число", "дата"...

// CREATE TABLE statements, in an order that respects the references.
QStringList createStatements();

} // namespace Schema
