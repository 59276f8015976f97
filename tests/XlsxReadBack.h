#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// An XLSX workbook read back by a real reader: tests/xlsx_dump.py, which reads it with Python's
// openpyxl (Debian python3-openpyxl) and prints it as JSON (see the script for what it holds).
struct XlsxBook
{
    QJsonArray sheets;
    QString error; // empty when the file was read

    QJsonObject sheet(qsizetype index) const { return sheets.at(index).toObject(); }
};
XlsxBook readXlsx(const QString &fileName);

// One cell of a sheet as the script gives it (value, type, format, bold, rotation, ...); an empty
// object for a cell that holds nothing.
QJsonObject xlsxCell(const QJsonObject &sheet, const QString &address);
// The letters of a column (1-based): A, ..., Z, AA, ...
QString columnLetters(int column);
// The values of a row (1-based) from column A to the sheet's last column.
QJsonArray xlsxRow(const QJsonObject &sheet, int row);
