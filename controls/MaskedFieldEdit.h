#pragma once

#include "controls/EditMask.h"
#include "controls/FieldEdit.h"

// A text editor for a field with an edit mask (dates, "999-999-999-99", "999999999999").
//
// While it has the focus it shows the mask, literals in place and blanks in the input positions,
// and takes digits in the input positions; without the focus it shows the field's display text
// (a date in the long format). It writes the whole masked text, literals included, into the field
// (Field::setText): a GPS number keeps its hyphens, a date is converted in the short date order;
// a mask holding only its literals clears the field. A partly typed or impossible date is refused
// like any text the field cannot take (FieldEdit).
//
// A click beyond the first input position that holds nothing puts the caret there, so that
// typing goes on where it can (past the typed digits nothing can be typed); a click on typed
// digits, with Shift, or that selects text keeps the caret where it points.
//
// text() is the masked text also while the display text is shown, so a window's emptiness check
// sees the literals of an empty mask; isFilled() is false for a mask that holds only its literals.
// A field without an edit mask makes it a plain FieldEdit.
//
// In a .ui file: promote a QLineEdit to MaskedFieldEdit, header "controls/MaskedFieldEdit.h";
// dynamic property "dataField"; the window calls setDataSource().
class MaskedFieldEdit : public FieldEdit
{
    Q_OBJECT

public:
    explicit MaskedFieldEdit(QWidget *parent = nullptr);

    // Hides QLineEdit::text(): the masked text ("  .  .    " for an empty date).
    QString text() const;
    bool isFilled() const override;
    const EditMask &mask() const { return m_mask; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void configureForField(Field *field) override;
    void showValue(Field *field, bool editing) override;
    void writeValue(Field &field) override;

private:
    bool showsMask() const;

    EditMask m_mask;
    QString m_maskedText; // the value in the mask while the display text is shown
};
