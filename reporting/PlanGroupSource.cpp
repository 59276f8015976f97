/*
 * Gives a plan's heading its group and specialty from one of two origins: the tables, by the group
 * key of the plan's query, or the plan's current row when there is no such key. The state of the
 * plan is read anew on each call, so the values follow the dataset when it is reopened.
 */
#include "reporting/PlanGroupSource.h"

#include "data/datasets/Connection.h"
#include "data/datasets/Dataset.h"
#include "data/datasets/LookupTable.h"
#include "department/PlanQueries.h"

namespace {

const QString GroupField = QStringLiteral("Grupa");
const QString SpecialtyField = QStringLiteral("Spec");

} // namespace

PlanGroupSource::PlanGroupSource(QString name, Dataset *plan)
    : OneRowReportSource(std::move(name)), m_plan(plan)
{ }

int PlanGroupSource::recordCount() const
{
    return m_plan->isActive() && !m_plan->isEmpty() ? 1 : 0;
}

int PlanGroupSource::fieldIndex(const QString &field) const
{
    // An unknown field gives -1, which value answers with null.
    return field == GroupField ? 0 : field == SpecialtyField ? 1 : -1;
}

QVariant PlanGroupSource::value(int field) const
{
    if (field < 0 || field > 1 || recordCount() == 0)
        return {};
    const QVariant group = PlanQueries::groupOfSemesterPlan(m_plan);
    if (group.isNull()) {
        // A plan query without this field also gives null.
        const Field *own = m_plan->findField(field == 0 ? GroupField : SpecialtyField);
        return own ? own->value() : QVariant();
    }
    Connection *connection = m_plan->connection();
    LookupTable &groups = connection->lookupTable(QStringLiteral("Grups"));
    if (field == 0)
        return groups.find(QStringLiteral("ID_grupi"), group, QStringLiteral("Name_grupi"));
    // Two steps: the group's row gives the key of the specialty, and that key finds its name.
    const QVariant specialty
            = groups.find(QStringLiteral("ID_grupi"), group, QStringLiteral("ID_spec"));
    return connection->lookupTable(QStringLiteral("Specials"))
            .find(QStringLiteral("ID_spec"), specialty, QStringLiteral("Name_spec"));
}

QString PlanGroupSource::displayText(int field) const
{
    return value(field).toString();
}
