#include "curriculum/CurriculumWindow.h"
#include "ui_CurriculumWindow.h"

#include "common/Guard.h"
#include "data/DataModule.h"

#include <QButtonGroup>
#include <QIcon>
#include <QShowEvent>

namespace {

// Sort orders of the selector's items, by item index.
constexpr const char16_t *SortOrders[]
        = {u"Semestr ASC", u"ID_spec ASC", u"ID_grupi ASC", u"ID_discip ASC"};

QIcon buttonIcon(const QString &themeName, const QString &fallback)
{
    return QIcon::fromTheme(themeName, QIcon(fallback));
}

} // namespace

CurriculumWindow::CurriculumWindow(DataModule &module, QWidget *parent)
    : EditingWindow(parent), ui(new Ui::CurriculumWindow), m_module(module),
      m_sortGroup(new QButtonGroup(this))
{
    ui->setupUi(this);
    finishSetup(ui->PngBitBtn3);

    m_sortGroup->addButton(ui->AdvOfficeRadioGroup1Semestr, 0);
    m_sortGroup->addButton(ui->AdvOfficeRadioGroup1Spec, 1);
    m_sortGroup->addButton(ui->AdvOfficeRadioGroup1Grupa, 2);
    m_sortGroup->addButton(ui->AdvOfficeRadioGroup1Discip, 3);

    ui->PngBitBtn1->setIcon(buttonIcon(u"list-add"_qs, u":/curriculum/images/add.svg"_qs));
    ui->PngBitBtn2->setIcon(buttonIcon(u"document-save"_qs, u":/curriculum/images/apply.svg"_qs));
    ui->PngBitBtn4->setIcon(buttonIcon(u"edit-delete"_qs, u":/curriculum/images/delete.svg"_qs));
    ui->PngBitBtn3->setIcon(buttonIcon(u"window-close"_qs, u":/curriculum/images/close.svg"_qs));

    DatasetGrid *grid = ui->DBAdvGrid1;
    grid->addColumn(u"Semestr"_qs, 55, Qt::AlignRight);
    grid->addColumn(u"Spec"_qs, 145);
    grid->addColumn(u"Grupa"_qs, 75);
    grid->addColumn(u"Discip"_qs, 110);
    grid->addColumn(u"Prepod"_qs, 180);
    grid->addColumn(u"Lekcii"_qs, 50, Qt::AlignRight);
    grid->addColumn(u"Praktika"_qs, 60, Qt::AlignRight);
    grid->addColumn(u"Lab_rab"_qs, 70, Qt::AlignRight);
    grid->addColumn(u"Samost_rab"_qs, 90, Qt::AlignRight);
    grid->addColumn(u"Forma_kontr"_qs, 50);
    grid->addColumn(u"Kurs_rab"_qs, 98);
    grid->addColumn(u"Forma_obuch"_qs, 100);

    bindData();

    connectHandler(m_sortGroup, &QButtonGroup::idClicked, this,
                   &CurriculumWindow::AdvOfficeRadioGroup1Click);
    connectHandler(ui->PngBitBtn1, &QPushButton::clicked, this, &CurriculumWindow::PngBitBtn1Click);
    connectHandler(ui->PngBitBtn2, &QPushButton::clicked, this, &CurriculumWindow::PngBitBtn2Click);
    connectHandler(ui->PngBitBtn3, &QPushButton::clicked, this, &CurriculumWindow::PngBitBtn3Click);
    connectHandler(ui->PngBitBtn4, &QPushButton::clicked, this, &CurriculumWindow::PngBitBtn4Click);
}

CurriculumWindow::~CurriculumWindow() = default;

void CurriculumWindow::bindData()
{
    DataModule *dm = &m_module;
    DataSource *source = dm->curriculum.source;

    // List sources first, so that binding a chooser moves its list to the current row at once;
    // the specialty chooser before the group chooser, so that Grups is restricted to the row's
    // specialty before the group is looked for in it.
    ui->DBLookupComboBox1->setListSource(dm->specialties.source);
    ui->DBLookupComboBox2->setListSource(dm->groups.source);
    ui->DBLookupComboBox3->setListSource(dm->disciplines.source);
    ui->DBLookupComboBox4->setListSource(dm->teachers.source);

    ui->DBComboBox1->setDataSource(source);
    ui->DBLookupComboBox1->setDataSource(source);
    ui->DBLookupComboBox2->setDataSource(source);
    ui->DBLookupComboBox3->setDataSource(source);
    ui->DBLookupComboBox4->setDataSource(source);
    ui->DBEdit1->setDataSource(source);
    ui->DBEdit2->setDataSource(source);
    ui->DBEdit3->setDataSource(source);
    ui->DBEdit4->setDataSource(source);
    ui->DBComboBox2->setDataSource(source);
    ui->DBCheckBox1->setDataSource(source);
    ui->DBComboBox3->setDataSource(source);
    ui->DBAdvGrid1->setDataSource(source);
}

void CurriculumWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runGuarded(this, [this] { FormShow(); });
}

void CurriculumWindow::FormShow()
{
    // Checking the item does not run AdvOfficeRadioGroup1Click (only a user's click does).
    ui->AdvOfficeRadioGroup1Semestr->setChecked(true);
    m_module.curriculum.dataset->setSort(u"Semestr ASC"_qs);
}

void CurriculumWindow::aboutToClose()
{
    m_module.curriculum.dataset->cancel();
}

void CurriculumWindow::AdvOfficeRadioGroup1Click()
{
    const int index = m_sortGroup->checkedId();
    if (index < 0 || index >= int(std::size(SortOrders)))
        return;
    m_module.curriculum.dataset->setSort(QString::fromUtf16(SortOrders[index]));
}

void CurriculumWindow::PngBitBtn1Click()
{
    m_module.curriculum.dataset->append();
}

// The checks test what each editor shows, in the order of the editor row, and stop at the first
// that fails.
bool CurriculumWindow::allFieldsFilled() const
{
    return ui->DBComboBox1->isFilled() && ui->DBLookupComboBox1->isChosen()
            && ui->DBLookupComboBox2->isChosen() && ui->DBLookupComboBox3->isChosen()
            && ui->DBLookupComboBox4->isChosen() && ui->DBEdit1->isFilled()
            && ui->DBEdit2->isFilled() && ui->DBEdit3->isFilled() && ui->DBEdit4->isFilled()
            && ui->DBComboBox2->isFilled() && !ui->DBCheckBox1->isUndetermined()
            && ui->DBComboBox3->isFilled();
}

void CurriculumWindow::PngBitBtn2Click()
{
    // A number typed into an editor is already in its field: the editor wrote it when the
    // button took the focus.
    if (!allFieldsFilled()) {
        warnNotFilled();
        return;
    }
    Dataset *plan = m_module.curriculum.dataset;
    if (plan->isEditing() && plan->isModified())
        plan->post();
}

void CurriculumWindow::PngBitBtn3Click()
{
    close();
}

void CurriculumWindow::PngBitBtn4Click()
{
    confirmDelete(m_module.curriculum.dataset);
}
