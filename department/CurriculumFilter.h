#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class Database;
class DataModule;
class Field;

// Which curriculum rows the curriculum window shows: each criterion given restricts the rows, and
// they combine. A criterion's key is invalid when it is not given.
//  - semester, specialty, discipline, teacher: the row's own value (ID_spec, ID_discip,
//    ID_prepoda);
//  - group: the row's group or a group of its stream (Uch_plan_grups);
//  - withoutTeacher: the rows with no teacher (beside a teacher chosen, no row passes);
//  - needsReview: the rows marked for review (Needs_review), such as a year's copy leaves;
//  - text: part of what any of the given fields shows (data/datasets/TextSearch.h).
struct CurriculumFilter
{
    QVariant semester;
    QVariant specialty;
    QVariant group;
    QVariant teacher;
    QVariant discipline;
    bool withoutTeacher = false;
    bool needsReview = false;
    QString text;

    bool isEmpty() const;
    bool operator==(const CurriculumFilter &other) const = default;

    // As the settings keep it, and back; keys missing or of another type are not given.
    QVariantMap toMap() const;
    static CurriculumFilter fromMap(const QVariantMap &map);
};

// Presents only the rows of the module's curriculum that pass the filter (an empty one: every
// row), the text looked for in textFields (fields of Uch_plan). The rows stay in their sort
// order; the streams are read from the database at each call.
void applyCurriculumFilter(DataModule &module, const CurriculumFilter &filter,
                           const QList<const Field *> &textFields);

// What a filter's drop-down offers: every specialty, group, teacher or discipline of the file
// (groups of all specialties, teachers of all departments), by name in the order of
// text/Collation.h.
struct FilterChoice
{
    qint64 id = 0;
    QString name;
};
enum class FilterChoiceKind { Specialty, Group, Teacher, Discipline };
QList<FilterChoice> filterChoices(Database &db, FilterChoiceKind kind);
