#pragma once

#include <QList>
#include <QString>
#include <QVector>

class Field;
class RowCells;

// A search box's text looked for in several fields of each row: a row matches when the text is
// part of what any of the fields shows (Field::displayTextOf), the case of every letter ignored
// and ё and е one letter (the connection's LIKE folding, data/engines/Like.h). An empty text
// matches every row.
//
// Over many rows it stays fast: a text cell is folded once for each distinct text (by its id in
// the rows), and a number, which shows only digits, signs and separators, is not looked at for a
// text that holds any other character.
class TextSearch
{
public:
    TextSearch(const QList<const Field *> &fields, const QString &text);

    bool isEmpty() const { return m_needle.isEmpty(); }
    bool matches(const RowCells &row);

private:
    bool fieldMatches(const RowCells &row, const Field *field);

    QList<const Field *> m_fields;
    QString m_needle; // folded
    bool m_numeric = false; // the text could be part of a number's text
    QVector<qint8> m_textFound; // by text id: -1 not yet judged, else 0 or 1
};
