#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class Dataset;

// The reopens of the teachers dataset that the teachers list asks for. Each closes the dataset,
// replaces its query text by every column of the table Prepods for the rows wanted and opens it;
// values are bound parameters, never part of the query text. The query text stays in force for
// every other user of the dataset (choosers, lookups, reports) until the next reopen. Errors of
// the database pass through (DataError).
namespace TeacherQueries {
// Every teacher.
void openAll(Dataset *teachers);
// The teachers whose name has the words typed at the starts of its words, in the order typed:
// words are parted by blanks, and each typed word is the start of a word of the name (surname,
// first name, patronymic) that comes after the word the typed word before it starts. "анна"
// finds "Петрова Анна Сергеевна", "ив ив" finds "Иванов Иван Иванович" but not "Иванова
// Мария", "ова" finds none of them. The typed words' own % and _ keep their LIKE meaning, and
// the connection's LIKE ignores the case of every letter and takes ё and е for one letter;
// nothing typed (blanks only) finds every teacher with a name. The rows are those a query with
// that condition (namePatterns()) would give, in the same order, but found among the teachers
// the dataset holds (Dataset::setFilter): a keystroke of the name search reads nothing. Only
// when the dataset does not hold every teacher as a read would give them now (another query in
// force, the dataset closed, a change by another process) are they read first. It stays in
// force as a query would, until the next reopen.
void openByName(Dataset *teachers, const QString &typed);
// The same through the database: a reopen with the condition in its query text. What openByName
// gives is held against it.
void openByNameInDatabase(Dataset *teachers, const QString &typed);
// The LIKE patterns of the name search: a name matches the search when it matches one of them
// ("ив ив": "ив% ив%" for the surname first, "% ив% ив%" for a later word first).
QStringList namePatterns(const QString &typed);
// The teachers of one department with one academic degree.
void openByDepartmentAndDegree(Dataset *teachers, const QVariant &department,
                               const QString &degree);
} // namespace TeacherQueries
