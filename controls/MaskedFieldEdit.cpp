/*
 * Shows one field value in two forms: inside an input mask while it is being edited, as the
 * field's display text otherwise. configureForField() takes the mask from the field; showValue()
 * switches forms and stores the masked text, on which text(), isFilled() and writeValue() rely.
 * Whether QLineEdit has an input mask set is itself the record of which form is on show.
 */
#include "controls/MaskedFieldEdit.h"

#include "data/datasets/Field.h"

#include <QMouseEvent>

MaskedFieldEdit::MaskedFieldEdit(QWidget *parent) : FieldEdit(parent) { }

void MaskedFieldEdit::configureForField(Field *field)
{
    FieldEdit::configureForField(field);
    m_mask = field ? EditMask::forField(*field) : EditMask();
}

bool MaskedFieldEdit::showsMask() const
{
    return !inputMask().isEmpty();
}

void MaskedFieldEdit::showValue(Field *field, bool editing)
{
    if (m_mask.isEmpty()) {
        FieldEdit::showValue(field, editing);
        return;
    }
    const QString editText = field ? field->editText() : QString();
    m_maskedText = m_mask.format(editText);
    if (editing) {
        if (!showsMask())
            setInputMask(m_mask.inputMask());
        replaceText(m_maskedText);
    } else {
        // The input mask goes before the display text comes in: QLineEdit would otherwise force
        // that text into the mask's positions.
        if (showsMask())
            setInputMask(QString());
        replaceText(field ? field->displayText() : QString());
    }
}

QString MaskedFieldEdit::text() const
{
    if (m_mask.isEmpty())
        return QLineEdit::text();
    // With an input mask QLineEdit::text() drops the blanks; the displayed text keeps them.
    return showsMask() ? displayText() : m_maskedText;
}

bool MaskedFieldEdit::isFilled() const
{
    return m_mask.isEmpty() ? FieldEdit::isFilled() : !m_mask.isBlank(text());
}

void MaskedFieldEdit::writeValue(Field &field)
{
    field.setText(text());
}

void MaskedFieldEdit::mousePressEvent(QMouseEvent *event)
{
    FieldEdit::mousePressEvent(event);
    if (!showsMask() || event->button() != Qt::LeftButton
        || (event->modifiers() & Qt::ShiftModifier) || hasSelectedText())
        return;
    // A negative result leaves the caret where the click put it.
    const qsizetype free = m_mask.firstFree(displayText());
    if (free >= 0 && cursorPosition() > free)
        setCursorPosition(int(free));
}
