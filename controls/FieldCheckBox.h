#pragma once

#include <QCheckBox>

class DataSource;
class Field;
class FieldBinding;

// A check box bound to a yes/no field of its data source's current record: ticked for true, not
// ticked for false, and undetermined (greyed) while the field is null or there is no record.
// A field whose null means "no" (setNullMeansNo) shows its null as not ticked while there is a
// record. A click (or the space bar) only ever ticks or clears it: from undetermined it ticks. The
// change is written into the field at once, after starting an edit through the data source
// (auto-edit); a read-only field or closed dataset ignores the click.
//
// In a .ui file: promote a QCheckBox to FieldCheckBox, header "controls/FieldCheckBox.h"; dynamic
// property "dataField"; the window calls setDataSource().
class FieldCheckBox : public QCheckBox
{
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)

public:
    explicit FieldCheckBox(QWidget *parent = nullptr);
    explicit FieldCheckBox(const QString &text, QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const;
    void setDataField(const QString &fieldName);
    QString dataField() const;
    Field *field() const;

    bool isUndetermined() const { return checkState() == Qt::PartiallyChecked; }
    void setNullMeansNo(bool nullMeansNo);

protected:
    void nextCheckState() override;

private:
    void showField();

    FieldBinding *m_binding;
    bool m_nullMeansNo = false;
};
