#pragma once

#include <QObject>
#include <QPointer>

class Dataset;
class Field;

// The link between one dataset and any number of data-aware controls. Controls listen to its
// signals to follow the shared cursor; the first change a control makes calls edit(), which puts a
// browsing dataset into Edit state when autoEdit is on.
class DataSource : public QObject
{
    Q_OBJECT

public:
    explicit DataSource(Dataset *dataset, const QString &name, QObject *parent = nullptr);

    Dataset *dataset() const { return m_dataset; }
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool on) { m_autoEdit = on; }

    // Called by a control before it changes a field: starts an edit when the dataset browses.
    // Returns whether the dataset is now editing or inserting.
    bool edit();

    // Makes detail a detail of this source's dataset (Dataset::setMaster), its rows presented
    // anew whenever this source moves, its rows are replaced, it opens or closes, or the master
    // fields' value changes. A detail follows one master source at a time.
    void linkDetail(Dataset *detail);

signals:
    void activeChanged();
    void dataSetChanged();
    void scrolled();
    void recordChanged(Field *field);
    void stateChanged();
    void updateRecordRequested();
    void lookupsChanged();

private:
    QPointer<Dataset> m_dataset;
    bool m_autoEdit = true;
};
