#pragma once

#include "department/LoadSplit.h"
#include "department/PlanQueries.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

// "Разделить строку": what of a curriculum row passes to another teacher (LoadSplit). The
// teacher from a list of the others; the lectures, the practicals, how many of the row's lab
// subgroups (its lab hours are for all of them: the share's hours follow in proportion, shown
// beside) and the assessment with its works, each offered only when the row has it. Below, what
// passes and what the row keeps, or why the share is refused (OK is then disabled). It only
// shows and collects: the caller splits the row.
class SplitRowDialog : public QDialog
{
    Q_OBJECT

public:
    // teachers: those the share may go to (the row's own left out by the caller).
    SplitRowDialog(const LoadSplit::RowLoad &row, const QList<PlanQueries::Named> &teachers,
                   QWidget *parent = nullptr);

    LoadSplit::Share share() const;
    qint64 teacher() const; // 0 when none is chosen

private:
    void showParts();

    LoadSplit::RowLoad m_row;
    QComboBox *m_teacherChooser;
    QCheckBox *m_lectures;
    QCheckBox *m_practicals;
    QSpinBox *m_labSubgroups;
    QLabel *m_labHours;
    QCheckBox *m_assessment;
    QLabel *m_shareText;
    QLabel *m_restText;
    QPushButton *m_okButton;
};
