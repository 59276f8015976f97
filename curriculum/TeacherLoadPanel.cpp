/*
 * Shows the year's load of the current row's teacher and lets the user choose the employment the
 * row counts to. Signals of the curriculum's data source lead to showCurrentRow, which takes the
 * teacher's stored shares from hashes, puts the row's present values in place of its stored ones
 * and has Workload add it all up. Changes of tables only set m_stale or m_positionsStale, and the
 * reading waits for the next showing that needs it. A choice of employment goes into the dataset's
 * record, not straight to the database.
 */
#include "curriculum/TeacherLoadPanel.h"

#include "controls/Guard.h"
#include "data/sql/Database.h"
#include "department/DataModule.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <limits>

TeacherLoadPanel::TeacherLoadPanel(DataModule &module, QWidget *parent)
    : QWidget(parent), m_module(module)
{
    setObjectName(QStringLiteral("teacherLoadPanel"));
    loadLabel = new QLabel(this);
    loadLabel->setObjectName(QStringLiteral("teacherLoadLabel"));
    loadLabel->setAccessibleName(QStringLiteral("Нагрузка преподавателя"));
    // With the Ignored policy a long text does not demand width from the layout; what is cut off
    // can be read in the tooltip, which has the same text.
    loadLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    employmentLabel = new QLabel(QStringLiteral("Ставка строки:"), this);
    employmentChooser = new QComboBox(this);
    employmentChooser->setObjectName(QStringLiteral("employmentChooser"));
    employmentChooser->setAccessibleName(QStringLiteral("Ставка строки"));
    employmentLabel->setBuddy(employmentChooser);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(loadLabel, 1);
    layout->addWidget(employmentLabel);
    layout->addWidget(employmentChooser);
    employmentLabel->hide();
    employmentChooser->hide();
    // As wide as the choosers' row at the window's least size: it stays where it is when the
    // window grows, as the choosers do.
    setFixedSize(665, 22);

    const CurriculumTable &plan = m_module.curriculum;
    for (auto signal : {&DataSource::activeChanged, &DataSource::dataSetChanged,
                        &DataSource::scrolled, &DataSource::stateChanged})
        connect(plan.source, signal, this,
                [this] { runGuarded(this, [this] { showCurrentRow(); }); });
    connect(plan.source, &DataSource::recordChanged, this,
            [this] { runGuarded(this, [this] { showCurrentRow(); }); });
    // Only marks what is out of date, so several changes in a row cost one reading. Table names
    // are compared without regard to case.
    connect(m_module.connection, &Connection::tableChanged, this, [this](const QString &table) {
        for (const char16_t *source :
             {u"Uch_plan", u"Uch_plan_grups", u"Grups", u"Stavki", u"LoadNorms"})
            if (table.compare(QStringView(source), Qt::CaseInsensitive) == 0)
                m_stale = true;
        // A position changes the hours of a rate, no row.
        if (table.compare(u"Prepods", Qt::CaseInsensitive) == 0)
            m_positionsStale = true;
    });
    // activated comes from the user's choice and not from setCurrentIndex, so showing a row does
    // not edit it.
    connect(employmentChooser, &QComboBox::activated, this,
            [this](int index) { runGuarded(this, [this, index] { chooseEmployment(index); }); });
    runGuarded(this, [this] { showCurrentRow(); });
}

// Replaces all that is held for the year, positions included, which is why showCurrentRow calls
// either this or readPositions and not both.
void TeacherLoadPanel::readYear()
{
    m_stale = false;
    m_employments.clear();
    m_shares.clear();
    const QVariant year = m_module.year();
    // Noted even when there is no valid year, so that showCurrentRow does not take the same absent
    // year for a change at each signal.
    m_yearRead = year;
    if (!year.isValid() || !m_module.connection->isOpen())
        return;
    Database &db = m_module.connection->database();
    m_norms = m_module.normsOf(year);
    // The first use of a teacher's id creates an empty list, and appending keeps the order of
    // reading, which is also the order of the chooser's entries.
    for (const Employment &e : Employments::read(db, year.toLongLong()))
        m_employments[e.teacherId].append(e);
    for (const LoadShare &share : Workload::shares(db, year.toLongLong()))
        m_shares[share.teacherId].append(share);
    readPositions();
}

void TeacherLoadPanel::readPositions()
{
    m_positionsStale = false;
    m_positions.clear();
    if (!m_module.connection->isOpen())
        return;
    const std::unique_ptr<Query> positions = m_module.connection->database().prepare(
            QStringLiteral("SELECT ID_prepoda, Doljnost FROM Prepods"));
    // Teachers without a position are left out; looking them up later gives an empty string, the
    // same as for an unknown teacher.
    while (positions->step())
        if (!positions->isNull(1))
            m_positions.insert(positions->int64(0), positions->text(1));
}

