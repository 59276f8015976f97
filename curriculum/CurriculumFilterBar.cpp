/*
 * Builds the filter widgets and translates between them and a CurriculumFilter: filter() reads
 * them, setFilter() writes them, readChoices() refills the lists around both. In each drop-down
 * row 0 stands for no restriction and carries a null key, and the other rows carry a number as
 * their data. User actions reach filterEdited() through signals that Qt does not emit for changes
 * made by code, so setFilter() and readChoices() stay silent.
 */
#include "curriculum/CurriculumFilterBar.h"

#include "controls/SearchableComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int MaxSemester = 10;
constexpr int ChooserHeight = 21;

} // namespace

CurriculumFilterBar::CurriculumFilterBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"filterBar"_qs);
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(4);
    // Has to exist before the first addChooser() call, which places its widgets in this grid.
    m_choosers = new QGridLayout;
    m_choosers->setHorizontalSpacing(6);
    m_choosers->setVerticalSpacing(1);
    rows->addLayout(m_choosers);

    // Semesters are a fixed list filled here once; the other four lists hold only their first row
    // until readChoices() runs.
    m_semester = addChooser(u"semesterFilter"_qs, u"Семестр:"_qs, u"Все"_qs, 70);
    for (int semester = 1; semester <= MaxSemester; ++semester)
        m_semester->addItem(QString::number(semester), semester);
    m_specialty = addChooser(u"specialtyFilter"_qs, u"Специальность:"_qs, u"Все"_qs, 150);
    m_group = addChooser(u"groupFilter"_qs, u"Группа:"_qs, u"Все"_qs, 95);
    m_teacher = addChooser(u"teacherFilter"_qs, u"Преподаватель:"_qs, u"Все"_qs, 165);
    m_discipline = addChooser(u"disciplineFilter"_qs, u"Дисциплина:"_qs, u"Все"_qs, 160);
    // The five choosers take columns 0 to 4, so column 5 gets the stretch and absorbs spare width,
    // keeping them packed to the left. It also widens the grid: a chooser added after this line
    // would land beyond the empty column.
    m_choosers->setColumnStretch(m_choosers->columnCount(), 1);

    auto *second = new QHBoxLayout;
    second->setSpacing(6);
    rows->addLayout(second);
    m_text = new QLineEdit(this);
    m_text->setObjectName(u"searchBox"_qs);
    m_text->setPlaceholderText(u"Найти в таблице"_qs);
    m_text->setAccessibleName(u"Найти в таблице"_qs);
    m_text->setFixedHeight(ChooserHeight);
    second->addWidget(m_text, 1);
    m_withoutTeacher = new QCheckBox(u"без преподавателя"_qs, this);
    m_withoutTeacher->setObjectName(u"withoutTeacherFilter"_qs);
    second->addWidget(m_withoutTeacher);
    m_needsReview = new QCheckBox(u"на проверку"_qs, this);
    m_needsReview->setObjectName(u"needsReviewFilter"_qs);
    m_needsReview->setToolTip(u"Строки, отмеченные для проверки при копировании года"_qs);
    second->addWidget(m_needsReview);
    m_reset = new QPushButton(u"Сбросить"_qs, this);
    m_reset->setObjectName(u"resetFilterButton"_qs);
    // In a dialog an auto-default button can be pressed by Enter, which here would wipe the filter
    // while the user types in the search box.
    m_reset->setAutoDefault(false);
    m_reset->setFixedHeight(25); // as every button of the window
    second->addWidget(m_reset);

    // textEdited and clicked, unlike textChanged and toggled, report only what the user does;
    // swapping them would make setFilter() emit filterEdited().
    connect(m_text, &QLineEdit::textEdited, this, &CurriculumFilterBar::filterEdited);
    connect(m_withoutTeacher, &QCheckBox::clicked, this, &CurriculumFilterBar::filterEdited);
    connect(m_needsReview, &QCheckBox::clicked, this, &CurriculumFilterBar::filterEdited);
    // setFilter() emits nothing, so the reset announces itself, once for all the widgets it
    // cleared.
    connect(m_reset, &QPushButton::clicked, this, [this] {
        setFilter(CurriculumFilter());
        emit filterEdited();
    });
}

