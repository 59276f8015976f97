#include "teachers/TeacherListWindow.h"
#include "ui_TeacherListWindow.h"

#include "common/Guard.h"
#include "common/Messages.h"
#include "controls/DatasetGrid.h"
#include "controls/LookupComboBox.h"
#include "data/DataModule.h"
#include "data/TeacherQueries.h"
#include "reporting/ReportSet.h"
#include "reports/ReportPreview.h"
#include "teachers/TeacherCardDialog.h"

#include <QMenu>

namespace {

// The office look of the tool bar: a light gradient strip whose flat buttons glow when the mouse
// rests on them.
const QString ToolBarStyle = QStringLiteral(
        "QFrame#AdvToolBar1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 #fbfdff, stop:1 #dce8f5); border-bottom: 1px solid #a9c2de; }"
        "QToolButton { border: 1px solid transparent; border-radius: 3px;"
        " background: transparent; }"
        "QToolButton:hover { border-color: #e3b64f; background: qlineargradient(x1:0, y1:0, x2:0,"
        " y2:1, stop:0 #fffbe6, stop:0.5 #ffe79a, stop:1 #ffd666); }"
        "QToolButton:pressed, QToolButton:open { border-color: #c28a2a; background:"
        " qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9c765, stop:1 #fde3a1); }"
        "QToolButton::menu-indicator { image: none; width: 0; }");

// Counting passes: the degree each one counts.
const QString Candidate = QStringLiteral("Кандидат наук");
const QString Doctor = QStringLiteral("Доктор наук");
const QString NoDegree = QStringLiteral("Нет");

} // namespace

TeacherListWindow::TeacherListWindow(DataModule &module, ReportSet &reports,
                                     TeacherCardDialog &card, QWidget *parent)
    : EditingWindow(parent), ui(new Ui::TeacherListWindow), m_module(module), m_reports(reports),
      m_card(card)
{
    ui->setupUi(this);
    finishSetup(ui->PngBitBtn1);

    ui->AdvToolBar1->setStyleSheet(ToolBarStyle);
    ui->Image1->setPixmap(QIcon(QStringLiteral(":/teachers/images/search.svg")).pixmap(24, 24));

    AdvGlowButton1 = ui->AdvGlowButton1;
    AdvGlowButton2 = ui->AdvGlowButton2;
    AdvGlowButton3 = ui->AdvGlowButton3;
    AdvGlowButton4 = ui->AdvGlowButton4;
    AdvGlowMenuButton1 = ui->AdvGlowMenuButton1;
    AdvGlowButton5 = ui->AdvGlowButton5;
    N1 = ui->N1;
    N2 = ui->N2;
    N3 = ui->N3;
    N4 = ui->N4;
    Edit1 = ui->Edit1;
    DBLookupComboBox1 = ui->DBLookupComboBox1;
    PngBitBtn2 = ui->PngBitBtn2;
    Label6 = ui->Label6;
    Label7 = ui->Label7;
    Label8 = ui->Label8;
    DBAdvGrid1 = ui->DBAdvGrid1;
    PngBitBtn1 = ui->PngBitBtn1;

    AdvPopupMenu1 = new QMenu(this);
    AdvPopupMenu1->setObjectName(QStringLiteral("AdvPopupMenu1"));
    AdvPopupMenu1->addActions({N1, N2, N3, N4});
    AdvGlowMenuButton1->setMenu(AdvPopupMenu1);

    DBLookupComboBox1->setListSource(m_module.departments.source);

    DBAdvGrid1->setDataSource(m_module.teachers.source);
    struct Column
    {
        const char16_t *field;
        int width;
        Qt::Alignment alignment;
    };
    const Column columns[] = {
            {u"FIO", 180, Qt::AlignLeft},        {u"Date_rojd", 110, Qt::AlignLeft},
            {u"Sex", 45, Qt::AlignLeft},         {u"Grajdanstvo", 100, Qt::AlignLeft},
            {u"Telephone", 80, Qt::AlignLeft},   {u"Dom_adress", 115, Qt::AlignLeft},
            {u"Sem_poloj", 120, Qt::AlignLeft},  {u"Obrazovanie", 100, Qt::AlignLeft},
            {u"Uch_stepen", 120, Qt::AlignLeft}, {u"Doljnost", 90, Qt::AlignLeft},
            {u"Uch_zvanie", 100, Qt::AlignLeft}, {u"Kafedra", 100, Qt::AlignLeft},
            {u"Seriya", 75, Qt::AlignRight},     {u"N_pasporta", 120, Qt::AlignRight},
            {u"Vidan", 110, Qt::AlignLeft},      {u"Date_vidan", 100, Qt::AlignLeft},
            {u"GPS", 100, Qt::AlignLeft},        {u"INN", 90, Qt::AlignLeft},
    };
    for (const Column &column : columns)
        DBAdvGrid1->addColumn(QString::fromUtf16(column.field), column.width, column.alignment);
    DBAdvGrid1->setFocus(); // the grid has the focus when the window first opens

    connectHandler(AdvGlowButton1, &QToolButton::clicked, this,
                   &TeacherListWindow::AdvGlowButton1Click);
    connectHandler(AdvGlowButton2, &QToolButton::clicked, this,
                   &TeacherListWindow::AdvGlowButton2Click);
    connectHandler(AdvGlowButton3, &QToolButton::clicked, this,
                   &TeacherListWindow::AdvGlowButton3Click);
    connectHandler(AdvGlowButton4, &QToolButton::clicked, this,
                   &TeacherListWindow::AdvGlowButton4Click);
    connectHandler(AdvGlowButton5, &QToolButton::clicked, this,
                   &TeacherListWindow::AdvGlowButton5Click);
    connectHandler(N1, &QAction::triggered, this, &TeacherListWindow::N1Click);
    connectHandler(N2, &QAction::triggered, this, &TeacherListWindow::N2Click);
    connectHandler(N3, &QAction::triggered, this, &TeacherListWindow::N3Click);
    connectHandler(N4, &QAction::triggered, this, &TeacherListWindow::N4Click);
    connectHandler(Edit1, &QLineEdit::textChanged, this, &TeacherListWindow::Edit1Change);
    connectHandler(PngBitBtn2, &QPushButton::clicked, this, &TeacherListWindow::PngBitBtn2Click);
    connectHandler(PngBitBtn1, &QPushButton::clicked, this, &TeacherListWindow::PngBitBtn1Click);
}

