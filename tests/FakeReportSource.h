#pragma once

#include "reports/ReportDataSource.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

// An in-memory report data source for the engine's tests. It moves like a dataset: next() on
// the last row sets eof and stays there. Booleans display as "Да"/"Нет", dates as dd.MM.yyyy.
class FakeReportSource : public ReportDataSource
{
public:
    FakeReportSource(QString name, QStringList fields, QList<QVariantMap> rows = {});

    void setRows(QList<QVariantMap> rows);
    void setOpen(bool open) { m_open = open; }
    bool isOpen() const { return m_open; }
    int openCalls() const { return m_openCalls; }
    // -1 when there are no rows.
    int currentRow() const { return m_row; }
    void setCurrentRow(int row);

    QString name() const override { return m_name; }
    void openIfClosed() override;
    void first() override;
    void next() override;
    bool eof() const override { return m_eof; }
    int recordCount() const override { return int(m_rows.size()); }
    // A field's place is its place in the list the source was made with.
    int fieldIndex(const QString &field) const override { return int(m_fields.indexOf(field)); }
    QVariant value(int field) const override;
    QString displayText(int field) const override;

private:
    QString m_name;
    QStringList m_fields;
    QList<QVariantMap> m_rows;
    int m_row = -1;
    bool m_eof = true;
    bool m_open = true;
    int m_openCalls = 0;
};
