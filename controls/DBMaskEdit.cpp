/*
 * A DBEdit that applies the mask of its field, taken in configureForField(). The input mask is on
 * the line edit only while editing; otherwise showValue() shows the field's display text and keeps
 * the masked form in m_maskedText. text() returns the masked form in both modes, and isFilled()
 * and writeValue() build on it.
 */
#include "controls/DBMaskEdit.h"

#include "data/Field.h"

DBMaskEdit::DBMaskEdit(QWidget *parent) : DBEdit(parent) { }

void DBMaskEdit::configureForField(Field *field)
{
    DBEdit::configureForField(field);
    m_mask = field ? EditMask::forField(*field) : EditMask();
}

bool DBMaskEdit::showsMask() const
{
    return !inputMask().isEmpty();
}

void DBMaskEdit::showValue(Field *field, bool editing)
{
    if (m_mask.isEmpty()) {
        DBEdit::showValue(field, editing);
        return;
    }
    const QString editText = field ? field->editText() : QString();
    m_maskedText = m_mask.format(editText);
    if (editing) {
        // The input mask changes before the text in both branches: a new mask reshapes whatever
        // the line edit holds, and a mask left on would force the display text into its pattern.
        if (!showsMask())
            setInputMask(m_mask.inputMask());
        replaceText(m_maskedText);
    } else {
        if (showsMask())
            setInputMask(QString());
        replaceText(field ? field->displayText() : QString());
    }
}

QString DBMaskEdit::text() const
{
    if (m_mask.isEmpty())
        return QLineEdit::text();
    // With an input mask QLineEdit::text() drops the blanks; the displayed text keeps them.
    return showsMask() ? displayText() : m_maskedText;
}

bool DBMaskEdit::isFilled() const
{
    return m_mask.isEmpty() ? DBEdit::isFilled() : !m_mask.isBlank(text());
}

void DBMaskEdit::writeValue(Field &field)
{
    field.setText(text());
}
