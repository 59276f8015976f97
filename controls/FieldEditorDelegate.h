#pragma once

#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVariant>

#include <functional>

class DatasetGrid;
class Field;

// Editing in a DatasetGrid's cells with the editors of the window's own editor row: a cell of a
// column whose field has an editor there gets an editor of the same kind over the same field of
// the current record (a FieldEdit, FieldComboBox, LookupComboBox over the same list or
// FieldCheckBox), so that it starts the edit, checks and refuses what it is given as that editor
// does, with the same messages. A column without one (a lookup or calculated value) is read-only.
//
// F2, a double click or a key typed over a cell opens its editor; Enter writes the cell and then
// posts the row through `post` (the window's own post with its checks); Esc gives the cell back
// the value it had when its editor opened and closes the editor; leaving the cell writes it.
class FieldEditorDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    FieldEditorDelegate(DatasetGrid *grid, std::function<void()> post);

    // The editor of the window whose kind and field a column's cells take, by field name.
    void setEditorOf(const QString &fieldName, QWidget *editor);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    QWidget *cloneOf(const QWidget *editor, QWidget *parent) const;

    DatasetGrid *m_grid;
    std::function<void()> m_post;
    QHash<QString, QWidget *> m_editors;
    mutable QPointer<QWidget> m_open;
    mutable Field *m_field = nullptr;
    mutable QVariant m_valueBefore;
};
