/*
 * Points a dataset at one group's semester or one teacher's rows of the plan table. Closing comes
 * first and opening last, so text and values change only between the two.
 */
#include "data/PlanQueries.h"

#include "data/Dataset.h"

namespace PlanQueries {

void openGroupSemester(Dataset *plan, int semester, const QVariant &group)
{
    plan->close();
    plan->setSql({QStringLiteral("SELECT *"), QStringLiteral("FROM Uch_plan"),
                  QStringLiteral("WHERE Semestr = :Semestr AND ID_grupi = :ID_grupi")});
    plan->clearParams();
    plan->setParamValue(QStringLiteral("Semestr"), semester);
    plan->setParamValue(QStringLiteral("ID_grupi"), group);
    plan->open();
}

void openTeacher(Dataset *plan, const QVariant &teacher)
{
    plan->close();
    plan->setSql({QStringLiteral("SELECT *"), QStringLiteral("FROM Uch_plan"),
                  QStringLiteral("WHERE ID_prepoda = :ID_prepoda")});
    // Drops values such as Semestr, which belong to the other query and have no place in this
    // text.
    plan->clearParams();
    plan->setParamValue(QStringLiteral("ID_prepoda"), teacher);
    plan->open();
}

} // namespace PlanQueries
