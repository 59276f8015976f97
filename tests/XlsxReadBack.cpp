/*
 * Runs a Python script on a workbook, parses the JSON it prints and lets tests pick cells and rows
 * out of it. A failure is reported in the book's error text and leaves the sheets empty, so a test
 * should check the error first. Cells are looked up by addresses such as "B3", which xlsxRow()
 * builds with columnLetters().
 */
#include "XlsxReadBack.h"

#include <QJsonDocument>
#include <QProcess>

XlsxBook readXlsx(const QString &fileName)
{
    XlsxBook book;
    QProcess reader;
    reader.start(QStringLiteral(ORVENTA_PYTHON3),
                 {QStringLiteral(ORVENTA_SOURCE_DIR "/tests/xlsx_dump.py"), fileName});
    // Also true when Python could not be started at all; errorString() then tells the reason,
    // while a failing script explains itself on standard error.
    if (!reader.waitForFinished(60000) || reader.exitStatus() != QProcess::NormalExit
        || reader.exitCode() != 0) {
        book.error = QStringLiteral("xlsx_dump.py: %1 %2")
                             .arg(reader.errorString(),
                                  QString::fromUtf8(reader.readAllStandardError()));
        return book;
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(reader.readAllStandardOutput(), &parse);
    if (parse.error != QJsonParseError::NoError) {
        book.error = parse.errorString();
        return book;
    }
    book.sheets = document.object().value(QStringLiteral("sheets")).toArray();
    return book;
}

QJsonObject xlsxCell(const QJsonObject &sheet, const QString &address)
{
    return sheet.value(QStringLiteral("cells")).toObject().value(address).toObject();
}

QString columnLetters(int column)
{
    QString letters;
    // Letters count from 1 and have no zero, hence n - 1: 28 gives 'B' (27 % 26 = 1), then n = 27
    // / 26 = 1 gives 'A', so "AB".
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

QJsonArray xlsxRow(const QJsonObject &sheet, int row)
{
    QJsonArray values;
    const int columns = sheet.value(QStringLiteral("maxColumn")).toInt();
    // Cells that hold nothing still take their place, so index c - 1 is column c.
    for (int c = 1; c <= columns; ++c)
        values.append(xlsxCell(sheet, columnLetters(c) + QString::number(row))
                              .value(QStringLiteral("value")));
    return values;
}
