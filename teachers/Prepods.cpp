/*
 * Runs the teacher card over the shared Prepods dataset. The constructor ties the editors to one
 * data source, so what is typed goes to the dataset's current record. An enter method comes first
 * and sets up the record, caption and buttons; the handlers then work on that same record, either
 * checking, posting and closing, or committing the text editors before a step to a neighbour.
 * FormClose ends the round by cancelling what is pending and hiding the view-mode buttons again.
 */
#include "teachers/Prepods.h"
#include "ui_Prepods.h"

#include "common/Guard.h"
#include "controls/DBComboBox.h"
#include "controls/DBEdit.h"
#include "controls/DBLookupComboBox.h"
#include "controls/DBMaskEdit.h"
#include "data/DataModule.h"
#include "teachers/TeacherReport.h"

TfrmPrepods *frmPrepods = nullptr;

TfrmPrepods::TfrmPrepods(QWidget *parent) : FormDialog(parent), ui(new Ui::TfrmPrepods)
{
    ui->setupUi(this);
    finishSetup(ui->PngBitBtn3);
    for (QLabel *heading : {ui->Label19, ui->Label20, ui->Label21, ui->Label22}) {
        QFont bold = heading->font();
        bold.setPixelSize(13);
        bold.setBold(true);
        heading->setFont(bold);
    }

    // These public pointers are aliases of the widgets made by setupUi(), so they can be set only
    // after it has run. The widgets belong to the dialog.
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

    DataSource *prepods = DataModule1->PrepodsSource;
    for (DBEdit *editor : std::as_const(m_textEditors))
        editor->setDataSource(prepods);
    for (DBComboBox *list : std::as_const(m_lists))
        list->setDataSource(prepods);
    // The chooser has two sources: the departments to pick from, and the teacher record that holds
    // the pick.
    DBLookupComboBox1->setListSource(DataModule1->KafedriSource);
    DBLookupComboBox1->setDataSource(prepods);

    // Only view mode shows them.
    PngBitBtn1->hide();
    PngBitBtn2->hide();
    PngBitBtn5->hide();

    connectHandler(PngBitBtn4, &QPushButton::clicked, this, &TfrmPrepods::PngBitBtn4Click);
    connectHandler(PngBitBtn3, &QPushButton::clicked, this, &TfrmPrepods::PngBitBtn3Click);
    connectHandler(PngBitBtn1, &QPushButton::clicked, this, &TfrmPrepods::PngBitBtn1Click);
    connectHandler(PngBitBtn2, &QPushButton::clicked, this, &TfrmPrepods::PngBitBtn2Click);
    connectHandler(PngBitBtn5, &QPushButton::clicked, this, &TfrmPrepods::PngBitBtn5Click);
}

TfrmPrepods::~TfrmPrepods() = default;

void TfrmPrepods::enterAddMode()
{
    DataModule1->Prepods->append();
    setWindowTitle(QStringLiteral("Добавить преподавателя"));
    // Needed because enterViewMode() hides this button and FormClose() does not bring it back.
    PngBitBtn4->show();
}

void TfrmPrepods::enterEditMode()
{
    DataModule1->Prepods->edit();
    setWindowTitle(QStringLiteral("Редактировать данные о преподавателе"));
    PngBitBtn4->show();
}

// Calls neither append() nor edit(): the card opens on whichever record is already current.
void TfrmPrepods::enterViewMode()
{
    setWindowTitle(QStringLiteral("Карточка преподавателя"));
    PngBitBtn1->show();
    PngBitBtn2->show();
    PngBitBtn4->hide();
    PngBitBtn5->show();
}

// The check runs before the post, so an incomplete card stays open with its record still pending.
void TfrmPrepods::PngBitBtn4Click()
{
    if (!allFieldsFilled()) {
        warnNotFilled();
        return;
    }
    // A refused post throws and keeps the card open with its pending record.
    if (postIfModified(DataModule1->Prepods, m_textEditors))
        close();
}

void TfrmPrepods::PngBitBtn3Click()
{
    close();
}

void TfrmPrepods::PngBitBtn1Click()
{
    // The editors must be committed while their teacher is still current; if that fails, the
    // dataset does not move.
    if (commitEditors(m_textEditors))
        DataModule1->Prepods->prior();
}

void TfrmPrepods::PngBitBtn2Click()
{
    if (commitEditors(m_textEditors))
        DataModule1->Prepods->next();
}

void TfrmPrepods::PngBitBtn5Click()
{
    showTeacherReport(DataModule1->frxPrepod, this);
}

void TfrmPrepods::FormClose()
{
    DataModule1->Prepods->cancel();
    // The add and edit modes do not hide these three buttons themselves, so they rely on this to
    // open without them.
    PngBitBtn1->hide();
    PngBitBtn2->hide();
    PngBitBtn5->hide();
}

// Stops at the first gap: with ten of the eleven text editors filled and the last one empty, the
// result is false before a list is looked at.
bool TfrmPrepods::allFieldsFilled() const
{
    // A masked editor that holds only its separators is not filled: an empty date, GPS or INN
    // must not pass as a value.
    for (const DBEdit *editor : m_textEditors) {
        if (!editor->isFilled())
            return false;
    }
    for (const DBComboBox *list : m_lists) {
        if (!list->isFilled())
            return false;
    }
    return DBLookupComboBox1->isChosen();
}
