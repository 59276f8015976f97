#pragma once

#include <QLineEdit>

class DataSource;
class Field;
class FieldBinding;

// A one-line text editor bound to a field of its data source's current record.
//
// Without the focus it shows the field's display text, with the focus its edit text. The first
// change typed into it starts an edit through the data source (auto-edit) and makes it dirty; it
// writes its text into the field (Field::setText) when it loses the focus, when Enter is pressed
// and when the dataset is about to post or settle. A text the field refuses is reported in the
// platform error box; the editor then keeps the focus with its text selected and nothing is
// stored, and the mouse click that tried to leave it does nothing. The box comes once for a text:
// leaving the editor again (or Enter) with the same text is refused the same way, the reason then
// shown as a tool tip under the editor. Showing another record or the
// same one anew drops a pending text.
//
// A text field takes at most its size in characters, an integer field only digits and a leading
// sign, one of no negative numbers (hours: Field::minimum() is 0) only digits: a key (or a paste)
// an integer editor refuses leaves its text as it was and shows "Допускается только целое число"
// ("… без знака" for a refused sign) as a tool tip just under the editor at once, so that a
// comma or a minus typed into hours is not dropped unseen. The editor is read-only while its field
// cannot be written (read-only field, closed or missing dataset). "Filled" means a non-empty text,
// blanks included.
//
// In a .ui file: promote a QLineEdit to FieldEdit, header "controls/FieldEdit.h"; the dynamic
// property "dataField" names the field; the window calls setDataSource().
class FieldEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)

public:
    explicit FieldEdit(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const;
    void setDataField(const QString &fieldName);
    QString dataField() const;
    Field *field() const;

    // Whether the text was changed since the field was last shown.
    bool isDirty() const { return m_dirty; }
    virtual bool isFilled() const;
    // Writes a pending text into the field. Returns false (after showing the error) when the
    // field refused it.
    bool commit();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // Hooks for editors that show or parse the field another way. showValue() gets a null field
    // when there is no record; editing is true while the editor has the focus and may write.
    virtual void configureForField(Field *field);
    virtual void showValue(Field *field, bool editing);
    virtual void writeValue(Field &field);
    // Replaces the text only when it differs, so that the cursor stays where it is.
    void replaceText(const QString &text);
    const FieldBinding &binding() const { return *m_binding; }

private:
    void showField();
    // The whole text fits the editor's width.
    bool showsWhole() const;
    void onTextEdited();
    void showRefusedKey();
    void commitForDataset();

    FieldBinding *m_binding;
    Field *m_configuredFor = nullptr;
    bool m_dirty = false;
    bool m_starting = false; // auto-edit in progress: the field is shown already
    bool m_committing = false; // a write (and maybe its error box) in progress
    QString m_refusedText; // the text last refused, as shown; null after a write or a new value
    QString m_refusal; // why it was refused
    QString m_refusedInput; // what the key being handled would put in
};
