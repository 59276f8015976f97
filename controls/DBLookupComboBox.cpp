/*
 * Shows a key as the text of the matching record in a list dataset and lets the user pick another
 * record to change the key. The key is the bound field's value when both a data source and a field
 * name are set, otherwise m_freeKey; keyValue() hides the difference. A choice runs from choose()
 * through setKeyValue(), and keyChosen is emitted once the key is taken. showKey() finds the key's
 * row and displays it, while locateKey() moves the list dataset's own cursor to that record.
 */
#include "controls/DBLookupComboBox.h"

#include "common/Guard.h"
#include "controls/DatasetListModel.h"
#include "controls/FieldBinding.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/Field.h"

#include <QListView>
#include <QScopedValueRollback>
#include <QWheelEvent>

DBLookupComboBox::DBLookupComboBox(QWidget *parent)
    : QComboBox(parent), m_binding(new FieldBinding(this)), m_list(new DatasetListModel(this))
{
    setEditable(false);
    setFocusPolicy(Qt::StrongFocus);
    setModel(m_list);
    // Lists of thousands of teachers: one row height for all items.
    if (auto *list = qobject_cast<QListView *>(view()))
        list->setUniformItemSizes(true);
    // A kept text is shown as the placeholder of an empty box: in the ordinary text colour.
    QPalette p = palette();
    p.setColor(QPalette::PlaceholderText, p.color(QPalette::ButtonText));
    setPalette(p);

    connect(m_binding, &FieldBinding::rowChanged, this, &DBLookupComboBox::boundKeyChanged);
    connect(m_binding, &FieldBinding::fieldChanged, this, &DBLookupComboBox::boundKeyChanged);
    connect(this, &QComboBox::activated, this, &DBLookupComboBox::choose);
}

void DBLookupComboBox::setDataSource(DataSource *source)
{
    m_binding->setDataSource(source);
}

DataSource *DBLookupComboBox::dataSource() const
{
    return m_binding->dataSource();
}

void DBLookupComboBox::setDataField(const QString &fieldName)
{
    m_binding->setFieldName(fieldName);
}

QString DBLookupComboBox::dataField() const
{
    return m_binding->fieldName();
}

Field *DBLookupComboBox::field() const
{
    return m_binding->field();
}

void DBLookupComboBox::setListSource(DataSource *source)
{
    if (m_listSource == source)
        return;
    // Drops all connections from the former source to this box; otherwise its signals would still
    // reload the list.
    if (m_listSource)
        disconnect(m_listSource, nullptr, this, nullptr);
    m_listSource = source;
    if (source) {
        connect(source, &DataSource::activeChanged, this, &DBLookupComboBox::listReopened);
        connect(source, &DataSource::dataSetChanged, this, &DBLookupComboBox::listRowsChanged);
        connect(source, &DataSource::recordChanged, this, &DBLookupComboBox::listTextsChanged);
        connect(source, &DataSource::lookupsChanged, this, &DBLookupComboBox::listTextsChanged);
    }
    connectList();
}

DataSource *DBLookupComboBox::listSource() const
{
    return m_listSource;
}

void DBLookupComboBox::setListField(const QString &fieldName)
{
    m_listFieldName = fieldName;
    connectList();
}

void DBLookupComboBox::setKeyField(const QString &fieldName)
{
    m_keyFieldName = fieldName;
    connectList();
}

// Called by the setters for the list source, list field and key field, so they may come in any
// order. Until all three are set the list model has no records and the box is blank.
void DBLookupComboBox::connectList()
{
    m_list->setSource(m_listSource ? m_listSource->dataset() : nullptr, m_keyFieldName,
                      m_listFieldName);
    showKey(false);
    locateKey();
}

bool DBLookupComboBox::isBound() const
{
    return m_binding->dataSource() && !m_binding->fieldName().isEmpty();
}

QVariant DBLookupComboBox::keyValue() const
{
    return isBound() ? m_binding->value() : m_freeKey;
}

void DBLookupComboBox::setKeyValue(const QVariant &key)
{
    // A null of any type becomes an invalid QVariant, so the later tests need only isValid().
    const QVariant value = key.isNull() ? QVariant() : key;
    if (isBound()) {
        writeKey(value);
        return;
    }
    m_freeKey = value;
    showKey(false);
    locateKey();
    emit keyChosen(value);
}

// Success is noted only after setValue() returns, so an error or a refused edit leaves written
// false. The combo box has by then already moved to the picked item, and showKey(false) takes it
// back to the field's key. After a successful write the redraw is left to the binding's signals.
void DBLookupComboBox::writeKey(const QVariant &key)
{
    Field *field = m_binding->field();
    bool written = false;
    runGuarded(this, [&] {
        if (field && m_binding->startEdit()) {
            field->setValue(key);
            written = true;
        }
    });
    if (written)
        emit keyChosen(key);
    else
        showKey(false);
}

void DBLookupComboBox::choose(int row)
{
    setKeyValue(m_list->keyAt(row));
}

void DBLookupComboBox::boundKeyChanged()
{
    // A free key does not depend on the binding, so its signals are ignored then.
    if (!isBound())
        return;
    showKey(false);
    locateKey();
}

void DBLookupComboBox::listReopened()
{
    m_list->reload();
    showKey(false);
    // Only a free key moves the list's cursor after a reopening; with a bound field the cursor
    // stays where it is.
    if (!isBound())
        locateKey();
}

void DBLookupComboBox::listRowsChanged()
{
    m_list->reload();
    // Passing true keeps the last text when the key's record has left the list, whereas a new key
    // or a reopened list clears it.
    showKey(true);
}

void DBLookupComboBox::listTextsChanged()
{
    m_list->refreshTexts();
    showKey(true);
}

// Suppose key 7 stands at row 3: item 3 becomes current and its text is remembered. If that record
// then drops out of the list, the index becomes -1 and, with keepMissingText, the remembered text
// stays visible as the placeholder.
void DBLookupComboBox::showKey(bool keepMissingText)
{
    const QVariant key = keyValue();
    const int row = m_list->rowOfKey(key);
    if (row >= 0) {
        m_shownText = m_list->data(m_list->index(row)).toString();
        setPlaceholderText(QString());
        setCurrentIndex(row);
        return;
    }
    // Without a key the old text must go, or an empty value would look like the previous record.
    if (!keepMissingText || !key.isValid())
        m_shownText.clear();
    setCurrentIndex(-1);
    setPlaceholderText(m_shownText);
}

// Does nothing while the list dataset is closed or being edited, so a change of key does not
// disturb a pending row there. m_locating stops a second call when the cursor's move sends signals
// that lead back here.
void DBLookupComboBox::locateKey()
{
    if (m_locating)
        return;
    Dataset *list = m_list->dataset();
    const QVariant key = keyValue();
    if (!list || !list->isActive() || list->isEditing() || !key.isValid() || !m_list->keyField())
        return;
    const QScopedValueRollback<bool> locating(m_locating, true);
    runGuarded(this, [&] { list->locate(m_list->keyField()->fieldName(), key); });
}

void DBLookupComboBox::wheelEvent(QWheelEvent *event)
{
    if (hasFocus())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}
