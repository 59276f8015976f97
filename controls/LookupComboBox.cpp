/*
 * A drop-down that shows a key by its text from a list dataset. The key lives in the bound field
 * when both data source and field name are set, else in m_freeKey; keyValue() hides the
 * difference. A user's choice runs through choose() to setKeyValue(), which writes the field or
 * the free key and announces it with keyChosen. In the other direction, signals from the binding
 * or the list lead to showKey(), which selects the matching row, and in some cases to locateKey(),
 * which moves the list dataset to it.
 */
#include "controls/LookupComboBox.h"

#include "controls/DatasetListModel.h"
#include "controls/FieldBinding.h"
#include "controls/Guard.h"
#include "data/datasets/Dataset.h"
#include "data/datasets/Field.h"

#include <QScopedValueRollback>
#include <QWheelEvent>

LookupComboBox::LookupComboBox(QWidget *parent)
    : SearchableComboBox(parent), m_binding(new FieldBinding(this)),
      m_listSubscription(this,
                         {.activeChanged = [this] { listReopened(); },
                          .dataSetChanged = [this] { listRowsChanged(); },
                          .recordChanged = [this](Field *field) { listTextsChanged(field); },
                          .lookupsChanged = [this] { listTextsChanged(nullptr); }}),
      m_list(new DatasetListModel(this))
{
    setEditable(false);
    // StrongFocus leaves out focus by wheel, which wheelEvent() depends on: turning the wheel over
    // the box does not focus it first.
    setFocusPolicy(Qt::StrongFocus);
    m_list->setSorted(true);
    setModel(m_list);
    // A kept text is shown as the placeholder of an empty box: in the ordinary text colour.
    QPalette p = palette();
    p.setColor(QPalette::PlaceholderText, p.color(QPalette::ButtonText));
    setPalette(p);

    connect(m_binding, &FieldBinding::rowChanged, this, &LookupComboBox::boundKeyChanged);
    connect(m_binding, &FieldBinding::fieldChanged, this, &LookupComboBox::boundKeyChanged);
    // activated comes from the user's choice and not from setCurrentIndex(), so showKey() can
    // select rows without writing a key.
    connect(this, &QComboBox::activated, this, &LookupComboBox::choose);
}

void LookupComboBox::setDataSource(DataSource *source)
{
    m_binding->setDataSource(source);
}

DataSource *LookupComboBox::dataSource() const
{
    return m_binding->dataSource();
}

void LookupComboBox::setDataField(const QString &fieldName)
{
    m_binding->setFieldName(fieldName);
}

QString LookupComboBox::dataField() const
{
    return m_binding->fieldName();
}

Field *LookupComboBox::field() const
{
    return m_binding->field();
}

void LookupComboBox::setListSource(DataSource *source)
{
    if (m_listSubscription.setSource(source))
        connectList();
}

DataSource *LookupComboBox::listSource() const
{
    return m_listSubscription.source();
}

void LookupComboBox::setListField(const QString &fieldName)
{
    m_listFieldName = fieldName;
    connectList();
}

void LookupComboBox::setKeyField(const QString &fieldName)
{
    m_keyFieldName = fieldName;
    connectList();
}

void LookupComboBox::connectList()
{
    // The model must have its source and fields before the key is looked up in it.
    m_list->setSource(m_listSubscription.dataset(), m_keyFieldName, m_listFieldName);
    showKey(false);
    locateKey();
}

bool LookupComboBox::isBound() const
{
    return m_binding->dataSource() && !m_binding->fieldName().isEmpty();
}

QVariant LookupComboBox::keyValue() const
{
    return isBound() ? m_binding->value() : m_freeKey;
}

void LookupComboBox::setKeyValue(const QVariant &key)
{
    // A null that carries a type becomes an invalid value, because showKey() and locateKey() test
    // with isValid().
    const QVariant value = key.isNull() ? QVariant() : key;
    if (isBound()) {
        writeKey(value);
        return;
    }
    m_freeKey = value;
    m_allRowsChosen = false;
    showKey(false);
    locateKey();
    emit keyChosen(value);
}

void LookupComboBox::writeKey(const QVariant &key)
{
    Field *field = m_binding->field();
    // The result of runGuarded() would not do: a missing field or a startEdit() that returns false
    // raises no error, yet nothing was written.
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

void LookupComboBox::setAllRowsItem(const QString &text)
{
    // A bound box gets no such item, as it stands for no key that could be written to a field.
    m_list->setLeadingItem(isBound() ? QString() : text);
    if (!m_list->hasLeadingItem())
        m_allRowsChosen = false;
    showKey(false);
}

void LookupComboBox::chooseAllRows()
{
    if (!m_list->hasLeadingItem())
        return;
    // Listeners receive the same invalid key as for an emptied box; m_allRowsChosen is what keeps
    // the item selected in showKey().
    m_freeKey = QVariant();
    m_allRowsChosen = true;
    showKey(false);
    emit keyChosen(QVariant());
}

void LookupComboBox::choose(int row)
{
    // The leading item takes row 0 when present; keyAt() is given the row in the same numbering,
    // with no offset.
    if (m_list->hasLeadingItem() && row == 0) {
        chooseAllRows();
        return;
    }
    setKeyValue(m_list->keyAt(row));
}

void LookupComboBox::boundKeyChanged()
{
    if (!isBound())
        return;
    showKey(false);
    locateKey();
}

void LookupComboBox::listReopened()
{
    m_list->reload();
    // A reopened list drops the text of a missing key, whereas changed rows or texts keep it. A
    // bound box leaves the reopened list's cursor where it is.
    showKey(false);
    if (!isBound())
        locateKey();
}

void LookupComboBox::listRowsChanged()
{
    m_list->reload();
    showKey(true);
}

void LookupComboBox::listTextsChanged(const Field *changed)
{
    m_list->refreshTexts(changed);
    showKey(true);
}

void LookupComboBox::showKey(bool keepMissingText)
{
    // Comes before the key lookup, because the key is invalid in this state and could not point to
    // the item.
    if (m_allRowsChosen) {
        m_shownText = m_list->data(m_list->index(0)).toString();
        setPlaceholderText(QString());
        setCurrentIndex(0);
        return;
    }
    const QVariant key = keyValue();
    const int row = m_list->rowOfKey(key);
    if (row >= 0) {
        m_shownText = m_list->data(m_list->index(row)).toString();
        setPlaceholderText(QString());
        setCurrentIndex(row);
        return;
    }
    // If key 7 was shown as "Sales" and a reload leaves out its row, keeping the text shows
    // "Sales" as placeholder with no row selected. When the key itself changed, the old text would
    // belong to another key, so callers pass false.
    if (!keepMissingText || !key.isValid())
        m_shownText.clear();
    setCurrentIndex(-1);
    setPlaceholderText(m_shownText);
}

void LookupComboBox::locateKey()
{
    // Moving the list can send signals that lead back here; the flag stops the second call, and
    // the rollback clears it even if locate() throws.
    if (m_locating)
        return;
    Dataset *list = m_list->dataset();
    const QVariant key = keyValue();
    // A list being edited is left on its row, and without a key or key field there is nothing to
    // search for.
    if (!list || !list->isActive() || list->isEditing() || !key.isValid() || !m_list->keyField())
        return;
    const QScopedValueRollback<bool> locating(m_locating, true);
    runGuarded(this, [&] { list->locate(m_list->keyField()->fieldName(), key); });
}

void LookupComboBox::wheelEvent(QWheelEvent *event)
{
    if (hasFocus())
        SearchableComboBox::wheelEvent(event);
    else
        event->ignore();
}
