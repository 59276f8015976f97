#include "teachers/TeacherCardDialog.h"
#include "ui_TeacherCardDialog.h"

#include "common/Guard.h"
#include "controls/FieldComboBox.h"
#include "controls/FieldEdit.h"
#include "controls/LookupComboBox.h"
#include "controls/MaskedFieldEdit.h"
#include "data/DataModule.h"
#include "reporting/ReportSet.h"
#include "reports/ReportPreview.h"

TeacherCardDialog::TeacherCardDialog(DataModule &module, ReportSet &reports, QWidget *parent)
    : EditingWindow(parent), ui(new Ui::TeacherCardDialog), m_module(module), m_reports(reports)
{
    ui->setupUi(this);
    finishSetup(ui->PngBitBtn3);
    for (QLabel *heading : {ui->Label19, ui->Label20, ui->Label21, ui->Label22}) {
        QFont bold = heading->font();
        bold.setPixelSize(13);
        bold.setBold(true);
        heading->setFont(bold);
    }

    DBEdit1 = ui->DBEdit1;
    DBEdit4 = ui->DBEdit4;
    DBComboBox4 = ui->DBComboBox4;
    DBEdit17 = ui->DBEdit17;
    DBEdit8 = ui->DBEdit8;
    DBComboBox6 = ui->DBComboBox6;
    DBComboBox5 = ui->DBComboBox5;
    DBComboBox1 = ui->DBComboBox1;
    DBComboBox3 = ui->DBComboBox3;
    DBComboBox2 = ui->DBComboBox2;
    DBLookupComboBox1 = ui->DBLookupComboBox1;
    DBEdit10 = ui->DBEdit10;
    DBEdit11 = ui->DBEdit11;
    DBEdit12 = ui->DBEdit12;
    DBEdit13 = ui->DBEdit13;
    DBEdit14 = ui->DBEdit14;
    DBEdit15 = ui->DBEdit15;
    DBEdit2 = ui->DBEdit2;
    PngBitBtn4 = ui->PngBitBtn4;
    PngBitBtn3 = ui->PngBitBtn3;
    PngBitBtn1 = ui->PngBitBtn1;
    PngBitBtn2 = ui->PngBitBtn2;
    PngBitBtn5 = ui->PngBitBtn5;

    // In the order of the required-field check.
    m_textEditors = {DBEdit1,  DBEdit4,  DBEdit17, DBEdit2,  DBEdit8, DBEdit10,
                     DBEdit11, DBEdit12, DBEdit13, DBEdit14, DBEdit15};
    m_lists = {DBComboBox4, DBComboBox6, DBComboBox5, DBComboBox1, DBComboBox3, DBComboBox2};

    DataSource *prepods = m_module.teachers.source;
    for (FieldEdit *editor : std::as_const(m_textEditors))
        editor->setDataSource(prepods);
    for (FieldComboBox *list : std::as_const(m_lists))
        list->setDataSource(prepods);
    DBLookupComboBox1->setListSource(m_module.departments.source);
    DBLookupComboBox1->setDataSource(prepods);

    // Only view mode shows them.
    PngBitBtn1->hide();
    PngBitBtn2->hide();
    PngBitBtn5->hide();

    connectHandler(PngBitBtn4, &QPushButton::clicked, this, &TeacherCardDialog::PngBitBtn4Click);
    connectHandler(PngBitBtn3, &QPushButton::clicked, this, &TeacherCardDialog::PngBitBtn3Click);
    connectHandler(PngBitBtn1, &QPushButton::clicked, this, &TeacherCardDialog::PngBitBtn1Click);
    connectHandler(PngBitBtn2, &QPushButton::clicked, this, &TeacherCardDialog::PngBitBtn2Click);
    connectHandler(PngBitBtn5, &QPushButton::clicked, this, &TeacherCardDialog::PngBitBtn5Click);
}

TeacherCardDialog::~TeacherCardDialog() = default;

void TeacherCardDialog::enterAddMode()
{
    m_module.teachers.dataset->append();
    setWindowTitle(QStringLiteral("Добавить преподавателя"));
    PngBitBtn4->show();
}

void TeacherCardDialog::enterEditMode()
{
    m_module.teachers.dataset->edit();
    setWindowTitle(QStringLiteral("Редактировать данные о преподавателе"));
    PngBitBtn4->show();
}

void TeacherCardDialog::enterViewMode()
{
    setWindowTitle(QStringLiteral("Карточка преподавателя"));
    PngBitBtn1->show();
    PngBitBtn2->show();
    PngBitBtn4->hide();
    PngBitBtn5->show();
}

void TeacherCardDialog::PngBitBtn4Click()
{
    if (!allFieldsFilled()) {
        warnNotFilled();
        return;
    }
    // A refused post throws and keeps the card open with its pending record.
    if (postIfModified(m_module.teachers.dataset, m_textEditors))
        close();
}

void TeacherCardDialog::PngBitBtn3Click()
{
    close();
}

void TeacherCardDialog::PngBitBtn1Click()
{
    if (commitEditors(m_textEditors))
        m_module.teachers.dataset->prior();
}

void TeacherCardDialog::PngBitBtn2Click()
{
    if (commitEditors(m_textEditors))
        m_module.teachers.dataset->next();
}

void TeacherCardDialog::PngBitBtn5Click()
{
    // Earlier pages of the card stay: the preview shows them first.
    showReport(m_reports.teacherCard(), this);
}

void TeacherCardDialog::aboutToClose()
{
    m_module.teachers.dataset->cancel();
    PngBitBtn1->hide();
    PngBitBtn2->hide();
    PngBitBtn5->hide();
}

bool TeacherCardDialog::allFieldsFilled() const
{
    // A masked editor that holds only its separators is not filled: an empty date, GPS or INN
    // must not pass as a value.
    for (const FieldEdit *editor : m_textEditors) {
        if (!editor->isFilled())
            return false;
    }
    for (const FieldComboBox *list : m_lists) {
        if (!list->isFilled())
            return false;
    }
    return DBLookupComboBox1->isChosen();
}
