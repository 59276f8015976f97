#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class AccessReader;

// Moving the seven tables of an Access database of the older program into a new database file of
// ours. The reader is read whole and checked before anything is written:
//   - every table and column of our schema must be there (names compared ignoring case; columns
//     and tables we do not have are left out and listed), with a type that holds its values: an
//     integer or a key from a Byte, Integer or Long Integer, a text from a Text or Memo, a date
//     from a Date/Time, yes/no from a Yes/No;
//   - every row must have its key, each key once in its table, every integer within 32 bits and
//     every date a date;
//   - every reference (Kafedri.ID_fakulteta to Fakultets, ...) must find its row, unless the
//     reference is empty; with keepDangling, rows whose references find nothing are moved as they
//     are (the program shows such references as empty names) and listed.
// The rows keep their keys, so every reference still holds, and new rows get keys after the
// largest. Texts are kept as they are (a text of no characters is stored as a null, as the
// program stores an emptied field); dates lose their time of day and are stored as 'YYYY-MM-DD';
// yes/no as 1/0.
//
// The new file is made under a temporary name beside newFile by createDatabase (which writes
// our schema into a file that does not exist yet), filled in one transaction, and renamed into
// place only when complete. The reader is only read. Any failure throws DataError naming what is
// wrong, and then nothing is left behind: no new file, no temporary one.
namespace AccessImport {

struct DanglingReference;

struct Options
{
    bool keepDangling = false;
    // Without keepDangling: asked, when rows have references that find nothing, whether to move
    // them as they are (true) or to write nothing (false, the refusal). Unset: the refusal.
    std::function<bool(const QList<DanglingReference> &dangling)> keepDanglingWhenAsked;
    // The academic year the curriculum rows go into ("2026/2027"); empty: the current one. The
    // tables and columns of academic years are ours alone: the old file has none.
    QString year;
};

// A row whose reference finds nothing: Uch_plan row ID = 17 has ID_prepoda = 99, which Prepods
// lacks.
struct DanglingReference
{
    QString table;
    QString keyColumn;
    qint64 key = 0;
    QString column;
    qint64 value = 0;
    QString referencedTable;
};
QString describe(const DanglingReference &reference);

struct Result
{
    QList<QPair<QString, qsizetype>> rowsPerTable; // by our table names, in the schema's order
    QList<DanglingReference> keptDangling; // moved as they are, with keepDangling
    QStringList leftOutColumns; // "Prepods.Photo": columns of the old file we have no place for
    QStringList leftOutTables; // tables of the old file that are not ours
    QString year; // the academic year of the curriculum rows
};

// Writes a new database file with our schema and no rows; refuses a file that exists. Throws
// DataError.
using CreateDatabase = std::function<void(const QString &fileName)>;

// Throws DataError when newFile exists (of any kind) or its folder does not.
void checkNewFile(const QString &newFile);

// sourceName names the old file in messages.
Result run(AccessReader &reader, const QString &sourceName, const QString &newFile,
           const Options &options, const CreateDatabase &createDatabase);

// What a run did, for the user: the rows each table received, the references kept dangling and
// what was left out.
QString summary(const Result &result, const QString &newFile);

} // namespace AccessImport
