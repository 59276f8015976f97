#pragma once

#include <QComboBox>
#include <QElapsedTimer>
#include <QString>

class QAbstractItemModel;

// A drop-down list found by typing: letters typed one after another (within the application's
// keyboard input interval) make a text, and the box (closed: chosen at once, as a cursor key
// chooses, emitting activated(); open: the list's current item) goes to the first item that
// starts with it, else to the first that holds it anywhere; the case is ignored and ё is е.
// A text that no item holds changes nothing. The open list shows at most MaxVisibleItems lines
// and scrolls the rest.
class SearchableComboBox : public QComboBox
{
    Q_OBJECT

public:
    static constexpr int MaxVisibleItems = 20;

    explicit SearchableComboBox(QWidget *parent = nullptr);

    // The row of model's first item (Qt::DisplayRole) that starts with typed, else the first
    // that holds it; -1 when none does or typed is empty.
    static int findTyped(const QAbstractItemModel *model, const QString &typed);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_typed;
    QElapsedTimer m_sinceTyped;
};
