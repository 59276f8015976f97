#pragma once

#include <QString>

// The titles the four reports carry for the user, made of the report and its subject; file
// names are proposed after them.
namespace ReportTitles {

// "Макаров Павел Петрович" -> "Макаров П. П.": the surname and the initials of the other names,
// each initial a whole character as a reader sees it (a letter with its accents, an emoji);
// a name of one word stays as it is.
QString shortPersonName(const QString &fullName);

// "Карточка преподавателя — Макаров П. П.", "Список преподавателей",
// "Семестровый план — ПИ-11, семестр 1", "Индивидуальный план — Макаров П. П.". An empty
// subject leaves the report's name alone.
QString teacherCard(const QString &teacherName);
QString teachersList();
QString semesterPlan(const QString &groupName, int semester);
QString individualPlan(const QString &teacherName);

// The parts of a title made here: the subject ("Макаров П. П." of "Индивидуальный план —
// Макаров П. П.") and the report's name ("Индивидуальный план"). A title without a subject is
// both its own subject and its own report name.
QString subject(const QString &title);
QString reportName(const QString &title);

} // namespace ReportTitles
