/*
 * Asks how a year's curriculum is to be copied and turns the answers into the copy options,
 * writing nothing itself. The constructor does all the database reading: the stored group names,
 * then the specialties with their last semesters, then the group proposals, which depend on those
 * semesters. From there the two tables are the working state. A changed last semester flows
 * through followLastSemesters() into the targets, and describeGroups() rewords the outcomes after
 * it, as it does after a typed target or a toggled choice. The m_filling flag keeps the dialog's
 * own cell writes from being taken for the user's. options() reads the widgets as they stand.
 */
#include "curriculum/NextYearCopyDialog.h"

#include "data/sql/Database.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// The last enumerator is the number of columns, 4, which sizes the table. The order must match the
// header labels set in the constructor.
enum GroupColumn { NameColumn, SpecialtyColumn, TargetColumn, OutcomeColumn, GroupColumns };
// Set on a target cell the user has typed into: a change of a last semester leaves it alone.
constexpr int CorrectedRole = Qt::UserRole + 1;

// Without ItemIsEditable the cell can be selected but not typed into. The target cells are made
// without this helper and keep the default flags, so they alone in the group table take input.
QTableWidgetItem *fixedItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

NextYearCopyDialog::NextYearCopyDialog(Database &db, const AcademicYear &from, const QString &to,
                                       qint64 rows, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(u"Копирование плана на следующий год"_qs);
    auto *layout = new QVBoxLayout(this);
    auto *question = new QLabel(
            u"Скопировать учебный план %1 (строк: %2) на %3 учебный год?"_qs.arg(from.name)
                    .arg(rows)
                    .arg(to),
            this);
    question->setObjectName(u"questionLabel"_qs);
    layout->addWidget(question);

    m_shift = new QCheckBox(u"Сдвинуть семестры на 2 (строки, семестр которых выйдет за последний "
                            u"семестр специальности, не копируются)"_qs,
                            this);
    m_shift->setObjectName(u"shiftSemestersBox"_qs);
    m_shift->setChecked(true);
    layout->addWidget(m_shift);
    m_specialties = new QTableWidget(0, 2, this);
    m_specialties->setObjectName(u"lastSemesterTable"_qs);
    m_specialties->setHorizontalHeaderLabels({u"Специальность"_qs, u"Последний семестр"_qs});
    m_specialties->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_specialties->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_specialties->verticalHeader()->hide();
    m_specialties->setMaximumHeight(130);
    layout->addWidget(m_specialties);

    m_map = new QCheckBox(u"Перевести группы на следующий курс: первая цифра после дефиса — курс "
                          u"(ХМ-11 → ХМ-21)"_qs,
                          this);
    m_map->setObjectName(u"mapGroupsBox"_qs);
    m_map->setChecked(true);
    layout->addWidget(m_map);
    m_groupTable = new QTableWidget(0, GroupColumns, this);
    m_groupTable->setObjectName(u"groupMappingTable"_qs);
    m_groupTable->setHorizontalHeaderLabels(
            {u"Группа"_qs, u"Специальность"_qs, u"В следующем году"_qs, u"Что будет"_qs});
    m_groupTable->horizontalHeader()->setSectionResizeMode(OutcomeColumn, QHeaderView::Stretch);
    m_groupTable->verticalHeader()->hide();
    layout->addWidget(m_groupTable, 1);
    m_offRule = new QLabel(this);
    m_offRule->setObjectName(u"offRuleLabel"_qs);
    m_offRule->setWordWrap(true);
    layout->addWidget(m_offRule);

    auto *missing = new QGroupBox(u"Группы следующего года, которых ещё нет"_qs, this);
    auto *missingLayout = new QVBoxLayout(missing);
    m_create = new QRadioButton(u"Создать в той же специальности с тем же числом студентов"_qs,
                                missing);
    m_create->setObjectName(u"createGroupsButton"_qs);
    m_create->setChecked(true);
    m_mark = new QRadioButton(u"Не создавать: оставить в строках прежнюю группу и отметить их "
                              u"для проверки"_qs,
                              missing);
    m_mark->setObjectName(u"markRowsButton"_qs);
    missingLayout->addWidget(m_create);
    missingLayout->addWidget(m_mark);
    layout->addWidget(missing);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(u"okButton"_qs);
    buttons->button(QDialogButtonBox::Ok)->setText(u"Скопировать"_qs);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(u"cancelButton"_qs);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"Отмена"_qs);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Names are trimmed here because describeGroups() compares them with trimmed targets. The set
    // is read once, so a group stored while the dialog is open would still be shown as one to be
    // created.
    const std::unique_ptr<Query> names = db.prepare(u"SELECT Name_grupi FROM Grups"_qs);
    while (names->step())
        if (!names->isNull(0))
            m_existing.insert(names->text(0).trimmed());
    // Must run before propose(): chosenLastSemesters() reads the spin boxes made here, and without
    // them every specialty would seem to have no last semester.
    readSpecialties(db, from.id);
    m_groups = NextYearGroups::propose(db, from.id, chosenLastSemesters());
    fillGroups();

    // The boxes start checked and the tables enabled, so the two agree without a first call.
    // Disabling a table keeps its contents, and checking the box again brings the earlier choices
    // back.
    connect(m_shift, &QCheckBox::toggled, m_specialties, &QWidget::setEnabled);
    connect(m_map, &QCheckBox::toggled, m_groupTable, &QWidget::setEnabled);
    connect(m_map, &QCheckBox::toggled, missing, &QWidget::setEnabled);
    connect(m_shift, &QCheckBox::toggled, this, &NextYearCopyDialog::describeGroups);
    // One button is enough to watch: the two share a parent and exclude each other, so choosing
    // m_mark toggles m_create off.
    connect(m_create, &QRadioButton::toggled, this, &NextYearCopyDialog::describeGroups);
    // Connected after fillGroups(), and guarded by m_filling for the later writes. Clearing a
    // target by hand is a correction too, and keeps the cell empty when last semesters change.
    connect(m_groupTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_filling || item->column() != TargetColumn)
            return;
        m_filling = true;
        // setData() emits itemChanged again for this same cell, so the flag is raised around it;
        // otherwise the handler would enter itself.
        item->setData(CorrectedRole, true);
        m_filling = false;
        describeGroups();
    });
    resize(700, 600);
}

