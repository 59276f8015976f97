#include "teachers/TeacherCardDialog.h"
#include "ui_TeacherCardDialog.h"

#include "common/Messages.h"
#include "controls/FieldComboBox.h"
#include "controls/FieldEdit.h"
#include "controls/Guard.h"
#include "controls/LookupComboBox.h"
#include "controls/MaskedFieldEdit.h"
#include "department/DataModule.h"
#include "reporting/ReportSet.h"
#include "reports/ReportPreview.h"

#include <QPointer>

TeacherCardDialog::TeacherCardDialog(DataModule &module, ReportSet &reports, QWidget *parent)
    : EditingWindow(parent), ui(new Ui::TeacherCardDialog), m_module(module), m_reports(reports)
{
    ui->setupUi(this);
    finishSetup(ui->closeButton);
    for (QLabel *heading : {ui->personalHeading, ui->educationHeading, ui->passportHeading,
                            ui->pensionAndTaxHeading}) {
        QFont bold = heading->font();
        bold.setPixelSize(13);
        bold.setBold(true);
        heading->setFont(bold);
    }

    fullNameEdit = ui->fullNameEdit;
    birthDateEdit = ui->birthDateEdit;
    sexCombo = ui->sexCombo;
    citizenshipEdit = ui->citizenshipEdit;
    homeAddressEdit = ui->homeAddressEdit;
    maritalStatusCombo = ui->maritalStatusCombo;
    educationCombo = ui->educationCombo;
    academicDegreeCombo = ui->academicDegreeCombo;
    positionCombo = ui->positionCombo;
    academicTitleCombo = ui->academicTitleCombo;
    departmentChooser = ui->departmentChooser;
    passportSeriesEdit = ui->passportSeriesEdit;
    passportNumberEdit = ui->passportNumberEdit;
    passportIssuedByEdit = ui->passportIssuedByEdit;
    passportIssueDateEdit = ui->passportIssueDateEdit;
    pensionNumberEdit = ui->pensionNumberEdit;
    taxNumberEdit = ui->taxNumberEdit;
    phoneEdit = ui->phoneEdit;
    applyButton = ui->applyButton;
    closeButton = ui->closeButton;
    previousButton = ui->previousButton;
    nextButton = ui->nextButton;
    printButton = ui->printButton;

    // In the order of the required-field check.
    m_textEditors
            = {fullNameEdit,          birthDateEdit,      citizenshipEdit,    phoneEdit,
               homeAddressEdit,       passportSeriesEdit, passportNumberEdit, passportIssuedByEdit,
               passportIssueDateEdit, pensionNumberEdit,  taxNumberEdit};
    m_lists = {sexCombo,      maritalStatusCombo, educationCombo, academicDegreeCombo,
               positionCombo, academicTitleCombo};

    DataSource *teachers = m_module.teachers.source;
    for (FieldEdit *editor : std::as_const(m_textEditors))
        editor->setDataSource(teachers);
    for (FieldComboBox *list : std::as_const(m_lists))
        list->setDataSource(teachers);
    departmentChooser->setListSource(m_module.departments.source);
    departmentChooser->setDataSource(teachers);
    setEditedDatasets({m_module.teachers.dataset});
    setApplyButton(applyButton);
    // The card's own check, on what its editors show, for every post of a teacher.
    m_module.teachers.dataset->setRowCheck([card = QPointer<TeacherCardDialog>(this)] {
        const QStringList empty = card ? card->emptyFields() : QStringList();
        return empty.isEmpty() ? QString() : notFilledMessage(empty);
    });

    // Only view mode shows them.
    previousButton->hide();
    nextButton->hide();
    printButton->hide();

    connectHandler(applyButton, &QPushButton::clicked, this, &TeacherCardDialog::applyChanges);
    connectHandler(closeButton, &QPushButton::clicked, this, &TeacherCardDialog::closeWindow);
    connectHandler(previousButton, &QPushButton::clicked, this,
                   &TeacherCardDialog::showPreviousTeacher);
    connectHandler(nextButton, &QPushButton::clicked, this, &TeacherCardDialog::showNextTeacher);
    connectHandler(printButton, &QPushButton::clicked, this, &TeacherCardDialog::printTeacherCard);
}

TeacherCardDialog::~TeacherCardDialog() = default;

void TeacherCardDialog::enterAddMode()
{
    m_module.teachers.dataset->append();
    setWindowTitle(QStringLiteral("Добавить преподавателя"));
    applyButton->show();
}

void TeacherCardDialog::enterEditMode()
{
    m_module.teachers.dataset->edit();
    setWindowTitle(QStringLiteral("Редактировать данные о преподавателе"));
    applyButton->show();
}

void TeacherCardDialog::enterViewMode()
{
    setWindowTitle(QStringLiteral("Карточка преподавателя"));
    previousButton->show();
    nextButton->show();
    applyButton->hide();
    printButton->show();
}

void TeacherCardDialog::applyChanges()
{
    // A refused post throws and keeps the card open with its pending record.
    if (saveChanges())
        close();
}

bool TeacherCardDialog::saveChanges()
{
    if (!commitEditors(m_textEditors))
        return false;
    if (const QStringList empty = emptyFields(); !empty.isEmpty()) {
        Messages::warning(this, notFilledMessage(empty));
        return false;
    }
    return postIfModified(m_module.teachers.dataset, m_textEditors);
}

void TeacherCardDialog::closeWindow()
{
    close();
}

void TeacherCardDialog::showPreviousTeacher()
{
    if (commitEditors(m_textEditors))
        m_module.teachers.dataset->prior();
}

void TeacherCardDialog::showNextTeacher()
{
    if (commitEditors(m_textEditors))
        m_module.teachers.dataset->next();
}

void TeacherCardDialog::printTeacherCard()
{
    // Earlier pages of the card stay: the preview shows them first.
    showReport(m_reports.teacherCard(), this);
}

void TeacherCardDialog::aboutToClose()
{
    m_module.teachers.dataset->cancel();
    previousButton->hide();
    nextButton->hide();
    printButton->hide();
}

QStringList TeacherCardDialog::emptyFields() const
{
    // A masked editor that holds only its separators is not filled: an empty date, GPS or INN
    // must not pass as a value.
    QStringList empty;
    for (const FieldEdit *editor : m_textEditors) {
        if (!editor->isFilled())
            empty.append(required(editor->field(), editor).name);
    }
    for (const FieldComboBox *list : m_lists) {
        if (!list->isFilled())
            empty.append(required(list->field(), list).name);
    }
    if (!departmentChooser->isChosen())
        empty.append(required(departmentChooser->field(), departmentChooser).name);
    return empty;
}
