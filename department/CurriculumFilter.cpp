/*
 * Decides which curriculum rows are shown and supplies the lists to choose filter values from. A
 * CurriculumFilter can be turned into a map for the settings and back, with unset conditions left
 * out. Applying it installs a function on the dataset that tests each row against all the
 * conditions, the group also matching through streams looked up beforehand. The choices are read
 * from the reference tables and sorted by Russian collation.
 */
#include "department/CurriculumFilter.h"

#include "data/datasets/Dataset.h"
#include "data/datasets/TextSearch.h"
#include "department/DataModule.h"
#include "text/Collation.h"

#include <QCollator>
#include <QSet>

#include <algorithm>

#include <memory>

namespace {

constexpr auto SemesterKey = "semester";
constexpr auto SpecialtyKey = "specialty";
constexpr auto GroupKey = "group";
constexpr auto TeacherKey = "teacher";
constexpr auto DisciplineKey = "discipline";
constexpr auto WithoutTeacherKey = "withoutTeacher";
constexpr auto NeedsReviewKey = "needsReview";
constexpr auto TextKey = "text";

// A key as the settings file gives it back (a text of digits), or invalid.
QVariant keyOf(const QVariantMap &map, const char *name)
{
    // A missing entry or a text that is not a number fails the conversion and gives an invalid
    // key, so a damaged setting simply does not filter.
    bool ok = false;
    const qint64 key = map.value(QString::fromLatin1(name)).toLongLong(&ok);
    return ok ? QVariant(key) : QVariant();
}

// Whether an integer field of the row holds the key (a key not given passes every row).
bool holds(const RowCells &row, const Field *field, const QVariant &key)
{
    if (!key.isValid())
        return true;
    // Null is tested apart because toLongLong() turns it into 0, which would match a key of 0.
    const QVariant value = row.value(field);
    return !value.isNull() && value.toLongLong() == key.toLongLong();
}

} // namespace

bool CurriculumFilter::isEmpty() const
{
    return *this == CurriculumFilter();
}

QVariantMap CurriculumFilter::toMap() const
{
    QVariantMap map;
    const std::pair<const char *, const QVariant *> keys[] = {{SemesterKey, &semester},
                                                              {SpecialtyKey, &specialty},
                                                              {GroupKey, &group},
                                                              {TeacherKey, &teacher},
                                                              {DisciplineKey, &discipline}};
    // Only what is set is written, so an empty filter gives an empty map and fromMap() reads each
    // absent entry as its default.
    for (const auto &[name, value] : keys)
        if (value->isValid())
            map.insert(QString::fromLatin1(name), value->toLongLong());
    if (withoutTeacher)
        map.insert(QString::fromLatin1(WithoutTeacherKey), true);
    if (needsReview)
        map.insert(QString::fromLatin1(NeedsReviewKey), true);
    if (!text.isEmpty())
        map.insert(QString::fromLatin1(TextKey), text);
    return map;
}

CurriculumFilter CurriculumFilter::fromMap(const QVariantMap &map)
{
    CurriculumFilter filter;
    filter.semester = keyOf(map, SemesterKey);
    filter.specialty = keyOf(map, SpecialtyKey);
    filter.group = keyOf(map, GroupKey);
    filter.teacher = keyOf(map, TeacherKey);
    filter.discipline = keyOf(map, DisciplineKey);
    const QVariant without = map.value(QString::fromLatin1(WithoutTeacherKey));
    // The flag may come back as text. An absent entry is an invalid QVariant, which reads as
    // false.
    filter.withoutTeacher = without.toString() == u"true" || without.toBool();
    const QVariant review = map.value(QString::fromLatin1(NeedsReviewKey));
    filter.needsReview = review.toString() == u"true" || review.toBool();
    filter.text = map.value(QString::fromLatin1(TextKey)).toString();
    return filter;
}

void applyCurriculumFilter(DataModule &module, const CurriculumFilter &filter,
                           const QList<const Field *> &textFields)
{
    Dataset *dataset = module.curriculum.dataset;
    if (filter.isEmpty()) {
        // Rows shown whole are not presented anew (a grid then keeps its place).
        if (dataset->hasRowFilter())
            dataset->setRowFilter({});
        return;
    }
    // Collected once, before the filter is set, so that no query runs for each row. The set is a
    // snapshot: after streams change, the filter has to be applied again to take them into
    // account.
    QSet<qint64> streamRows;
    if (filter.group.isValid()) {
        for (const qint64 id : module.streamRowsOfGroup(filter.group.toLongLong()))
            streamRows.insert(id);
    }
    const CurriculumTable &plan = module.curriculum;
    // Shared by the filter's copies: what it learnt of each text holds for every row.
    auto search = std::make_shared<TextSearch>(textFields, filter.text);
    // The table's fields are captured by reference, so the module has to outlive the filter set
    // here. The filter and the set of rows are copied, and the caller may discard its own.
    dataset->setRowFilter([&plan, filter, streamRows, search](const RowCells &row) {
        if (!holds(row, plan.semester, filter.semester)
            || !holds(row, plan.specialtyId, filter.specialty)
            || !holds(row, plan.disciplineId, filter.discipline)
            || !holds(row, plan.teacherId, filter.teacher))
            return false;
        if (filter.withoutTeacher && !row.value(plan.teacherId).isNull())
            return false;
        if (filter.needsReview && !row.value(plan.needsReview).toBool())
            return false;
        // Filtering by group 5 passes a row of group 5 and also a row of group 3 whose stream
        // includes 5.
        if (filter.group.isValid() && !holds(row, plan.groupId, filter.group)
            && !streamRows.contains(row.value(plan.id).toLongLong()))
            return false;
        // The text is searched last, only in rows that meet every other condition.
        return search->matches(row);
    });
}

QList<FilterChoice> filterChoices(Database &db, FilterChoiceKind kind)
{
    // Each query must select the key first and the name second, as the loop below reads them by
    // position.
    const char *sql = nullptr;
    switch (kind) {
    case FilterChoiceKind::Specialty:
        sql = "SELECT ID_spec, Name_spec FROM Specials";
        break;
    case FilterChoiceKind::Group:
        sql = "SELECT ID_grupi, Name_grupi FROM Grups";
        break;
    case FilterChoiceKind::Teacher:
        sql = "SELECT ID_prepoda, FIO FROM Prepods";
        break;
    case FilterChoiceKind::Discipline:
        sql = "SELECT ID_discip, Name_discip FROM Disciplins";
        break;
    }
    const std::unique_ptr<Query> query = db.prepare(QString::fromLatin1(sql));
    QList<FilterChoice> choices;
    // A row with a null name is kept as a choice with an empty name, so its key can still be
    // picked.
    while (query->step())
        choices.append({query->int64(0), query->isNull(1) ? QString() : query->text(1).trimmed()});
    const QCollator collator = russianCollator();
    // Sorted here and not in SQL, so the order follows the collator whatever the database's own
    // rules are. Equal names keep the order in which they were read.
    std::stable_sort(choices.begin(), choices.end(),
                     [&collator](const FilterChoice &a, const FilterChoice &b) {
                         return collator.compare(a.name, b.name) < 0;
                     });
    return choices;
}
