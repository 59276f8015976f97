/*
 * Opens, inside a grid's cell, a second editor over the same field as the editor registered for
 * that column. createEditor() clones the registered editor and remembers the clone, the field it
 * writes and that field's value at that moment; eventFilter() then relies on these three to handle
 * focus, Esc and Enter. Values travel through the clone's own data binding, so the view's model is
 * bypassed in both directions. One cell editor is tracked at a time, each new one replacing what
 * was remembered of the last.
 */
#include "controls/FieldEditorDelegate.h"

#include "controls/DatasetGrid.h"
#include "controls/DatasetTableModel.h"
#include "controls/FieldCheckBox.h"
#include "controls/FieldComboBox.h"
#include "controls/FieldEdit.h"
#include "controls/Guard.h"
#include "controls/LookupComboBox.h"
#include "data/datasets/Dataset.h"
#include "data/datasets/Field.h"

#include <QKeyEvent>
#include <QTimer>

FieldEditorDelegate::FieldEditorDelegate(DatasetGrid *grid, std::function<void()> post)
    : QStyledItemDelegate(grid), m_grid(grid), m_post(std::move(post))
{ }

// Registering a field again replaces its earlier editor. The pointer is kept as it is and read
// each time a cell opens, so the editor must live as long as cells can be opened.
void FieldEditorDelegate::setEditorOf(const QString &fieldName, QWidget *editor)
{
    m_editors.insert(fieldName, editor);
}

QWidget *FieldEditorDelegate::cloneOf(const QWidget *editor, QWidget *parent) const
{
    if (const auto *edit = qobject_cast<const FieldEdit *>(editor)) {
        auto *clone = new FieldEdit(parent);
        clone->setDataField(edit->dataField());
        clone->setDataSource(edit->dataSource());
        return clone;
    }
    if (const auto *chooser = qobject_cast<const LookupComboBox *>(editor)) {
        // The list is set up before the binding. Until both the data field and the data source are
        // set the clone is unbound with no key, so the list's cursor is not moved while the clone
        // is being built.
        auto *clone = new LookupComboBox(parent);
        clone->setListField(chooser->listField());
        clone->setKeyField(chooser->keyField());
        clone->setListSource(chooser->listSource());
        clone->setDataField(chooser->dataField());
        clone->setDataSource(chooser->dataSource());
        clone->setMaxVisibleItems(chooser->maxVisibleItems());
        return clone;
    }
    if (const auto *chooser = qobject_cast<const FieldComboBox *>(editor)) {
        auto *clone = new FieldComboBox(parent);
        clone->setItems(chooser->items());
        clone->setDataField(chooser->dataField());
        clone->setDataSource(chooser->dataSource());
        clone->setMaxVisibleItems(chooser->maxVisibleItems());
        return clone;
    }
    if (const auto *box = qobject_cast<const FieldCheckBox *>(editor)) {
        auto *clone = new FieldCheckBox(parent);
        clone->setDataField(box->dataField());
        clone->setDataSource(box->dataSource());
        return clone;
    }
    // Another kind of widget has no clone, and createEditor() then opens nothing.
    return nullptr;
}

QWidget *FieldEditorDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                           const QModelIndex &index) const
{
    const DatasetTableModel *model = m_grid->tableModel();
    // Only the current record's cells: the editors edit that record.
    if (index.row() != model->cursorRow())
        return nullptr;
    const QString fieldName = model->columnFieldName(index.column());
    const QWidget *below = m_editors.value(fieldName);
    QWidget *editor = below ? cloneOf(below, parent) : nullptr;
    if (!editor)
        return nullptr;
    editor->setObjectName(u"cellEditor"_qs);
    editor->setAutoFillBackground(true);
    // This method is const but a filter must be a non-const object, hence the cast. The filter has
    // to see keys before the editor does, or Enter and Esc would be handled as in the window.
    editor->installEventFilter(const_cast<FieldEditorDelegate *>(this));
    m_open = editor;
    // The field the editor writes: a chooser of a lookup column writes the key.
    m_field = model->dataset()
            ? model->dataset()->findField(below->property("dataField").toString())
            : nullptr;
    // Taken before anything can be changed, because a chooser writes its field at once and Esc
    // must still find the old value.
    m_valueBefore = m_field ? m_field->value() : QVariant();
    return editor;
}

void FieldEditorDelegate::setEditorData(QWidget *, const QModelIndex &) const
{
    // The editor shows its field itself.
}

// The text goes through the field, so the model and index are not needed. A LookupComboBox has
// already written its key when the row was chosen.
void FieldEditorDelegate::setModelData(QWidget *editor, QAbstractItemModel *,
                                       const QModelIndex &) const
{
    if (auto *edit = qobject_cast<FieldEdit *>(editor))
        edit->commit();
}

void FieldEditorDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                               const QModelIndex &) const
{
    // As tall as the row, and wide enough for a chooser's arrow.
    QRect rect = option.rect;
    // A column 20 pixels wide with an editor that needs 60 gives a 60 pixel editor, which covers
    // part of the next cell; left edge and height stay the cell's.
    rect.setWidth(std::max(rect.width(), editor->minimumSizeHint().width()));
    editor->setGeometry(rect);
}

bool FieldEditorDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(object);
    if (editor && editor == m_open && event->type() == QEvent::FocusIn) {
        if (auto *edit = qobject_cast<FieldEdit *>(editor)) {
            // Its own handling first (it shows the edit text), then all of it selected: a key
            // typed over the cell replaces the value.
            static_cast<QObject *>(edit)->event(event);
            edit->selectAll();
            // The event was delivered by hand above, so it must stop here; a second delivery would
            // run the focus handling again after the selection.
            return true;
        }
    }
    if (editor && editor == m_open && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            // The cell as it was: a pending text dropped, a chosen value given back.
            if (auto *edit = qobject_cast<FieldEdit *>(editor))
                edit->setText(m_field ? m_field->editTextOf(m_valueBefore) : QString());
            // Only this field is given back; other pending values of the row are not touched here.
            // If a chooser went from 3 to 7, 3 is set again; an unchanged value is not written at
            // all.
            runGuarded(m_grid, [this] {
                if (m_field && m_field->value() != m_valueBefore)
                    m_field->setValue(m_valueBefore);
            });
            // Forgotten before closing, so that events still reaching the closing editor skip the
            // branches above.
            m_open = nullptr;
            emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            m_grid->setFocus();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Choosers are no FieldEdit, so the test passes them straight on to closing and
            // posting.
            if (auto *edit = qobject_cast<FieldEdit *>(editor); edit && !edit->commit())
                return true; // refused: the editor keeps the focus, as below
            m_open = nullptr;
            emit closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
            m_grid->setFocus();
            // Posting comes last: the cell's value is in the field by then, and an error box comes
            // up with the editor already closed.
            runGuarded(m_grid, [this] { m_post(); });
            return true;
        }
    }
    // Tab and loss of focus are left to the base class, which asks the view to commit and close;
    // the view then calls setModelData().
    return QStyledItemDelegate::eventFilter(object, event);
}
