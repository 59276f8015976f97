/*
 * Serves rows held in memory through one cursor, m_row, which value() reads and setRows() resets.
 */
#include "reporting/TableReportSource.h"

#include "reports/ValueFormat.h"

TableReportSource::TableReportSource(QString name, QList<Column> columns)
    : m_name(std::move(name)), m_columns(std::move(columns))
{ }

int TableReportSource::fieldIndex(const QString &field) const
{
    // The match is exact, case included; with duplicate names the first column wins.
    for (int i = 0; i < int(m_columns.size()); ++i)
        if (m_columns.at(i).name == field)
            return i;
    return -1;
}

QVariant TableReportSource::value(int field) const
{
    if (eof() || field < 0 || field >= int(m_columns.size()))
        return {};
    // QList::value gives a null QVariant when the row has fewer values than there are columns.
    return m_rows.at(m_row).value(field);
}

QString TableReportSource::displayText(int field) const
{
    return Reports::plainText(value(field));
}

std::optional<FieldType> TableReportSource::fieldType(const QString &field) const
{
    const int index = fieldIndex(field);
    return index < 0 ? std::nullopt : std::optional<FieldType>(m_columns.at(index).type);
}

void TableReportSource::setRows(QList<QVariantList> rows)
{
    m_rows = std::move(rows);
    // An empty list makes eof() true at once.
    m_row = 0;
}