void TeacherLoadPanel::showCurrentRow()
{
    const CurriculumTable &plan = m_module.curriculum;
    Dataset *dataset = plan.dataset;
    // The order matters: the teacher field is asked only once the dataset is known to be open and
    // to have a row.
    const bool row = dataset->isActive() && !dataset->isEmpty() && !plan.teacherId->isNull();
    if (!row) {
        loadLabel->clear();
        loadLabel->setToolTip({});
        employmentLabel->hide();
        employmentChooser->hide();
        return;
    }
    // Another year is told by its key: the curriculum is read anew before yearChanged comes.
    if (m_stale || m_module.year() != m_yearRead)
        readYear();
    else if (m_positionsStale)
        readPositions();
    const qint64 teacher = plan.teacherId->asInteger();
    const QList<Employment> employments = m_employments.value(teacher);
    // The stored rows but this one, and this one as it is now.
    QList<LoadShare> shares = m_shares.value(teacher);
    // A new row has no id yet; 0 stands for that and removes nothing. Otherwise the stored copy
    // goes, so the row is not counted twice: with 40 h stored for this row and 60 h for another,
    // changing it to 50 h gives 110 h, not 150 h.
    const qint64 id = plan.id->isNull() ? 0 : plan.id->asInteger();
    shares.removeIf([id](const LoadShare &share) { return id != 0 && share.rowId == id; });
    LoadShare current;
    // The largest possible number keeps a row without an id apart from the stored ones.
    current.rowId = id != 0 ? id : std::numeric_limits<qint64>::max();
    current.teacherId = teacher;
    current.employmentId
            = plan.employmentId->isNull() ? QVariant() : QVariant(plan.employmentId->asInteger());
    current.semester = int(plan.semester->asInteger());
    current.hours = plan.total->asFloat();
    shares.append(current);
    const TeacherLoad load = Workload::teacherLoad(teacher, m_positions.value(teacher), employments,
                                                   shares, m_norms);

    QString text = QStringLiteral("Нагрузка преподавателя за %1: %2 ч")
                           .arg(m_module.yearName(), Workload::hoursText(load.total));
    // NoPlan is tested first, as there are then no planned hours to compare with. A negative
    // difference is what is left to plan and is shown without its sign: -100 reads as 100 h still
    // to plan. A difference of 0 falls to the last branch, as 0 h above the plan.
    if (load.balance.status == LoadStatus::NoPlan)
        text += QStringLiteral("; ставка не задана");
    else if (load.balance.difference < 0)
        text += QStringLiteral(" из %1 ч по ставкам, осталось запланировать %2 ч")
                        .arg(Workload::hoursText(load.planned),
                             Workload::hoursText(-load.balance.difference));
    else
        text += QStringLiteral(" из %1 ч по ставкам, сверх них %2 ч")
                        .arg(Workload::hoursText(load.planned),
                             Workload::hoursText(load.balance.difference));
    // Beyond the year's margins, in a word.
    if (load.balance.status == LoadStatus::Over)
        text += QStringLiteral(" — перегрузка");
    else if (load.balance.status == LoadStatus::Under)
        text += QStringLiteral(" — недогрузка");
    loadLabel->setText(text);
    loadLabel->setToolTip(text);

    // With one employment or none there is nothing to choose, and the hidden chooser is not
    // refilled.
    const bool choose = employments.size() > 1;
    employmentLabel->setVisible(choose);
    employmentChooser->setVisible(choose);
    if (!choose)
        return;
    // The chooser is emptied and refilled at each showing; its signals are held back so that the
    // passing indexes are not heard as choices.
    const QSignalBlocker quiet(employmentChooser);
    employmentChooser->clear();
    for (const Employment &e : employments)
        employmentChooser->addItem(
                e.kind == EmploymentKind::Hourly
                        ? QStringLiteral("%1, %2 ч").arg(Employments::kindText(e.kind)).arg(e.hours)
                        : QStringLiteral("%1, %2").arg(Employments::kindText(e.kind), e.rate),
                e.id);
    // The pointer returned must point into this same list, because subtracting its start gives the
    // place: the third employment gives 2. That is also its place in the chooser, filled in the
    // same order.
    const Employment *own = Workload::employmentOf(current.employmentId, employments);
    employmentChooser->setCurrentIndex(int(own - employments.constData()));
}

// An index without an entry has no valid data and changes nothing. The choice is only set in the
// record and not posted here, so it is kept or dropped with the rest of the edit.
void TeacherLoadPanel::chooseEmployment(int index)
{
    const CurriculumTable &plan = m_module.curriculum;
    const QVariant id = employmentChooser->itemData(index);
    if (!id.isValid())
        return;
    // An edit already under way is continued, with the values entered so far.
    if (!plan.dataset->isEditing())
        plan.dataset->edit();
    plan.employmentId->setAsInteger(id.toLongLong());
}
