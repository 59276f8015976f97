#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class DatabaseLocation;

// How many rows of each declared table a copy wrote, in the tables' order.
using CopiedRows = QList<qint64>;

// Copies every row of every table from one database to another, file or server either way, with
// their keys; the next key of each table then follows the highest copied one. The source must be
// a database of the program; the target a new file (created as init creates one), an empty server
// database (its tables and roles created as init creates them) or a database of the program
// without a row. The rows are written in one transaction: a failure leaves the target as it was
// (a new file is removed again). A server refuses what its columns cannot hold; such a value is
// named before anything is written. Throws DataError with a message for the user.
CopiedRows copyDatabase(const DatabaseLocation &from, const DatabaseLocation &to);

// orventa-cli copy --from FILE|URI --to FILE|URI
int runCopy(const QStringList &arguments);
QString copySynopsis();
