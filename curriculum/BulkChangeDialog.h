#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QVariant>

class QComboBox;

// "Изменить у выбранных": one field and the value to set on every selected curriculum row. The
// fields and their values come from the caller, as the editors offer them; the dialog only
// shows and collects, the caller writes.
class BulkChangeDialog : public QDialog
{
    Q_OBJECT

public:
    struct Value
    {
        QString text;
        QVariant value;
    };
    struct Choice
    {
        QString title; // "Преподаватель"
        QList<Value> values;
    };

    BulkChangeDialog(int rowCount, const QList<Choice> &choices, QWidget *parent = nullptr);

    // The chosen field's index among the choices, and its chosen value.
    int field() const;
    QVariant value() const;

private:
    void showValues();

    QList<Choice> m_choices;
    QComboBox *m_fieldChooser;
    QComboBox *m_valueChooser;
};
