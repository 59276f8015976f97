#pragma once

#include "data/sql/Database.h"

#include <QString>
#include <QStringList>

// The version of the tables a database holds, kept in the database itself: PRAGMA user_version
// of an SQLite file, the one row of the table "SchemaVersion" on a PostgreSQL server (a server
// database without that table is of version 0). Version 0 is the layout of the first databases:
// the seven tables without academic years. Each later version is reached from the one before by
// a step of department/SchemaUpgrade.
//   0  Fakultets, Kafedri, Specials, Grups, Disciplins, Prepods, Uch_plan
//   1  + AcademicYears, LoadNorms; Uch_plan gains ID_year and Needs_review
//   2  Prepods.Seriya and N_pasporta hold text (the digits as typed) instead of integers
//   3  + Uch_plan_grups (the groups of a row's stream); Uch_plan gains subgroups, the further
//        kinds of load and hand corrections, LoadNorms their norms; texts of 255 characters
//   4  + Stavki (teachers' employments of each year); Uch_plan gains ID_stavki, LoadNorms the
//        hours of a rate by position and the allowed margins of the load
namespace SchemaVersion {

constexpr int Current = 4;
inline constexpr const char *ServerTable = "SchemaVersion";

// The version recorded in an open database.
int read(Database &db);
// The statements that record a version; they take effect with the transaction they run in.
QStringList stampStatements(Database::Engine engine, int version);

// Throws DataError unless an open database's version is the current one: an older one must be
// upgraded first (the message says how), a newer one was written by a later program and is not
// touched. `name` names it for the user (a file, or a server database without its password).
void requireCurrent(Database &db, const QString &name);

// The message for a database of a newer version than this program knows.
QString newerMessage(const QString &name, int version);

} // namespace SchemaVersion
