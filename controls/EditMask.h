#pragma once

#include <QList>
#include <QString>

class Field;

// The edit mask of a field as the masked editor uses it. In a pattern, '9' and '0' mark a digit
// position and every other character is a literal that the text keeps ('\' makes the next
// character a literal); only the part before a ';' counts. A date field's mask follows the
// default locale instead of its pattern: two digits of day, two of month and four of year in the
// order of the short date format, separated by the locale's date separator.
//
// A masked text has the pattern's length: literals in their places, a blank (' ') in every
// input position that holds nothing.
class EditMask
{
public:
    EditMask() = default;
    explicit EditMask(const QString &pattern);
    static EditMask forField(const Field &field);

    bool isEmpty() const { return m_pattern.isEmpty(); }
    QString pattern() const { return m_pattern; }

    // For QLineEdit::setInputMask, with ' ' as the blank.
    QString inputMask() const;
    // The text placed into the mask as typing it would: a character equal to the literal of its
    // position is taken as that literal; anything but a digit leaves its input position blank.
    QString format(const QString &text) const;
    // Whether no input position of a masked text holds a character.
    bool isBlank(const QString &maskedText) const;
    // The first input position of a masked text that holds nothing; -1 when every one is filled.
    qsizetype firstFree(const QString &maskedText) const;

private:
    bool isInput(qsizetype position) const;

    QString m_pattern; // one character per position, escapes removed
    QList<bool> m_input; // per position: an input position, else a literal
};
