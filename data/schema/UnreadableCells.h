#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// A cell of the database that the program read as empty because its field cannot show what is
// stored there exactly: text in an integer column, a number beyond the column's range, a date
// in another form, bytes that are not text. The row stays editable and deletable.
struct UnreadableCell
{
    QString table; // as in the file: "Grups"
    QString column; // "Kolvo_studs"
    QVariant key; // of the row; invalid for a row without a key
    int row = 0; // the row's place in what was read, 1 first: names a row without a key
    QString reason; // what is stored and why it cannot be read: "«двадцать» — не целое число"
};

// The notice the program and orventa-cli give about such cells, in Russian: a line for each of
// the first `shown` cells, then how many more there are. Empty for no cells.
QString unreadableCellsNotice(const QList<UnreadableCell> &cells, int shown = 10);
