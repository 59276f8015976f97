/*
 * Edits one teacher in two parts that are saved differently. The field editors work straight on
 * the current record of the shared teachers dataset, while the employments are a copy held by
 * EmploymentsEditor. An enter method prepares the dataset, the buttons and the employments;
 * saveChanges() checks both parts, posts the record and then stores the employments;
 * aboutToClose() drops what is still pending and resets the card for its next use.
 */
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
#include "teachers/EmploymentsEditor.h"

#include <QPointer>

TeacherCardDialog::TeacherCardDialog(DataModule &module, ReportSet &reports, QWidget *parent)
    : EditingWindow(parent), ui(new Ui::TeacherCardDialog), m_module(module), m_reports(reports)
{
    ui->setupUi(this);
    // The employments of the year, above the buttons.
    employmentsEditor = new EmploymentsEditor(this);
    // The index of the button row is asked for twice because the first insertion moves it: if it
    // stands at 5, the spacing goes to 5, the row moves to 6, and the employments go in there,
    // between the two.
    ui->verticalLayout->insertSpacing(ui->verticalLayout->indexOf(ui->horizontalLayout_17), 8);
    ui->verticalLayout->insertWidget(ui->verticalLayout->indexOf(ui->horizontalLayout_17),
                                     employmentsEditor);
    // The employments come after the tax number in the tab order, as they do on the card, and lead
    // on to the apply button.
    employmentsEditor->chainFocus(ui->taxNumberEdit, ui->applyButton);
    // A heading as the card's own (their font is set below, after the layout, which it fits).
    QFont headingFont = employmentsEditor->heading->font();
    headingFont.setPixelSize(13);
    headingFont.setBold(true);
    employmentsEditor->heading->setFont(headingFont);
    employmentsEditor->heading->setPalette(ui->personalHeading->palette());
    finishSetup(ui->closeButton);
    for (QLabel *heading : {ui->personalHeading, ui->educationHeading, ui->passportHeading,
                            ui->pensionAndTaxHeading}) {
        QFont bold = heading->font();
        bold.setPixelSize(13);
        bold.setBold(true);
        heading->setFont(bold);
    }

    // The pointers are set before the two lists below, which are built from them.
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
    // Checked after the text editors; emptyFields() names empty fields in this order, with the
    // department last.
    m_lists = {sexCombo,      maritalStatusCombo, educationCombo, academicDegreeCombo,
               positionCombo, academicTitleCombo};

    DataSource *teachers = m_module.teachers.source;
    for (FieldEdit *editor : std::as_const(m_textEditors))
        editor->setDataSource(teachers);
    for (FieldComboBox *list : std::as_const(m_lists))
        list->setDataSource(teachers);
    // The chooser has two sources: the departments it offers, and the teacher's record that holds
    // the choice.
    departmentChooser->setListSource(m_module.departments.source);
    departmentChooser->setDataSource(teachers);
    setEditedDatasets({m_module.teachers.dataset});
    setApplyButton(applyButton);
    // The card's own check, on what its editors show, for every post of a teacher.
    m_module.teachers.dataset->setRowCheck([card = QPointer<TeacherCardDialog>(this)] {
        // The dataset keeps this check and may outlive the card. The guarded pointer is null once
        // the card is gone, and then the check returns an empty text, as it does when every field
        // is filled.
        const QStringList empty = card ? card->emptyFields() : QStringList();
        return empty.isEmpty() ? QString() : notFilledMessage(empty);
    });

    // Only view mode shows them.
    previousButton->hide();
    // The add and edit modes do not hide these buttons themselves; they rely on them being hidden
    // here and again in aboutToClose().
    nextButton->hide();
    printButton->hide();

    // Stepping through the cards shows each teacher's employments (view mode only: a save moves
    // the cursor too, before the employments are written).
    connect(m_module.teachers.dataset, &Dataset::scrolled, this, [this] {
        // While the card is hidden, moves in the dataset load nothing, because each enter method
        // loads the employments itself.
        if (isVisible() && employmentsEditor->isReadOnly())
            runGuarded(this, [this] { showEmployments(false); });
    });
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
    // Comes first, so that if it throws, the caption, the buttons and the employments stay as they
    // were.
    m_module.teachers.dataset->append();
    setWindowTitle(QStringLiteral("Добавить преподавателя"));
    applyButton->show();
    employmentsEditor->setReadOnly(false);
    // The new record has no employments to look up, so the list starts empty for the current year.
    showEmployments(true);
    // A new teacher is entered from the name on, whatever had the focus last time.
    fullNameEdit->setFocus(Qt::OtherFocusReason);
}

