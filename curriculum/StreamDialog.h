#pragma once

#include "department/DataModule.h"

#include <QDialog>
#include <QList>

class QListWidget;

// "Поток": the groups a curriculum row is given for, a checkable list of the choices
// (DataModule::streamChoices), the row's own group first, checked and fixed. It only shows and
// collects: OK accepts, «Отмена» rejects, and the caller stores what was chosen.
class StreamDialog : public QDialog
{
    Q_OBJECT

public:
    StreamDialog(const QList<DataModule::StreamChoice> &choices, QWidget *parent = nullptr);

    // The checked groups other than the row's own, in the list's order.
    QList<qint64> otherGroups() const;

private:
    QListWidget *m_list;
};
