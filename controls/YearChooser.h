#pragma once

#include <QObject>

class DataModule;
class QComboBox;

// Makes a drop-down the chooser of the academic year the curriculum works on: it lists the years
// of the data module's file by their first day and stands on the module's year. Choosing a year
// makes the module work on it, so every window over the curriculum shows that year; the list
// follows the module when the year changes elsewhere (another chooser, a copy into a new year).
// A failure of the data layer is shown in the error box owned by the drop-down's window, and the
// list goes back to the module's year.
class YearChooser : public QObject
{
    Q_OBJECT

public:
    YearChooser(QComboBox *box, DataModule &module, QObject *parent = nullptr);

    // Handler of the user's choice of the item at `index`.
    void chooseYear(int index);
    // Lists the stored years again and selects the module's.
    void showYears();

private:
    QComboBox *m_box;
    DataModule &m_module;
};
