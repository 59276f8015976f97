/*
 * Builds the whole CSV text in one string, record by record, and encodes it as UTF-8 at the end.
 * Heading texts go straight to appendRecord(), while rows and totals pass through fieldText()
 * first; quoted() has the last word on each field. write() runs Sheet::check() before any of this
 * and leaves the file itself to saveBytes().
 */
#include "spreadsheet/CsvWriter.h"

#include "spreadsheet/FileOutput.h"

#include <QDate>

using namespace Spreadsheet;

namespace {

QString quoted(const QString &field)
{
    // A comma needs no quotes because the separator is ";", so decimal numbers stay bare.
    const bool needsQuotes = field.contains(u';') || field.contains(u'"') || field.contains(u'\n')
            || field.contains(u'\r')
            || (!field.isEmpty() && (field.front().isSpace() || field.back().isSpace()));
    if (!needsQuotes)
        return field;
    QString text = field;
    text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

QString fieldText(const QVariant &value, const Column &column)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Integers follow the column's decimals as doubles do: 5 in a Number column with two
        // decimals becomes "5,00".
        if (column.kind == Kind::Number && column.decimals > 0)
            return numberText(value.toDouble(), column.decimals);
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble(), column.kind == Kind::Integer ? 0 : column.decimals);
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::Bool:
        return value.toBool() ? column.trueText : column.falseText;
    default:
        return value.toString();
    }
}

void appendRecord(QString &out, const QStringList &fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += u';';
        out += quoted(fields.at(i));
    }
    out += QStringLiteral("\r\n");
}

// Goes by the columns, not the values: value() yields an invalid QVariant past the end of a short
// row, so the record still gets a field, empty, for each column.
void appendValues(QString &out, const QVariantList &values, const QList<Column> &columns)
{
    QStringList fields;
    for (qsizetype c = 0; c < columns.size(); ++c)
        fields.append(fieldText(values.value(c), columns.at(c)));
    appendRecord(out, fields);
}

} // namespace

namespace CsvWriter {

QByteArray bytes(const Sheet &sheet)
{
    QString text;
    for (const QStringList &row : sheet.headingTexts())
        appendRecord(text, row);
    for (const QVariantList &row : sheet.rows)
        appendValues(text, row, sheet.columns);
    if (!sheet.totals.isEmpty())
        appendValues(text, sheet.totals, sheet.columns);
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

bool write(const Sheet &sheet, const QString &fileName, QString *error)
{
    // bytes() does no checking of its own; a description with misplaced heading cells or surplus
    // values has to stop here.
    if (const QString problem = sheet.check(); !problem.isEmpty()) {
        *error = QStringLiteral("Таблицу нельзя записать: %1").arg(problem);
        return false;
    }
    return saveBytes(fileName, bytes(sheet), error);
}

} // namespace CsvWriter
