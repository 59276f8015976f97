#include "controls/FieldComboBox.h"

#include "controls/FieldBinding.h"
#include "controls/Guard.h"
#include "data/datasets/Field.h"

#include <QWheelEvent>

FieldComboBox::FieldComboBox(QWidget *parent) : QComboBox(parent), m_binding(new FieldBinding(this))
{
    setEditable(false);
    // StrongFocus leaves out focus by wheel. With it, turning the wheel over the list would focus
    // it first, and the hasFocus() test in wheelEvent() would let the choice change.
    setFocusPolicy(Qt::StrongFocus);
    connect(m_binding, &FieldBinding::rowChanged, this, &FieldComboBox::showField);
    connect(m_binding, &FieldBinding::fieldChanged, this, &FieldComboBox::showField);
    connect(m_binding, &FieldBinding::stateChanged, this, &FieldComboBox::showField);
    // Qt emits activated only for a choice by the user, not for setCurrentIndex(), so showField()
    // cannot trigger a write.
    connect(this, &QComboBox::activated, this, &FieldComboBox::choose);
    // QComboBox picks the first item of a list that was empty: show the field again instead.
    connect(model(), &QAbstractItemModel::rowsInserted, this, &FieldComboBox::showField);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &FieldComboBox::showField);
    connect(model(), &QAbstractItemModel::modelReset, this, &FieldComboBox::showField);
    showField();
}

void FieldComboBox::setDataSource(DataSource *source)
{
    m_binding->setDataSource(source);
}

DataSource *FieldComboBox::dataSource() const
{
    return m_binding->dataSource();
}

void FieldComboBox::setDataField(const QString &fieldName)
{
    m_binding->setFieldName(fieldName);
}

QString FieldComboBox::dataField() const
{
    return m_binding->fieldName();
}

Field *FieldComboBox::field() const
{
    return m_binding->field();
}

void FieldComboBox::setItems(const QStringList &items)
{
    clear();
    addItems(items);
    showField();
}

QStringList FieldComboBox::items() const
{
    QStringList list;
    for (int i = 0; i < count(); ++i)
        list.append(itemText(i));
    return list;
}

void FieldComboBox::showField()
{
    const QVariant value = m_binding->value();
    // The match is exact and case-sensitive: a field holding "b" among the items "A" and "B" gives
    // -1, an empty box.
    const int index = value.isValid()
            ? findText(m_binding->field()->asString(), Qt::MatchExactly | Qt::MatchCaseSensitive)
            : -1;
    if (index != currentIndex())
        setCurrentIndex(index);
}

void FieldComboBox::choose(int index)
{
    // The text is taken first because starting an edit can emit stateChanged, which runs
    // showField() and moves the box back to the old value.
    const QString text = itemText(index);
    Field *field = m_binding->field();
    runGuarded(this, [&] {
        if (field && m_binding->startEdit())
            field->setText(text);
    });
    showField();
}

void FieldComboBox::wheelEvent(QWheelEvent *event)
{
    // An ignored wheel event goes on to the parent widget, which can then scroll.
    if (hasFocus())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}