void TeacherCardDialog::enterEditMode()
{
    // As in enterAddMode(), a throw here leaves the rest of the card unchanged.
    m_module.teachers.dataset->edit();
    setWindowTitle(QStringLiteral("Редактировать данные о преподавателе"));
    applyButton->show();
    employmentsEditor->setReadOnly(false);
    showEmployments(false);
}

// Leaves the dataset in its state, unlike the other two modes. The read-only flag set here also
// tells the handler of `scrolled` to reload the employments at each step.
void TeacherCardDialog::enterViewMode()
{
    setWindowTitle(QStringLiteral("Карточка преподавателя"));
    previousButton->show();
    nextButton->show();
    applyButton->hide();
    printButton->show();
    employmentsEditor->setReadOnly(true);
    showEmployments(false);
}

void TeacherCardDialog::applyChanges()
{
    // A refused post throws and keeps the card open with its pending record.
    if (saveChanges())
        close();
}

// Returns false as soon as one step refuses, leaving the card open. The order matters: the
// editors' text goes into the fields first, then everything is checked, and only then is anything
// written, so a bad employment does not leave a half-saved card.
bool TeacherCardDialog::saveChanges()
{
    if (!commitEditors(m_textEditors))
        return false;
    if (const QStringList empty = emptyFields(); !empty.isEmpty()) {
        Messages::warning(this, notFilledMessage(empty));
        return false;
    }
    // Every employment is checked before the card is written.
    if (const QString refused = employmentsEditor->check(); !refused.isEmpty()) {
        Messages::warning(this, refused);
        return false;
    }
    // The record is posted before the employments because they are stored under its id, which is
    // read from the current record afterwards.
    if (!postIfModified(m_module.teachers.dataset, m_textEditors))
        return false;
    if (employmentsEditor->isModified()) {
        // If this throws, the teacher is already posted, but the employments still count as
        // modified, so the next attempt sends them again.
        const QList<Employment> stored
                = m_module.setEmployments(m_module.teachers.id->asInteger(), m_module.year(),
                                          employmentsEditor->employments());
        // Shows the rows as the module returned them and clears the modified flag, so
        // hasPendingEdit() no longer reports them.
        employmentsEditor->setEmployments(m_module.yearName(), stored);
    }
    return true;
}

bool TeacherCardDialog::hasPendingEdit() const
{
    // The base class does not know of the employments, which are outside the dataset; without the
    // second test, a change made only there would not count as pending.
    return EditingWindow::hasPendingEdit() || employmentsEditor->isModified();
}

// Loads the employments of the current teacher for the current year, discarding what the editor
// held.
void TeacherCardDialog::showEmployments(bool newTeacher)
{
    const QVariant year = m_module.year();
    Dataset *teachers = m_module.teachers.dataset;
    if (!year.isValid()) {
        // An empty year name puts the editor into its state without a year, where nothing can be
        // added.
        employmentsEditor->setEmployments({}, {});
        return;
    }
    employmentsEditor->setEmployments(
            m_module.yearName(),
            newTeacher || teachers->isEmpty() || m_module.teachers.id->isNull()
                    ? QList<Employment>()
                    : Employments::ofTeacher(m_module.connection->database(),
                                             m_module.teachers.id->asInteger(), year.toLongLong()));
}

void TeacherCardDialog::closeWindow()
{
    close();
}

void TeacherCardDialog::showPreviousTeacher()
{
    // An editor that refuses its value keeps the card on this teacher. Otherwise the move fires
    // `scrolled`, which brings in the other teacher's employments.
    if (commitEditors(m_textEditors))
        m_module.teachers.dataset->prior();
}

void TeacherCardDialog::showNextTeacher()
{
    // The same rule as for the previous teacher: commit first, then move.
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
    // Drops the pending record, so that an unsaved addition or edit does not stay open in the
    // dataset that others share.
    m_module.teachers.dataset->cancel();
    // Also clears the modified flag, so that discarded employments are not taken for pending ones
    // when the card opens again.
    employmentsEditor->setEmployments({}, {});
    previousButton->hide();
    nextButton->hide();
    printButton->hide();
}

// Names the required fields that are not filled, in the order of checking; an empty list means all
// are filled. Both saveChanges() and the dataset's row check use it, so they agree on what is
// missing. With the phone and the department left out, it returns those two names, the phone
// first.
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