QComboBox *CurriculumFilterBar::addChooser(const QString &objectName, const QString &label,
                                           const QString &allText, int width)
{
    auto *box = new SearchableComboBox(this);
    box->setObjectName(objectName);
    auto *title = new QLabel(label, this);
    // For example "groupFilter" gives "groupFilterLabel".
    title->setObjectName(QString(objectName).replace(u"Filter"_qs, u"FilterLabel"_qs));
    title->setBuddy(box);
    box->setFixedSize(width, ChooserHeight);
    // An empty QGridLayout already reports one column, so a count of 1 is ambiguous: with nothing
    // at (0, 0) the first chooser takes column 0, and with column 0 filled the second takes column
    // 1.
    const int column = m_choosers->columnCount() == 1 && !m_choosers->itemAtPosition(0, 0)
            ? 0
            : m_choosers->columnCount();
    m_choosers->addWidget(title, 0, column);
    m_choosers->addWidget(box, 1, column);
    // Must stay the first item: choose() selects row 0 for a null key and readChoices() spares
    // that row.
    box->addItem(allText, QVariant());
    // SearchableComboBox emits activated() for a choice made by typing too, so the filter follows
    // the keyboard as well as the mouse.
    connect(box, &QComboBox::activated, this, &CurriculumFilterBar::filterEdited);
    return box;
}

QList<QWidget *> CurriculumFilterBar::editors() const
{
    return {m_semester, m_specialty,      m_group,       m_teacher, m_discipline,
            m_text,     m_withoutTeacher, m_needsReview, m_reset};
}

CurriculumFilter CurriculumFilterBar::filter() const
{
    CurriculumFilter filter;
    filter.semester = m_semester->currentData();
    filter.specialty = m_specialty->currentData();
    filter.group = m_group->currentData();
    filter.teacher = m_teacher->currentData();
    filter.discipline = m_discipline->currentData();
    filter.withoutTeacher = m_withoutTeacher->isChecked();
    filter.needsReview = m_needsReview->isChecked();
    filter.text = m_text->text();
    return filter;
}

void CurriculumFilterBar::choose(QComboBox *box, const QVariant &key)
{
    if (!key.isValid()) {
        box->setCurrentIndex(0);
        return;
    }
    // Looked up by key, not by name. If key 42 is not in a box of 5 items, the dash item becomes
    // row 5 with 42 as its data, so filter() still returns 42 and a second call finds that item
    // instead of adding another.
    int index = box->findData(key.toLongLong());
    if (index < 0) {
        // A key of a row since deleted, or a list not read yet: kept, shown as missing.
        box->addItem(u"—"_qs, key.toLongLong());
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

void CurriculumFilterBar::setFilter(const CurriculumFilter &filter)
{
    choose(m_semester, filter.semester);
    choose(m_specialty, filter.specialty);
    choose(m_group, filter.group);
    choose(m_teacher, filter.teacher);
    choose(m_discipline, filter.discipline);
    m_withoutTeacher->setChecked(filter.withoutTeacher);
    m_needsReview->setChecked(filter.needsReview);
    m_text->setText(filter.text);
}

void CurriculumFilterBar::readChoices(Database &db)
{
    // Taken before the lists are emptied: removing the current item moves the selection, and the
    // chosen keys would be lost.
    const CurriculumFilter chosen = filter();
    const std::pair<QComboBox *, FilterChoiceKind> lists[]
            = {{m_specialty, FilterChoiceKind::Specialty},
               {m_group, FilterChoiceKind::Group},
               {m_teacher, FilterChoiceKind::Teacher},
               {m_discipline, FilterChoiceKind::Discipline}};
    for (const auto &[box, kind] : lists) {
        // Row 0, the item for all, stays; everything after it goes, including a dash item left by
        // choose().
        while (box->count() > 1)
            box->removeItem(1);
        for (const FilterChoice &choice : filterChoices(db, kind))
            box->addItem(choice.name, choice.id);
    }
    // Selects by key again, since rows may have moved. A key that has meanwhile appeared in its
    // list now shows its name; one still absent gets a new dash item.
    setFilter(chosen);
}
