/*
 * Lets the user mark which part of one curriculum row goes to another teacher and shows at once
 * how the row would be divided. The constructor fits the controls to what the row has; a change in
 * any of them calls showParts, which hands share() to LoadSplit::split and shows either both parts
 * or the reason for refusal. showParts also decides whether OK is enabled, so an accepted dialog
 * has a share that split took and a chosen teacher. The caller then reads share() and teacher().
 */
#include "curriculum/SplitRowDialog.h"

#include "data/sql/DataError.h"
#include "text/Plural.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

SplitRowDialog::SplitRowDialog(const LoadSplit::RowLoad &row,
                               const QList<PlanQueries::Named> &teachers, QWidget *parent)
    : QDialog(parent), m_row(row), m_teacherChooser(new QComboBox(this)),
      m_lectures(new QCheckBox(this)), m_practicals(new QCheckBox(this)),
      m_labSubgroups(new QSpinBox(this)), m_labHours(new QLabel(this)),
      m_assessment(new QCheckBox(this)), m_shareText(new QLabel(this)),
      m_restText(new QLabel(this)), m_okButton(nullptr)
{
    setWindowTitle(u"Разделить строку учебного плана"_s);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);

    m_teacherChooser->setObjectName(u"teacherChooser"_s);
    // The blank first entry carries 0, which teacher() reports as no choice, so no real teacher
    // may have the id 0.
    m_teacherChooser->addItem(QString(), QVariant(qint64(0)));
    for (const PlanQueries::Named &teacher : teachers)
        m_teacherChooser->addItem(teacher.name, QVariant(teacher.id));
    form->addRow(u"Преподаватель:"_s, m_teacherChooser);

    m_lectures->setObjectName(u"lecturesCheck"_s);
    m_lectures->setText(u"Лекции: %1 ч"_s.arg(row.lectures));
    // A disabled box stays unchecked, so share() does not claim hours of a kind the row lacks.
    m_lectures->setEnabled(row.lectures > 0);
    m_practicals->setObjectName(u"practicalsCheck"_s);
    m_practicals->setText(u"Практические: %1 ч"_s.arg(row.practicals));
    m_practicals->setEnabled(row.practicals > 0);
    form->addRow(QString(), m_lectures);
    form->addRow(QString(), m_practicals);

    // A count below 2 is taken as one subgroup, so undivided labs can still pass as a whole: the
    // range is then 0 to 1, and for 3 subgroups it is 0 to 3. At 0 no labs pass.
    const int subgroups = row.subgroups > 1 ? row.subgroups : 1;
    m_labSubgroups->setObjectName(u"labSubgroupsEdit"_s);
    m_labSubgroups->setRange(0, subgroups);
    m_labSubgroups->setEnabled(row.labs > 0);
    m_labHours->setObjectName(u"labHoursLabel"_s);
    auto *labs = new QHBoxLayout;
    labs->addWidget(m_labSubgroups);
    labs->addWidget(m_labHours, 1);
    form->addRow(u"Подгрупп лабораторных:"_s, labs);
    auto *labNote = new QLabel(u"Часы лабораторных (%1 ч) — на все %2 строки: переходят в той "
                               u"же доле, что и подгруппы, с округлением до целого часа."_s.arg(
                                       QString::number(row.labs),
                                       countOf(subgroups, u"подгруппу", u"подгруппы", u"подгрупп")),
                               this);
    labNote->setWordWrap(true);
    form->addRow(QString(), labNote);

    m_assessment->setObjectName(u"assessmentCheck"_s);
    m_assessment->setText(u"Контроль: "_s + LoadSplit::assessmentOf(row));
    m_assessment->setEnabled(LoadSplit::hasAssessment(row));
    form->addRow(QString(), m_assessment);

    m_shareText->setObjectName(u"shareText"_s);
    m_restText->setObjectName(u"restText"_s);
    for (QLabel *label : {m_shareText, m_restText}) {
        label->setWordWrap(true);
        layout->addWidget(label);
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // showParts uses this pointer, which is null until here, so the controls are connected to it
    // only further down.
    m_okButton = buttons->button(QDialogButtonBox::Ok);
    m_okButton->setObjectName(u"okButton"_s);
    m_okButton->setText(u"Разделить"_s);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(u"cancelButton"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"Отмена"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    for (QCheckBox *box : {m_lectures, m_practicals, m_assessment})
        connect(box, &QCheckBox::toggled, this, &SplitRowDialog::showParts);
    connect(m_labSubgroups, &QSpinBox::valueChanged, this, &SplitRowDialog::showParts);
    connect(m_teacherChooser, &QComboBox::currentIndexChanged, this, &SplitRowDialog::showParts);
    // Nothing has been changed yet, so no signal has come; this call fills the texts and sets OK
    // for the untouched controls.
    showParts();
}

// The values are given by position and must follow the order of the members of LoadSplit::Share.
LoadSplit::Share SplitRowDialog::share() const
{
    return {m_lectures->isChecked(), m_practicals->isChecked(), m_labSubgroups->value(),
            m_assessment->isChecked()};
}

// With no current entry the data is an invalid QVariant, which converts to 0 as well.
qint64 SplitRowDialog::teacher() const
{
    return m_teacherChooser->currentData().toLongLong();
}

// The lab hours are worked out before the try, so they follow the spin box even when the share as
// a whole is refused.
void SplitRowDialog::showParts()
{
    m_labHours->setText(u"— %1 ч лабораторных из %2"_s
                                .arg(LoadSplit::labHoursOf(m_row, m_labSubgroups->value()))
                                .arg(m_row.labs));
    try {
        // split throws DataError for a share it refuses. Both texts are set after it, so a refused
        // share does not leave half of a division on show.
        const LoadSplit::Parts parts = LoadSplit::split(m_row, share());
        m_shareText->setText(u"Передается: "_s + LoadSplit::describe(parts.share) + u'.');
        m_restText->setText(u"Останется в строке: "_s + LoadSplit::describe(parts.rest) + u'.');
        // A share that can be split is still not enough: without a teacher the parts are shown, OK
        // stays disabled and the missing choice is named after them.
        m_okButton->setEnabled(teacher() != 0);
        if (teacher() == 0)
            m_shareText->setText(m_shareText->text() + u" Выберите преподавателя."_s);
    } catch (const DataError &error) {
        m_shareText->setText(error.message());
        m_restText->setText(u"В строке сейчас: "_s + LoadSplit::describe(m_row) + u'.');
        m_okButton->setEnabled(false);
    }
}
