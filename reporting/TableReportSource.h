#pragma once

#include "data/datasets/Field.h"
#include "reports/ReportDataSource.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

// A report data source over rows held in memory: the lines of a report that the program
// computes rather than reads from one dataset (the distributed load and its totals). Its fields
// are named and typed when it is made; every row has a value for each field, null where the row
// has none. Display texts are the values' plain texts, as the report engine writes them without
// a format; a null value is an empty text.
class TableReportSource : public ReportDataSource
{
public:
    struct Column
    {
        QString name;
        FieldType type = FieldType::Text;
    };

    TableReportSource(QString name, QList<Column> columns);

    QString name() const override { return m_name; }
    void openIfClosed() override { }
    void first() override { m_row = 0; }
    void next() override { ++m_row; }
    bool eof() const override { return m_row >= int(m_rows.size()); }
    int recordCount() const override { return int(m_rows.size()); }
    int fieldIndex(const QString &field) const override;
    // The current row's value; null past the last row.
    QVariant value(int field) const override;
    QString displayText(int field) const override;

    // The type of a field by name, for the spreadsheets; nullopt for a name it does not have.
    std::optional<FieldType> fieldType(const QString &field) const;
    const QList<Column> &columns() const { return m_columns; }

    // Replaces the rows (each as many values as there are columns, by column) and stands on the
    // first.
    void setRows(QList<QVariantList> rows);
    const QList<QVariantList> &rows() const { return m_rows; }

private:
    QString m_name;
    QList<Column> m_columns;
    QList<QVariantList> m_rows;
    int m_row = 0;
};
