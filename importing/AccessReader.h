#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// Reading a Microsoft Access database (Jet 3, Jet 4 or ACE): its tables, their columns and their
// rows of typed values. MdbReader reads real files through mdbtools; tests feed the importer
// through a reader of their own.
//
// Values, by column type (an invalid QVariant is a null):
//   Yes/No -> bool;  Byte, Integer, Long Integer -> qint64;  Single, Double, Currency, Decimal ->
//   double;  Date/Time -> QDateTime in UTC (an invalid one when the stored number is no date);
//   Text, Memo -> QString (a text of no characters reads as a null);  anything else ->
//   QByteArray.
// Every failure throws DataError with a message for the user.

enum class AccessType {
    Boolean,
    Byte,
    Integer,
    LongInteger,
    Currency,
    Single,
    Double,
    DateTime,
    Binary,
    Text,
    OleObject,
    Memo,
    ReplicationId,
    Decimal,
    Other,
};

// The type as Access names it in Russian: "Длинное целое", "Дата/время"...
QString accessTypeName(AccessType type);

struct AccessColumn
{
    QString name;
    AccessType type;
};

class AccessReader
{
public:
    virtual ~AccessReader() = default;

    // The user tables (no system tables), in the file's order.
    virtual QStringList tables() = 0;
    // The columns of a table in their order; the table is named exactly as tables() names it.
    virtual QList<AccessColumn> columns(const QString &table) = 0;
    // Calls `row` for every row of the table with its values in the order of columns().
    virtual void readRows(const QString &table,
                          const std::function<void(const QVariantList &values)> &row)
            = 0;
};
