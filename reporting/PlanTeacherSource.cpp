/*
 * Serves the teacher of the plan's current row by key: teacherKey takes the key from the plan, and
 * valueOf finds the values in the connection's lookup tables. The teachers dataset supplies the
 * field definitions, the table's name and the connection, not the row. One index past its last
 * field stands for the composed department text, so value and displayText test for it before they
 * index the fields.
 */
#include "reporting/PlanTeacherSource.h"

#include "data/datasets/Connection.h"
#include "data/datasets/Dataset.h"
#include "data/datasets/LookupTable.h"
#include "reporting/ReportTitles.h"

namespace {

const QString KeyField = QStringLiteral("ID_prepoda");
const QString DepartmentField = QStringLiteral("Kafedra");
const QString DepartmentOfField = QStringLiteral("Kafedra_of");

} // namespace

PlanTeacherSource::PlanTeacherSource(QString name, Dataset *plan, Dataset *teachers)
    : OneRowReportSource(std::move(name)), m_plan(plan), m_teachers(teachers)
{ }

QVariant PlanTeacherSource::teacherKey() const
{
    // A closed plan and a plan without the key field both give an invalid value, which recordCount
    // takes as no teacher.
    if (!m_plan->isActive())
        return {};
    const Field *key = m_plan->findField(KeyField);
    return key ? key->value() : QVariant();
}

int PlanTeacherSource::recordCount() const
{
    const QVariant key = teacherKey();
    if (!key.isValid())
        return 0;
    LookupTable &table = m_teachers->connection()->lookupTable(m_teachers->updateTable());
    // Asks for the key field by the key itself, so a valid answer means that the row exists.
    return table.find(KeyField, key, KeyField).isValid() ? 1 : 0;
}

int PlanTeacherSource::departmentOfIndex() const
{
    // Computed from the field count each time: with 12 fields, theirs are 0 to 11 and this is 12.
    return int(m_teachers->fields().size());
}

int PlanTeacherSource::fieldIndex(const QString &field) const
{
    if (field == DepartmentOfField)
        return departmentOfIndex();
    const Field *f = m_teachers->findField(field);
    // Calculated fields are reported as unknown, because valueOf reads only data and lookup
    // fields.
    return f && f->kind() != FieldKind::Calculated ? f->index() : -1;
}

QVariant PlanTeacherSource::valueOf(const Field &field, const QVariant &key) const
{
    Connection *connection = m_teachers->connection();
    LookupTable &teachers = connection->lookupTable(m_teachers->updateTable());
    QVariant value;
    if (field.kind() == FieldKind::Data) {
        value = teachers.find(KeyField, key, field.fieldName());
    } else if (field.kind() == FieldKind::Lookup) {
        // As the teachers dataset's own lookup: null while the looked-into dataset is closed.
        const Dataset *target = field.lookupDataset();
        if (!target || !target->isActive())
            return {};
        // Two steps: the teacher's row gives the key, and the looked-into dataset's table gives
        // the result for it. Reading the table keeps the result independent of that dataset's
        // cursor.
        const QVariant lookupKey = teachers.find(KeyField, key, field.keyFields());
        value = connection->lookupTable(target->updateTable())
                        .find(field.lookupKeyFields(), lookupKey, field.lookupResultField());
    }
    return field.fromLookupTable(value);
}

QVariant PlanTeacherSource::value(int field) const
{
    if (field == departmentOfIndex()) {
        if (recordCount() == 0)
            return {};
        const Field *department = m_teachers->findField(DepartmentField);
        // Calls value again for the plain department field. Its index lies below
        // departmentOfIndex, so the second call does not come back to this branch.
        return ReportTitles::ofDepartment(department ? value(department->index()).toString()
                                                     : QString());
    }
    const QVariant key = teacherKey();
    if (!key.isValid())
        return {};
    // The index must be one that fieldIndex gave, other than -1.
    return valueOf(*m_teachers->fields().at(size_t(field)), key);
}

QString PlanTeacherSource::displayText(int field) const
{
    if (field == departmentOfIndex())
        return value(field).toString();
    const Field &f = *m_teachers->fields().at(size_t(field));
    // The field formats the value itself, so the text follows the display rules of the teachers
    // dataset.
    return f.displayTextOf(value(field));
}
