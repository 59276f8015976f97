/*
 * Shows a row's groups as a checklist and gives back the ticked ones except the first, which both
 * the constructor and otherGroups recognise by its position 0 and not by its id, so the caller
 * must put the row's own group there.
 */
#include "curriculum/StreamDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

StreamDialog::StreamDialog(const QList<DataModule::StreamChoice> &choices, QWidget *parent)
    : QDialog(parent), m_list(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Поток"));
    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(QStringLiteral("Группы потока:"), this);
    caption->setBuddy(m_list);
    layout->addWidget(caption);
    m_list->setObjectName(QStringLiteral("groupList"));
    for (int i = 0; i < choices.size(); ++i) {
        // Constructing the item with the list appends it, so the list keeps the order of choices.
        auto *item = new QListWidgetItem(choices[i].name, m_list);
        item->setData(Qt::UserRole, choices[i].id);
        // The row's own group is the stream's first: shown checked, not to be unchecked.
        if (i == 0) {
            // Without ItemIsUserCheckable the user cannot change the tick, while setCheckState
            // still shows it.
            item->setFlags(Qt::ItemIsEnabled);
            item->setCheckState(Qt::Checked);
        } else {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(choices[i].inStream ? Qt::Checked : Qt::Unchecked);
        }
    }
    layout->addWidget(m_list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Starts at 1 to pass over the row's own group, which is checked too: with groups 5, 8 and 9
// listed and 9 ticked besides the fixed 5, the result is 9 alone. With nothing else ticked, or an
// empty list, it is empty.
QList<qint64> StreamDialog::otherGroups() const
{
    QList<qint64> ids;
    for (int i = 1; i < m_list->count(); ++i) {
        const QListWidgetItem *item = m_list->item(i);
        if (item->checkState() == Qt::Checked)
            ids.append(item->data(Qt::UserRole).toLongLong());
    }
    return ids;
}
