/*
 * Walks a list of in-memory rows with a row index and an eof flag: setRows() and first() put both
 * at the start, next() moves them, and value() and displayText() read the row the index points to.
 */
#include "FakeReportSource.h"

#include <QDate>

FakeReportSource::FakeReportSource(QString name, QStringList fields, QList<QVariantMap> rows)
    : m_name(std::move(name)), m_fields(std::move(fields))
{
    setRows(std::move(rows));
}

void FakeReportSource::setRows(QList<QVariantMap> rows)
{
    m_rows = std::move(rows);
    m_row = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
}

void FakeReportSource::setCurrentRow(int row)
{
    m_row = row;
    m_eof = m_rows.isEmpty();
}

void FakeReportSource::openIfClosed()
{
    ++m_openCalls;
    m_open = true;
}

void FakeReportSource::first()
{
    m_row = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
}

void FakeReportSource::next()
{
    // With two rows, the first call goes from row 0 to 1; the second stays on 1 and sets eof, so
    // value() still reads the last row.
    if (m_row + 1 < m_rows.size())
        ++m_row;
    else
        m_eof = true;
}

QVariant FakeReportSource::value(int field) const
{
    if (!m_open || m_row < 0)
        return QVariant();
    return m_rows.at(m_row).value(m_fields.at(field));
}

QString FakeReportSource::displayText(int field) const
{
    const QVariant v = value(field);
    if (!v.isValid())
        return QString();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет");
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    return v.toString();
}
