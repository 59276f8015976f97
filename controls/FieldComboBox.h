#pragma once

#include <QComboBox>
#include <QStringList>

class DataSource;
class Field;
class FieldBinding;

// A pick-only drop-down list bound to a field of its data source's current record.
//
// It offers exactly its items and takes no typed text. It shows the item whose text equals the
// field's text (an integer field's 3 shows the item "3") and an empty box (currentIndex() -1) for
// a null value or one that matches no item. Choosing an item starts an edit through the data
// source (auto-edit) and stores the item's text at once (Field::setText, so "3" becomes the
// integer 3). "Filled" means it shows an item.
//
// The mouse wheel changes the choice only while the list has the focus, so that scrolling a
// window past it changes nothing.
//
// In a .ui file: promote a QComboBox to FieldComboBox, header "controls/FieldComboBox.h"; its items
// may be listed in the .ui; dynamic property "dataField"; the window calls setDataSource().
class FieldComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(QStringList items READ items WRITE setItems)

public:
    explicit FieldComboBox(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const;
    void setDataField(const QString &fieldName);
    QString dataField() const;
    Field *field() const;

    void setItems(const QStringList &items);
    QStringList items() const;
    bool isFilled() const { return !currentText().isEmpty(); }

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    void showField();
    void choose(int index);

    FieldBinding *m_binding;
};
