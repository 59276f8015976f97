/*
 * Builds the titles of the reports and takes them apart again. The builders join a report's name,
 * a dash, the subject and the year, leaving out parts that are empty; subject() and reportName()
 * split such a title at the first dash. Both directions rely on the same separator and the same
 * year form, so a change to one has to be made in the other.
 */
#include "reporting/ReportTitles.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>

namespace ReportTitles {

namespace {

// The blanks belong to the separator: a plain hyphen, as in a group name like "ПИ-11", does not
// split a title.
const QString Dash = QStringLiteral(" — ");

// ", 2026/2027" after a title, nothing without a year.
QString yearPart(const QString &yearName)
{
    const QString year = yearName.trimmed();
    return year.isEmpty() ? QString() : QStringLiteral(", ") + year;
}

// The first character of a word as a reader sees it: a letter with its accents, an emoji with its
// modifiers (one grapheme cluster), never half of a surrogate pair.
QString firstCharacter(const QString &word)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    // An empty word has no next boundary and gives -1; the whole word is returned then.
    const qsizetype end = finder.toNextBoundary();
    return word.left(end < 0 ? word.size() : end);
}

// "<report> — Иванов И. И., 2026/2027": the report alone without a teacher's name.
QString ofTeacherInYear(const QString &report, const QString &teacherName, const QString &yearName)
{
    const QString subject = shortPersonName(teacherName);
    return subject.isEmpty() ? report : report + Dash + subject + yearPart(yearName);
}

} // namespace

QString shortPersonName(const QString &fullName)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = fullName.simplified().split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    QString name = words.first();
    // Only the initials are put in upper case; the first word keeps the case it was given in.
    for (qsizetype i = 1; i < words.size(); ++i)
        name += u' ' + firstCharacter(words.at(i)).toUpper() + u'.';
    return name;
}

QString teacherCard(const QString &teacherName)
{
    const QString subject = shortPersonName(teacherName);
    const QString report = QStringLiteral("Карточка преподавателя");
    return subject.isEmpty() ? report : report + Dash + subject;
}

QString teachersList()
{
    return QStringLiteral("Список преподавателей");
}

QString semesterPlan(const QString &groupName, int semester, const QString &yearName)
{
    const QString report = QStringLiteral("Семестровый план");
    if (groupName.trimmed().isEmpty())
        return report;
    QString title = report + Dash + groupName.trimmed();
    // Zero or a negative number means no semester, and the title goes on with the year.
    if (semester > 0)
        title += QStringLiteral(", семестр %1").arg(semester);
    return title + yearPart(yearName);
}

QString individualPlan(const QString &teacherName, const QString &yearName)
{
    return ofTeacherInYear(QStringLiteral("Индивидуальный план"), teacherName, yearName);
}

QString individualPlans(const QString &yearName)
{
    return QStringLiteral("Индивидуальные планы") + yearPart(yearName);
}

QString distributedLoad(const QString &teacherName, const QString &yearName)
{
    return ofTeacherInYear(QStringLiteral("Распределенная нагрузка"), teacherName, yearName);
}

QString distributedLoads(const QString &yearName)
{
    return QStringLiteral("Распределенная нагрузка преподавателей") + yearPart(yearName);
}

QString departmentLoad(const QString &departmentName, const QString &yearName)
{
    if (departmentName.isEmpty())
        return QStringLiteral("Нагрузка кафедр") + yearPart(yearName);
    return QStringLiteral("Нагрузка кафедры") + Dash + departmentName + yearPart(yearName);
}

QString ofDepartment(const QString &departmentName)
{
    const QString genitive = QStringLiteral("кафедры");
    QString name = departmentName.simplified();
    for (const QString &word : {QStringLiteral("кафедра"), genitive}) {
        // The blank after the word is part of the test, so a name that merely begins with these
        // letters is not cut. The break lets one leading word go at most.
        if (name.startsWith(word + u' ', Qt::CaseInsensitive)) {
            name = name.mid(word.size() + 1);
            break;
        }
        // A name that is nothing but the word is emptied, so the result is "кафедры" and not the
        // word twice.
        if (name.compare(word, Qt::CaseInsensitive) == 0)
            name.clear();
    }
    return name.isEmpty() ? genitive : genitive + u' ' + name;
}

QString subject(const QString &title)
{
    static const QRegularExpression year(QStringLiteral(", \\d{4}/\\d{4}$"));
    const qsizetype dash = title.indexOf(Dash);
    // The year is removed only from the end and only after a dash was found: "Индивидуальные
    // планы, 2026/2027" has none and comes back whole, year included.
    return dash < 0 ? title : title.mid(dash + Dash.size()).remove(year);
}

QString reportName(const QString &title)
{
    // The first dash counts, so a further dash inside the subject stays with the subject.
    const qsizetype dash = title.indexOf(Dash);
    return dash < 0 ? title : title.left(dash);
}

} // namespace ReportTitles
