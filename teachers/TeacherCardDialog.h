#pragma once

#include "controls/EditingWindow.h"

#include <QList>

#include <memory>

class FieldComboBox;
class FieldEdit;
class LookupComboBox;
class MaskedFieldEdit;
class DataModule;
class EmploymentsEditor;
class QPushButton;
class ReportSet;

namespace Ui {
class TeacherCardDialog;
}

// The teacher card: every editor shows and writes the current record of the shared Prepods
// dataset, so the card always shows the teacher the list has selected, and stepping through
// teachers here moves the list's selection too.
//
// The teachers list puts the card into a mode (enterAddMode(), enterEditMode(), enterViewMode())
// and then runs it with exec(). Every way of closing it runs aboutToClose once, which drops
// whatever change of Prepods is still pending. The card is created once and only hidden when it
// closes.
//
// Under the card, the teacher's employments of the year the curriculum works on
// (EmploymentsEditor): "Применить" checks them with the card's fields before anything is
// written, then posts the card and stores them; closing without it drops their changes.
class TeacherCardDialog : public EditingWindow
{
    Q_OBJECT

public:
    TeacherCardDialog(DataModule &module, ReportSet &reports, QWidget *parent = nullptr);
    ~TeacherCardDialog() override;

    // Mode entry: the step on Prepods first (it may throw DataError, and then nothing else
    // changes), then the caption, then the buttons; adding puts the focus in the name.
    void enterAddMode();
    void enterEditMode();
    void enterViewMode();

    void applyChanges();
    bool saveChanges() override;
    void closeWindow();
    void showPreviousTeacher();
    void showNextTeacher();
    void printTeacherCard();
    void aboutToClose() override;
    bool hasPendingEdit() const override;

    FieldEdit *fullNameEdit;
    MaskedFieldEdit *birthDateEdit;
    FieldComboBox *sexCombo;
    FieldEdit *citizenshipEdit;
    FieldEdit *homeAddressEdit;
    FieldComboBox *maritalStatusCombo;
    FieldComboBox *educationCombo;
    FieldComboBox *academicDegreeCombo;
    FieldComboBox *positionCombo;
    FieldComboBox *academicTitleCombo;
    LookupComboBox *departmentChooser;
    FieldEdit *passportSeriesEdit;
    FieldEdit *passportNumberEdit;
    FieldEdit *passportIssuedByEdit;
    MaskedFieldEdit *passportIssueDateEdit;
    MaskedFieldEdit *pensionNumberEdit;
    MaskedFieldEdit *taxNumberEdit;
    FieldEdit *phoneEdit;

    QPushButton *applyButton; // "Применить"
    QPushButton *closeButton; // "Закрыть"
    QPushButton *previousButton;
    QPushButton *nextButton;
    QPushButton *printButton; // "Распечатать информацию"
    EmploymentsEditor *employmentsEditor;

private:
    // The names of the editors that are not filled, in the order of the check.
    QStringList emptyFields() const;
    // The employments of the current teacher in the module's year, as stored (none for a new
    // teacher).
    void showEmployments(bool newTeacher);

    std::unique_ptr<Ui::TeacherCardDialog> ui;
    DataModule &m_module;
    ReportSet &m_reports;
    // Written into their fields before a save or a step, so that a value its field refuses stops
    // it here (its editor shows the error and keeps the focus) instead of being dropped while the
    // rest of the record is posted.
    QList<FieldEdit *> m_textEditors;
    QList<FieldComboBox *> m_lists;
};
