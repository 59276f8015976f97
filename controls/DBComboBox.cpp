/*
 * A drop-down of fixed texts bound to a field. The binding's signals select the item whose text
 * equals the field's, and a choice by the user is written to the field as text and then shown
 * again from it. Changes to the item list also lead back to showField(), so the items and the
 * field can be set in either order.
 */
#include "controls/DBComboBox.h"

#include "common/Guard.h"
#include "controls/FieldBinding.h"
#include "data/Field.h"

#include <QWheelEvent>

DBComboBox::DBComboBox(QWidget *parent) : QComboBox(parent), m_binding(new FieldBinding(this))
{
    setEditable(false);
    // StrongFocus takes focus by Tab or click but not by the wheel, which the focus test in
    // wheelEvent() depends on.
    setFocusPolicy(Qt::StrongFocus);
    connect(m_binding, &FieldBinding::rowChanged, this, &DBComboBox::showField);
    connect(m_binding, &FieldBinding::fieldChanged, this, &DBComboBox::showField);
    connect(m_binding, &FieldBinding::stateChanged, this, &DBComboBox::showField);
    // activated is sent only for a choice by the user, so the setCurrentIndex() in showField()
    // does not write back to the field.
    connect(this, &QComboBox::activated, this, &DBComboBox::choose);
    // QComboBox picks the first item of a list that was empty: show the field again instead.
    connect(model(), &QAbstractItemModel::rowsInserted, this, &DBComboBox::showField);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &DBComboBox::showField);
    connect(model(), &QAbstractItemModel::modelReset, this, &DBComboBox::showField);
    showField();
}

void DBComboBox::setDataSource(DataSource *source)
{
    m_binding->setDataSource(source);
}

DataSource *DBComboBox::dataSource() const
{
    return m_binding->dataSource();
}

void DBComboBox::setDataField(const QString &fieldName)
{
    m_binding->setFieldName(fieldName);
}

QString DBComboBox::dataField() const
{
    return m_binding->fieldName();
}

Field *DBComboBox::field() const
{
    return m_binding->field();
}

void DBComboBox::setItems(const QStringList &items)
{
    clear();
    addItems(items);
    showField();
}

QStringList DBComboBox::items() const
{
    QStringList list;
    for (int i = 0; i < count(); ++i)
        list.append(itemText(i));
    return list;
}

// A null value, or a text that is not among the items, gives index -1 and an empty box; the field
// keeps its value. Case counts: a field holding "abc" does not select an item "Abc".
void DBComboBox::showField()
{
    const QVariant value = m_binding->value();
    const int index = value.isValid()
            ? findText(m_binding->field()->asString(), Qt::MatchExactly | Qt::MatchCaseSensitive)
            : -1;
    if (index != currentIndex())
        setCurrentIndex(index);
}

void DBComboBox::choose(int index)
{
    const QString text = itemText(index);
    Field *field = m_binding->field();
    runGuarded(this, [&] {
        if (field && m_binding->startEdit())
            field->setText(text);
    });
    showField();
}

// Without focus the event is passed on, so scrolling a form with the pointer over the box does not
// change the field.
void DBComboBox::wheelEvent(QWheelEvent *event)
{
    if (hasFocus())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}