void NextYearCopyDialog::readSpecialties(Database &db, qint64 yearId)
{
    // Keyed by specialty. One that is absent gives 0 from value() below, which the spin box shows
    // as "нет".
    const QHash<qint64, int> guessed = NextYearGroups::lastSemesters(db);
    // Just the specialties that have curriculum rows in the copied year are offered, since the
    // others have no rows to shift.
    const std::unique_ptr<Query> query = db.prepare(
            u"SELECT s.ID_spec, s.Name_spec FROM Specials s WHERE s.ID_spec IN"
            " (SELECT ID_spec FROM Uch_plan WHERE ID_year = :year) ORDER BY s.Name_spec"_qs);
    query->bind(u"year"_qs, yearId);
    while (query->step()) {
        const qint64 id = query->int64(0);
        const int row = m_specialties->rowCount();
        m_specialties->insertRow(row);
        m_specialties->setItem(row, 0, fixedItem(query->isNull(1) ? QString() : query->text(1)));
        auto *last = new QSpinBox(m_specialties);
        last->setObjectName(u"lastSemester%1"_qs.arg(id));
        // The range comes before the value, because a spin box clamps what it is given: with its
        // default upper bound of 99 a guess of 14 would first be kept, here it becomes 12.
        last->setRange(0, 12);
        last->setSpecialValueText(u"нет"_qs);
        last->setValue(guessed.value(id));
        m_specialties->setCellWidget(row, 1, last);
        // Connected after setValue(), so the first value does not call followLastSemesters() while
        // the groups are still unread.
        connect(last, &QSpinBox::valueChanged, this, &NextYearCopyDialog::followLastSemesters);
        // The two lists run in parallel: index i is the same specialty in both, and
        // chosenLastSemesters() pairs them by it. Append to both or to neither.
        m_specialtyIds.append(id);
        m_lastSemesters.append(last);
    }
}

QHash<qint64, int> NextYearCopyDialog::chosenLastSemesters() const
{
    // A specialty set to 0 is left out of the hash rather than stored as 0, so a missing key means
    // that it has no last semester.
    QHash<qint64, int> last;
    for (qsizetype i = 0; i < m_specialtyIds.size(); ++i)
        if (m_lastSemesters.at(i)->value() > 0)
            last.insert(m_specialtyIds.at(i), m_lastSemesters.at(i)->value());
    return last;
}