TeacherListWindow::~TeacherListWindow() = default;

void TeacherListWindow::AdvGlowButton1Click()
{
    m_card.enterAddMode();
    m_card.exec();
}

void TeacherListWindow::AdvGlowButton2Click()
{
    m_card.enterEditMode();
    m_card.exec();
}

void TeacherListWindow::AdvGlowButton3Click()
{
    // A teacher named by curriculum rows is refused by the database; the error says so.
    confirmDelete(m_module.teachers.dataset);
}

void TeacherListWindow::AdvGlowButton4Click()
{
    m_card.enterViewMode();
    m_card.exec();
}

void TeacherListWindow::AdvGlowButton5Click()
{
    if (m_module.teachers.dataset->recordCount() == 0) {
        Messages::information(this, QStringLiteral("Нет записей в таблице для отчета"));
        return;
    }
    showReport(m_reports.teachersList(), this);
}

void TeacherListWindow::sortBy(const QString &order)
{
    m_module.teachers.dataset->setSort(order);
}

void TeacherListWindow::N1Click()
{
    sortBy(QStringLiteral("FIO ASC"));
}

void TeacherListWindow::N2Click()
{
    sortBy(QStringLiteral("Obrazovanie ASC"));
}

void TeacherListWindow::N3Click()
{
    sortBy(QStringLiteral("Uch_stepen ASC"));
}

void TeacherListWindow::N4Click()
{
    sortBy(QStringLiteral("Doljnost ASC"));
}

void TeacherListWindow::Edit1Change()
{
    TeacherQueries::openByName(m_module.teachers.dataset, Edit1->text());
}

void TeacherListWindow::PngBitBtn2Click()
{
    if (!DBLookupComboBox1->isChosen()) {
        Messages::warning(this, QStringLiteral("Необходимо выбрать Кафедру"));
        return;
    }
    const int kafedra = DBLookupComboBox1->keyValue().toInt();

    Dataset *prepods = m_module.teachers.dataset;
    const std::pair<const QString &, QLabel *> passes[]
            = {{Candidate, Label6}, {Doctor, Label7}, {NoDegree, Label8}};
    for (const auto &[degree, label] : passes) {
        TeacherQueries::openByDepartmentAndDegree(prepods, kafedra, degree);
        label->setText(QString::number(prepods->recordCount()));
    }
    TeacherQueries::openAll(prepods);
}

void TeacherListWindow::PngBitBtn1Click()
{
    close();
}
