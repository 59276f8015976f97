/*
 * Fills the teachers dataset it is handed, either by reopening it with a new query text or, for
 * the name search, by filtering the rows it already holds. The name search and its database twin
 * take their patterns from namePatterns(), so both follow one rule of what matches.
 */
#include "department/TeacherQueries.h"

#include "data/datasets/Dataset.h"

namespace TeacherQueries {

namespace {

// openByName() compares the dataset's query text with this list, so openAll() must set exactly
// these lines for the full list to be recognised.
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

QStringList namePatterns(const QString &typed)
{
    // Dropping the empty parts makes leading, trailing and doubled blanks harmless: " ив  ив "
    // gives the same two words as "ив ив".
    const QStringList words = typed.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {QStringLiteral("%")};
    // "анна" becomes "анна%" and "% анна%"; the blank in the second pattern keeps it from matching
    // in the middle of a word.
    const QString inOrder = words.join(QStringLiteral("% ")) + u'%';
    return {inOrder, QStringLiteral("% ") + inOrder};
}

void openByName(Dataset *teachers, const QString &typed)
{
    // The tests run from left to right, so the dataset is asked about its rows only when it is
    // open with the full query.
    if (!teachers->isActive() || teachers->sql() != allTeachers()
        || !teachers->holdsWhatItWouldRead())
        openAll(teachers);
    teachers->setFilter(teachers->fieldByName(QStringLiteral("FIO")), namePatterns(typed));
}

void openByNameInDatabase(Dataset *teachers, const QString &typed)
{
    teachers->close();
    teachers->clearSql();
    teachers->addSql(QStringLiteral("SELECT *"));
    teachers->addSql(QStringLiteral("FROM Prepods"));
    const QStringList patterns = namePatterns(typed);
    QStringList conditions;
    // Two patterns give "WHERE FIO LIKE :FIO0 OR FIO LIKE :FIO1"; blank input gives one condition.
    // The loop that sets the values must number them the same way.
    for (qsizetype i = 0; i < patterns.size(); ++i)
        conditions << QStringLiteral("FIO LIKE :FIO%1").arg(i);
    teachers->addSql(QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" OR ")));
    for (qsizetype i = 0; i < patterns.size(); ++i)
        teachers->setParamValue(QStringLiteral("FIO%1").arg(i), patterns.at(i));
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
