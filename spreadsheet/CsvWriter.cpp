/*
 * Turns a sheet into semicolon-separated text in UTF-8, with each record ended by CR LF. Both
 * entry points run the same writer, which sends the byte order mark, then the headings, the rows
 * and the totals, collecting text and passing it to the device in pieces. One entry point collects
 * the bytes in memory; the other checks the sheet first and then writes through saveFile(), so a
 * failure part way leaves an earlier file as it was.
 */
#include "spreadsheet/CsvWriter.h"

#include "files/SaveFile.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QIODevice>

using namespace Spreadsheet;

namespace {

// The text is handed to the device in pieces of about this many characters, whole records each.
constexpr qsizetype PieceCharacters = 32 * 1024;

bool needsQuotes(QStringView field)
{
    // front() and back() below need at least one character.
    if (field.isEmpty())
        return false;
    if (field.front().isSpace() || field.back().isSpace())
        return true;
    for (const QChar c : field) {
        const char16_t u = c.unicode();
        if (u == u';' || u == u'"' || u == u'\n' || u == u'\r')
            return true;
    }
    return false;
}

// A quote inside a quoted field is doubled: a"b becomes "a""b".
void appendField(QString &out, QStringView field)
{
    if (!needsQuotes(field)) {
        out += field;
        return;
    }
    out += u'"';
    for (const QChar c : field) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
}

void appendInteger(QString &out, qint64 value)
{
    out += QString::number(value);
}

// The field of a value: what fieldText() of the earlier writer gave, appended as it is made.
void appendValue(QString &out, const QVariant &value, const Column &column)
{
    // Adds nothing, but the caller still writes the separators, so the later fields keep their
    // columns.
    if (!value.isValid() || value.isNull())
        return;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Whole numbers in a Number column with decimals get the same form as doubles there.
        // Otherwise an unsigned 64-bit value is written by toString(), as one above
        // 9223372036854775807 does not fit the qint64 of appendInteger().
        if (column.kind == Kind::Number && column.decimals > 0)
            appendNumberText(out, value.toDouble(), column.decimals);
        else if (value.typeId() == QMetaType::ULongLong)
            out += value.toString();
        else
            appendInteger(out, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        // Digits, a sign and a comma only: never quoted.
        appendNumberText(out, value.toDouble(), column.kind == Kind::Integer ? 0 : column.decimals);
        return;
    case QMetaType::QDate:
        appendField(out, value.toDate().toString(QStringLiteral("dd.MM.yyyy")));
        return;
    case QMetaType::Bool:
        appendField(out, value.toBool() ? column.trueText : column.falseText);
        return;
    case QMetaType::QString:
        appendField(out, *static_cast<const QString *>(value.constData()));
        return;
    default:
        appendField(out, value.toString());
        return;
    }
}

void appendValues(QString &out, const QVariantList &values, const QList<Column> &columns)
{
    // The columns set the field count, not the values: with three columns, the values 1 and 2 give
    // "1;2;", and values past the last column are dropped.
    for (qsizetype c = 0; c < columns.size(); ++c) {
        if (c > 0)
            out += u';';
        if (c < values.size())
            appendValue(out, values.at(c), columns.at(c));
    }
    out += QStringLiteral("\r\n");
}

void appendRecord(QString &out, const QStringList &fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += u';';
        appendField(out, fields.at(i));
    }
    out += QStringLiteral("\r\n");
}

// Writes the sheet to the device piece by piece. False when the device refused a piece, or with
// *problem set at a row that does not fit the columns.
bool writeTo(const Sheet &sheet, QIODevice &device, QString *problem)
{
    QString text;
    text.reserve(PieceCharacters + 4096);
    QByteArray bytes;
    // Called only between records, so a surrogate pair is never split between two UTF-8
    // conversions. A partial write counts as a refusal.
    const auto hand = [&] {
        bytes = text.toUtf8();
        text.clear();
        return device.write(bytes) == bytes.size();
    };
    if (device.write("\xEF\xBB\xBF", 3) != 3)
        return false;
    for (const QStringList &row : sheet.headingTexts())
        appendRecord(text, row);
    SheetRows rows(sheet);
    while (const QVariantList *values = rows.next()) {
        appendValues(text, *values, sheet.columns);
        if (text.size() >= PieceCharacters && !hand())
            return false;
    }
    // The row loop ends both after the last row and at a bad one. Null here means a bad row; an
    // empty list means there is no totals record to write.
    const QVariantList *totals = rows.totals();
    if (!totals) {
        *problem = rows.problem();
        return false;
    }
    if (!totals->isEmpty())
        appendValues(text, *totals, sheet.columns);
    return hand();
}

} // namespace

namespace CsvWriter {

QByteArray bytes(const Sheet &sheet)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QString problem;
    writeTo(sheet, buffer, &problem);
    return bytes;
}

bool write(const Sheet &sheet, const QString &fileName, QString *error)
{
    const auto refused = [&](const QString &problem) {
        *error = QStringLiteral("Таблицу нельзя записать: %1").arg(problem);
        return false;
    };
    // Checked before saveFile(), so a sheet that fails here never touches the file.
    if (const QString problem = sheet.check(); !problem.isEmpty())
        return refused(problem);
    QString problem;
    QString reason;
    const bool saved = saveFile(fileName, &reason, [&](QIODevice &device, QString *) {
        return writeTo(sheet, device, &problem);
    });
    // Comes before the test of saved: a bad row also makes saveFile() fail, but with reason left
    // empty, since the callback puts its message in problem instead.
    if (!problem.isEmpty())
        return refused(problem);
    if (!saved)
        *error = QStringLiteral("Не удалось записать файл «%1»: %2")
                         .arg(QDir::toNativeSeparators(fileName), reason);
    return saved;
}

} // namespace CsvWriter