// Makes the items of every row, which the other methods then fetch with item() without checking
// for null. Row i of the table is m_groups[i], so the table must not be sorted or lose rows on its
// own.
void NextYearCopyDialog::fillGroups()
{
    m_filling = true;
    m_groupTable->setRowCount(int(m_groups.size()));
    QStringList offRule;
    for (int row = 0; row < m_groups.size(); ++row) {
        const NextYearGroups::Proposal &group = m_groups.at(row);
        m_groupTable->setItem(row, NameColumn, fixedItem(group.name));
        m_groupTable->setItem(row, SpecialtyColumn, fixedItem(group.specialty));
        m_groupTable->setItem(row, TargetColumn, new QTableWidgetItem(group.target));
        m_groupTable->setItem(row, OutcomeColumn, fixedItem(QString()));
        // A group with no course read from its name is listed under the table; its target cell can
        // still be filled in by hand.
        if (!group.course)
            offRule.append(group.name);
    }
    m_groupTable->resizeColumnsToContents();
    // Cleared before describeGroups(), which raises and clears the flag itself. It is a plain
    // bool, not a counter, so the raised stretches must not be nested.
    m_filling = false;
    m_offRule->setText(offRule.isEmpty()
                               ? QString()
                               : u"Не по правилу (нет цифры курса после дефиса), остаются как "
                                 u"есть, если не указать группу: %1."_qs.arg(offRule.join(u", ")));
    m_offRule->setVisible(!offRule.isEmpty());
    describeGroups();
}

void NextYearCopyDialog::followLastSemesters()
{
    const QHash<qint64, int> last = chosenLastSemesters();
    m_filling = true;
    for (int row = 0; row < m_groups.size(); ++row) {
        NextYearGroups::Proposal &group = m_groups[row];
        // Updated even for a corrected group, since the outcome wording depends on it. Only the
        // text of the target is spared.
        group.lastCourse = NextYearGroups::isLastCourse(group, last);
        QTableWidgetItem *target = m_groupTable->item(row, TargetColumn);
        if (!target->data(CorrectedRole).toBool())
            target->setText(group.lastCourse ? QString() : NextYearGroups::nextName(group.name));
    }
    m_filling = false;
    describeGroups();
}

void NextYearCopyDialog::describeGroups()
{
    m_filling = true;
    for (int row = 0; row < m_groups.size(); ++row) {
        const NextYearGroups::Proposal &group = m_groups.at(row);
        const QString target = m_groupTable->item(row, TargetColumn)->text().trimmed();
        QString outcome;
        // An empty target and the group's own name mean the same: no move. options() uses the same
        // test, so the wording here and the result there have to change together. The last course
        // is named only while semesters are shifted.
        if (target.isEmpty() || target == group.name)
            outcome = group.lastCourse && m_shift->isChecked()
                    ? u"последний курс: группы следующего года нет"_qs
                    : u"остаётся"_qs;
        else if (m_existing.contains(target))
            outcome = u"есть"_qs;
        else if (m_create->isChecked())
            outcome = u"будет создана"_qs;
        else
            outcome = u"нет: строки будут отмечены для проверки"_qs;
        m_groupTable->item(row, OutcomeColumn)->setText(outcome);
    }
    m_filling = false;
}

AcademicYears::CopyOptions NextYearCopyDialog::options() const
{
    AcademicYears::CopyOptions options;
    options.shiftSemesters = m_shift->isChecked();
    // Without the shift the last semesters are not passed on, whatever the disabled table still
    // shows.
    if (options.shiftSemesters)
        options.lastSemesters = chosenLastSemesters();
    if (m_map->isChecked()) {
        // Only real moves go in: "ХМ-11" with the target " ХМ-21 " gives its id mapped to "ХМ-21",
        // while an empty or unchanged target adds no entry. With the mapping box off, groupNames
        // stays empty and createGroups keeps its default.
        for (int row = 0; row < m_groups.size(); ++row) {
            const QString target = m_groupTable->item(row, TargetColumn)->text().trimmed();
            if (!target.isEmpty() && target != m_groups.at(row).name)
                options.groupNames.insert(m_groups.at(row).groupId, target);
        }
        options.createGroups = m_create->isChecked();
    }
    return options;
}
