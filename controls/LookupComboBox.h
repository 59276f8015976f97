#pragma once

#include "controls/DataSourceSubscription.h"
#include "controls/SearchableComboBox.h"

#include <QString>
#include <QVariant>

class DataSource;
class DatasetListModel;
class Field;
class FieldBinding;

// A lookup chooser: a drop-down that lists listField of the records of its list source's dataset,
// in the order of those texts (DatasetListModel::setSorted), keyed by keyField, found by typing
// (SearchableComboBox). It holds one key:
//  - bound (a data source and a data field set): the key is that field of the current record;
//    choosing a row writes its key into the field, starting an edit (auto-edit);
//  - free (no data field): the key is its own, set by choosing or by setKeyValue().
// isChosen() means the key is not null.
//
// Whenever its key changes, by a choice, by setKeyValue() or because the bound record changed
// (scroll, reopen, rows replaced, cancel, a write of the field), it moves the list dataset's
// cursor to the row with that key, also while its window is hidden. A free chooser moves it there
// again whenever the list dataset is reopened and still holds the key. It never settles somebody
// else's pending row to do so: while the list dataset edits or inserts, its cursor is left alone.
// Choosers bound to one data source react in the order they were bound, so a master list's
// chooser (specialties) is bound before its detail's (groups).
//
// It shows the list text of the row with its key. When the key changes or the list is reopened
// and the list lacks the key, the box is empty but the key is kept (still chosen). When the list's
// rows change otherwise (a detail list restricted to another master row, a sort, a post), the box
// keeps the text it showed even if the row has left the list.
//
// A free chooser may offer an item for all rows before the rows (setAllRowsItem): choosing it
// makes the key null and isAllRowsChosen() true, and moves no cursor; setting a key ends it.
//
// In a .ui file: promote a QComboBox to LookupComboBox, header "controls/LookupComboBox.h";
// dynamic properties "dataField", "listField", "keyField"; the window calls setListSource() and,
// when bound, setDataSource().
class LookupComboBox : public SearchableComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString listField READ listField WRITE setListField)
    Q_PROPERTY(QString keyField READ keyField WRITE setKeyField)

public:
    explicit LookupComboBox(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const;
    void setDataField(const QString &fieldName);
    QString dataField() const;
    Field *field() const;

    void setListSource(DataSource *source);
    DataSource *listSource() const;
    void setListField(const QString &fieldName);
    QString listField() const { return m_listFieldName; }
    void setKeyField(const QString &fieldName);
    QString keyField() const { return m_keyFieldName; }

    bool isBound() const;
    QVariant keyValue() const;
    // Bound: writes the key into the field (auto-edit). Free: holds the key.
    void setKeyValue(const QVariant &key);
    bool isChosen() const { return keyValue().isValid(); }

    // The text of the item for all rows; empty (the default) offers none.
    void setAllRowsItem(const QString &text);
    bool isAllRowsChosen() const { return m_allRowsChosen; }
    // Chooses the item for all rows, as the user does; emits keyChosen(null).
    void chooseAllRows();
    // The text the box shows; empty when it shows nothing.
    QString text() const { return m_shownText; }

signals:
    // The key changed by a choice or by setKeyValue().
    void keyChosen(const QVariant &key);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    void connectList();
    void boundKeyChanged();
    void listReopened();
    void listRowsChanged();
    void listTextsChanged(const Field *changed);
    void showKey(bool keepMissingText);
    void locateKey();
    void choose(int row);
    void writeKey(const QVariant &key);

    FieldBinding *m_binding;
    DataSourceSubscription m_listSubscription;
    DatasetListModel *m_list;
    QString m_listFieldName;
    QString m_keyFieldName;
    QVariant m_freeKey;
    QString m_shownText;
    bool m_locating = false; // moving the list dataset: its signals come back to us
    bool m_allRowsChosen = false;
};
