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
// "Семестровый план — ПИ-11, семестр 1, 2026/2027", "Индивидуальный план — Макаров П. П.,
// 2026/2027": the plans name their academic year last, so that the files of two years differ. An
// empty subject leaves the report's name alone (and the year with it); an empty year is left out.
QString teacherCard(const QString &teacherName);
QString teachersList();
QString semesterPlan(const QString &groupName, int semester, const QString &yearName = {});
QString individualPlan(const QString &teacherName, const QString &yearName = {});
// The title of several plans in one document: "Индивидуальные планы, 2026/2027".
QString individualPlans(const QString &yearName = {});

// "Распределенная нагрузка — Макаров П. П., 2026/2027", and of several teachers in one document
// "Распределенная нагрузка преподавателей, 2026/2027".
QString distributedLoad(const QString &teacherName, const QString &yearName = {});
QString distributedLoads(const QString &yearName = {});
// "Нагрузка кафедры — Информатики, 2026/2027"; every department: "Нагрузка кафедр, 2026/2027".
QString departmentLoad(const QString &departmentName, const QString &yearName = {});

// The department as the individual plan's heading names it: "кафедры " and its name, the name's
// own first word left out when it is that word already ("Кафедра физики и химии" -> "кафедры
// физики и химии", "Информатики" -> "кафедры Информатики"); "кафедры" alone without a name.
QString ofDepartment(const QString &departmentName);

// The parts of a title made here: the subject ("Макаров П. П." of "Индивидуальный план —
// Макаров П. П., 2026/2027", its year left out) and the report's name ("Индивидуальный план"). A
// title without a subject is both its own subject and its own report name.
QString subject(const QString &title);
QString reportName(const QString &title);

} // namespace ReportTitles
