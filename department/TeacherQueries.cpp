#include "department/TeacherQueries.h"

#include "data/datasets/Dataset.h"

namespace TeacherQueries {

namespace {

QStringList allTeachers()
{
    return {QStringLiteral("SELECT *"), QStringLiteral("FROM Prepods")};
}

} // namespace

void openAll(Dataset *teachers)
{
    teachers->close();
    teachers->setSql(allTeachers());
    teachers->open();
}

void openByName(Dataset *teachers, const QString &prefix)
{
    if (!teachers->isActive() || teachers->sql() != allTeachers()
        || !teachers->holdsWhatItWouldRead())
        openAll(teachers);
    teachers->setFilter(teachers->fieldByName(QStringLiteral("FIO")), QString(prefix + u'%'));
}

void openByNameInDatabase(Dataset *teachers, const QString &prefix)
{
    teachers->close();
    teachers->clearSql();
    teachers->addSql(QStringLiteral("SELECT *"));
    teachers->addSql(QStringLiteral("FROM Prepods"));
    teachers->addSql(QStringLiteral("WHERE FIO LIKE :FIO"));
    teachers->setParamValue(QStringLiteral("FIO"), QString(prefix + u'%'));
    teachers->open();
}

void openByDepartmentAndDegree(Dataset *teachers, const QVariant &department, const QString &degree)
{
    teachers->close();
    teachers->clearSql();
    teachers->addSql(QStringLiteral("SELECT *"));
    teachers->addSql(QStringLiteral("FROM Prepods"));
    teachers->addSql(QStringLiteral("WHERE ID_kafedri = :ID_kafedri"));
    teachers->addSql(QStringLiteral("AND Uch_stepen = :Uch_stepen"));
    teachers->setParamValue(QStringLiteral("ID_kafedri"), department);
    teachers->setParamValue(QStringLiteral("Uch_stepen"), degree);
    teachers->open();
}

} // namespace TeacherQueries
