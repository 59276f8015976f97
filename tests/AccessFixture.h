#pragma once

#include "importing/AccessReader.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

// An Access database of the older program for the tests, without an Access file: a reader of
// our own whose tables, columns and rows a test sets.

struct FakeTable
{
    QString name;
    QList<AccessColumn> columns;
    QList<QVariantList> rows;

    int column(const QString &columnName) const;
};

class FakeReader : public AccessReader
{
public:
    QList<FakeTable> data;

    QStringList tables() override;
    QList<AccessColumn> columns(const QString &table) override;
    void readRows(const QString &table,
                  const std::function<void(const QVariantList &values)> &row) override;

    // Throws DataError for a table it lacks.
    FakeTable &find(const QString &table);
    void set(const QString &table, int row, const QString &column, const QVariant &value);
    void removeColumn(const QString &table, const QString &column);
};

// A date and time in UTC, as the reader gives Date/Time values.
QDateTime at(int year, int month, int day, int hour = 0, int minute = 0);

// The seven tables as the older program's Access file holds them: keys and references as Long
// Integer, texts as Text (a name as Memo), dates as Date/Time, the coursework flag as Yes/No; the
// columns of Specials in another order; keys with gaps where rows were deleted; a teacher with
// nothing but a name; a column and a table that are not ours.
FakeReader oldProgramFile();
