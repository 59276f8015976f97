#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class Connection;
class DataError;

// The writes of a dataset to its update table: an INSERT of a new row, an UPDATE of the changed
// columns, a DELETE. An UPDATE or a DELETE also requires every column to hold what was read, so
// that it changes nothing when another user has changed or deleted the row meanwhile; that, and a
// refused reference, is reported as a DataError in the user's words.
//
// A statement is built apart from running it, as a text with a "?" for each value and the values
// to bind in that order; the same text runs on both engines. Rows are given as the values of the
// columns, in the columns' order. In a row as read, a cell that was not read exactly is given as
// the StoredValue it was read from (data/sql/Database.h): the condition then asks for that very
// value.
class SqlWriter
{
public:
    struct Column
    {
        QString name;
        bool autoNumber = false; // assigned by the database: an INSERT leaves it out
    };
    struct Statement
    {
        QString text; // empty when there is nothing to write
        QVector<QVariant> values;
    };

    // keyColumn: the column of the row's key, -1 when the table has none.
    SqlWriter(Connection *connection, QString table, QVector<Column> columns, int keyColumn);

    Statement insertStatement(const QVector<QVariant> &row) const;
    // Sets the changed columns of a row that was read as `read`.
    Statement updateStatement(const QVector<QVariant> &row, const QVector<bool> &changed,
                              const QVector<QVariant> &read) const;
    Statement deleteStatement(const QVector<QVariant> &read) const;

    // Run the statements through the connection. Each throws DataError when the database refuses
    // it; update and remove also when the row is no longer as it was read. insert returns the key
    // the database gave the new row.
    qint64 insert(const QVector<QVariant> &row);
    void update(const QVector<QVariant> &row, const QVector<bool> &changed,
                const QVector<QVariant> &read);
    void remove(const QVector<QVariant> &read);

    // The refusal a DELETE of the row with this key would meet, in the same words: the tables
    // whose rows refer to it. Empty when none does (or there is no key).
    QString deleteRefusal(const QVariant &key) const;
    // «Table» names of the tables with a row that refers to this key.
    QStringList referringTables(const QVariant &key) const;

private:
    struct Outcome
    {
        qint64 rowsChanged;
        qint64 insertedKey;
    };
    Outcome execute(const Statement &statement, const QVector<QVariant> &row, bool deleting);
    QString unchangedRowCondition(const QVector<QVariant> &read, QVector<QVariant> *values) const;
    int columnIndex(const QString &name) const;
    static QString deleteRefusalText(const QStringList &tables);
    [[noreturn]] void throwWriteError(const DataError &error, const QVector<QVariant> &row,
                                      bool deleting) const;

    Connection *m_connection;
    QString m_table;
    QVector<Column> m_columns;
    int m_keyColumn;
};
