/*
 * Moves the tables of an old Access file, read through an AccessReader, into a new database file.
 * run() drives the steps in a fixed order: matchTables() pairs the schema with the reader's
 * tables, readTables() converts the rows in memory, danglingReferences() looks for references that
 * find nothing, and only then does writeRows() fill a temporary file that is renamed into place.
 * The SourceTable list links the steps: the column positions found by the first guide the second,
 * and the keys collected by the second serve the third. Problems are gathered within a step and
 * thrown as one DataError, so the user sees them together.
 */
#include "importing/AccessImport.h"

#include "data/engines/Sqlite.h"
#include "data/schema/Schema.h"
#include "data/sql/DataError.h"
#include "department/AcademicYears.h"
#include "importing/AccessReader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace AccessImport {

namespace {

// Problems are listed up to this many; the rest are counted.
constexpr qsizetype ListedProblems = 20;

QString shown(const QString &fileName)
{
    return QDir::toNativeSeparators(fileName);
}

QString tableTitle(const TableDecl &table)
{
    return QStringLiteral("%1 (%2)").arg(table.name, table.russianName);
}

// Collects message lines and prints them indented. With 25 lines, text() shows the first 20 and
// then a line that counts the other 5, while size() still gives 25 for the heading of the message.
class Problems
{
public:
    void add(const QString &line) { m_lines.append(line); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    qsizetype size() const { return m_lines.size(); }
    QString text() const
    {
        QString text;
        for (qsizetype i = 0; i < m_lines.size() && i < ListedProblems; ++i)
            text += QStringLiteral("  ") + m_lines.at(i) + u'\n';
        if (m_lines.size() > ListedProblems)
            text += QStringLiteral("  … и ещё %1\n").arg(m_lines.size() - ListedProblems);
        return text;
    }

private:
    QStringList m_lines;
};

// Judges the declared types alone, before any row is read; storedValue() checks the values later.
// No case accepts Currency, Single, Double or Decimal, so such a column is refused even if all its
// values are whole.
bool typeFits(const ColumnDecl &column, AccessType theirs)
{
    const ColumnType ours = column.type;
    // The older program kept the passport's digits as integers.
    if (column.digits > 0
        && (theirs == AccessType::Byte || theirs == AccessType::Integer
            || theirs == AccessType::LongInteger))
        return true;
    // A column of digits whose old type is not an integer comes here too and is judged by its
    // declared type.
    switch (ours) {
    case ColumnType::AutoNumber:
    case ColumnType::Integer:
        return theirs == AccessType::Byte || theirs == AccessType::Integer
                || theirs == AccessType::LongInteger;
    case ColumnType::Text:
        return theirs == AccessType::Text || theirs == AccessType::Memo;
    case ColumnType::Date:
        return theirs == AccessType::DateTime;
    case ColumnType::Boolean:
        return theirs == AccessType::Boolean;
    }
    return false;
}

// Looks at the type the variant holds, not at its value: a double of 5.0 is refused, while an int
// or a qint64 of 5 passes.
bool isWholeNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return true;
    default:
        return false;
    }
}

// The value in the form our file stores for the column's type (qint64, QString, QDate, bool),
// or an empty text with *problem set.
QVariant storedValue(const QVariant &value, const ColumnDecl &column, QString *problem)
{
    // A null is not a problem at this point, even in a key column: readTables() reports a missing
    // key itself.
    if (!value.isValid() || value.isNull())
        return {};
    // An integer of a column of digits: its digits, padded with zeros to the column's width.
    if (column.digits > 0 && isWholeNumber(value))
        return Schema::paddedDigits(value.toLongLong(), column.digits);
    // Integers of a column of digits have returned above, so the 32-bit limit below does not apply
    // to them.
    const ColumnType type = column.type;
    switch (type) {
    case ColumnType::AutoNumber:
    case ColumnType::Integer: {
        if (!isWholeNumber(value)) {
            *problem = QStringLiteral("не целое число");
            return {};
        }
        // toLongLong() would turn an unsigned 18446744073709551615 into -1, which passes the range
        // check below. Cutting it down to the largest qint64 first makes it fail there as it must.
        const qint64 number = value.typeId() == QMetaType::ULongLong
                ? qint64(std::min<quint64>(value.toULongLong(),
                                           quint64(std::numeric_limits<qint64>::max())))
                : value.toLongLong();
        // 2147483647 is still accepted and 2147483648 is refused, although the result is carried
        // as a qint64.
        if (number < std::numeric_limits<qint32>::min()
            || number > std::numeric_limits<qint32>::max()) {
            *problem = QStringLiteral("число %1 больше, чем помещается в 32 бита").arg(number);
            return {};
        }
        return number;
    }
    case ColumnType::Text:
        if (value.typeId() != QMetaType::QString) {
            *problem = QStringLiteral("не текст");
            return {};
        }
        if (value.toString().isEmpty())
            return {};
        return value;
    case ColumnType::Date: {
        // Stays invalid for a value of any other type and for an invalid QDateTime, so both are
        // reported as a problem and not quietly stored as a null.
        QDate date;
        if (value.typeId() == QMetaType::QDateTime)
            date = value.toDateTime().date();
        else if (value.typeId() == QMetaType::QDate)
            date = value.toDate();
        if (!date.isValid()) {
            *problem = QStringLiteral("не дата");
            return {};
        }
        return date;
    }
    case ColumnType::Boolean:
        if (value.typeId() != QMetaType::Bool) {
            *problem = QStringLiteral("не «да» или «нет»");
            return {};
        }
        return value;
    }
    return {};
}

// One of our tables as the old file holds it.
struct SourceTable
{
    // Not owned: it points into what Schema::tables() returns, which has to outlive this object.
    const TableDecl *decl = nullptr;
    QString name; // as the reader names it
    // Has the same length and order as decl->columns, with -1 for a column the old file is not
    // expected to have.
    QList<int> sourceColumns; // by our column: its position among the reader's columns
    // The place of the AutoNumber column. Later steps index with it unchecked, so every table that
    // is moved must declare one.
    int keyColumn = -1; // among our columns
    QList<QVariantList> rows; // by our columns, in stored forms
    // Filled by readTables(), first to notice a repeated key and then as the set that references
    // to this table are looked up in.
    QSet<qint64> keys;
};

} // namespace

void checkNewFile(const QString &fileName)
{
    // exists() follows a symbolic link and is false when the target is gone, so a link is tested
    // for separately.
    const QFileInfo info(fileName);
    if (info.exists() || info.isSymLink())
        throw DataError(QStringLiteral("Файл «%1» уже существует. Перенос не перезаписывает "
                                       "файлы: укажите другое имя нового файла или удалите этот "
                                       "файл.")
                                .arg(shown(fileName)));
    if (!info.absoluteDir().exists())
        throw DataError(QStringLiteral("Каталога «%1» для нового файла нет.")
                                .arg(shown(info.absolutePath())));
}

namespace {

// Finds our tables and columns among the reader's. Throws when any is missing or of a type that
// cannot hold its values.
QList<SourceTable> matchTables(AccessReader &reader, const QString &sourceName, Result &result)
{
    // The reader's own spelling of the names is kept throughout, because columns() and readRows()
    // expect a table named exactly as tables() names it.
    const QStringList theirTables = reader.tables();
    Problems problems;
    QList<SourceTable> tables;
    QSet<QString> matched;
    for (const TableDecl &decl : Schema::tables()) {
        // Such a table is not looked for, so the later steps do without it. Should the old file
        // have one of that name, it ends up among the tables left out.
        if (decl.since > 0)
            continue;
        SourceTable table;
        table.decl = &decl;
        // The search runs to the end, so of several names that differ only in case the last one is
        // taken.
        for (const QString &name : theirTables)
            if (name.compare(decl.name, Qt::CaseInsensitive) == 0)
                table.name = name;
        if (table.name.isEmpty()) {
            // Going on with the next table lets one message name everything that is missing.
            problems.add(QStringLiteral("нет таблицы %1").arg(tableTitle(decl)));
            continue;
        }
        matched.insert(table.name);
        const QList<AccessColumn> columns = reader.columns(table.name);
        QSet<int> used;
        for (const ColumnDecl &column : decl.columns) {
            if (column.since > 0) {
                // Filled in after the rows are written (the academic year).
                table.sourceColumns.append(-1);
                continue;
            }
            int found = -1;
            for (int i = 0; i < columns.size(); ++i)
                if (columns.at(i).name.compare(column.name, Qt::CaseInsensitive) == 0)
                    found = i;
            if (found < 0) {
                problems.add(QStringLiteral("в таблице %1 нет столбца %2")
                                     .arg(tableTitle(decl), column.name));
            } else if (!typeFits(column, columns.at(found).type)) {
                problems.add(QStringLiteral("в таблице %1 столбец %2 имеет тип «%3», а нужен "
                                            "тип для значений «%4»")
                                     .arg(tableTitle(decl), column.name,
                                          accessTypeName(columns.at(found).type),
                                          Schema::typeName(column.type)));
            }
            // The size before the append below is the index this column is about to get.
            if (column.type == ColumnType::AutoNumber)
                table.keyColumn = int(table.sourceColumns.size());
            // Appended even when the column is missing or does not fit, which keeps the positions
            // in step with decl.columns. The -1 of a missing column never reaches readTables(),
            // since the throw at the end comes first.
            table.sourceColumns.append(found);
            // A -1 does no harm in the set: the loop below asks only about positions from 0 up.
            used.insert(found);
        }
        for (int i = 0; i < columns.size(); ++i)
            if (!used.contains(i))
                result.leftOutColumns.append(decl.name + u'.' + columns.at(i).name);
        tables.append(table);
    }
    // An exact comparison is enough here, as `matched` holds the names in the reader's spelling.
    for (const QString &name : theirTables)
        if (!matched.contains(name))
            result.leftOutTables.append(name);
    if (!problems.isEmpty())
        throw DataError(QStringLiteral("В файле «%1» нет того, что нужно для переноса:\n%2"
                                       "Таблицы файла: %3.\nНичего не записано.")
                                .arg(shown(sourceName), problems.text(),
                                     theirTables.isEmpty() ? QStringLiteral("нет ни одной")
                                                           : theirTables.join(u", "_s)));
    return tables;
}

// Reads every row, converting it to our stored forms. Throws when any row cannot be stored.
void readTables(AccessReader &reader, const QString &sourceName, QList<SourceTable> &tables)
{
    Problems problems;
    for (SourceTable &table : tables) {
        const TableDecl &decl = *table.decl;
        const QString keyName = decl.columns.at(table.keyColumn).name;
        // Counts from 1 and names a row in messages when it has no usable key.
        qsizetype position = 0;
        reader.readRows(table.name, [&](const QVariantList &values) {
            ++position;
            QVariantList row;
            row.reserve(decl.columns.size());
            QStringList rowProblems;
            for (qsizetype c = 0; c < decl.columns.size(); ++c) {
                QString problem;
                // For a position of -1 value() returns an invalid variant, so a column the old
                // file does not have becomes a null. Using at() here would run outside the list.
                row.append(storedValue(values.value(table.sourceColumns.at(c)), decl.columns.at(c),
                                       &problem));
                if (!problem.isEmpty())
                    rowProblems.append(decl.columns.at(c).name + QStringLiteral(" — ") + problem);
            }
            // Taken after conversion, so it is invalid both when the old key was empty and when it
            // could not be stored.
            const QVariant key = row.at(table.keyColumn);
            const QString where = key.isValid() ? QStringLiteral("%1, строка %2 = %3")
                                                          .arg(tableTitle(decl), keyName)
                                                          .arg(key.toLongLong())
                                                : QStringLiteral("%1, строка %2 по порядку")
                                                          .arg(tableTitle(decl))
                                                          .arg(position);
            for (const QString &problem : std::as_const(rowProblems))
                problems.add(where + QStringLiteral(": ") + problem);
            // A key that failed to convert is already listed with its reason, so a missing key is
            // reported only for a row without other problems.
            if (!key.isValid() && rowProblems.isEmpty())
                problems.add(where + QStringLiteral(": нет ключа ") + keyName);
            // Has to come before the insert below, or every key would find itself.
            if (key.isValid() && table.keys.contains(key.toLongLong()))
                problems.add(where + QStringLiteral(": этот ключ уже встречался в таблице"));
            if (key.isValid())
                table.keys.insert(key.toLongLong());
            // Rows with problems are appended as well; they are never written, because any problem
            // leads to the throw after the last table.
            table.rows.append(row);
        });
    }
    if (!problems.isEmpty())
        throw DataError(QStringLiteral("В файле «%1» есть строки, которые нельзя перенести "
                                       "(%2):\n%3Ничего не записано.")
                                .arg(shown(sourceName))
                                .arg(problems.size())
                                .arg(problems.text()));
}

QList<DanglingReference> danglingReferences(const QList<SourceTable> &tables)
{
    // Holds pointers into `tables`, so that list must not grow or be reordered while the map is in
    // use. The keys are our table names, which is how references name their tables.
    QHash<QString, const SourceTable *> byName;
    for (const SourceTable &table : tables)
        byName.insert(table.decl->name, &table);
    QList<DanglingReference> dangling;
    for (const ReferenceDecl &reference : Schema::references()) {
        const SourceTable *table = byName.value(reference.table);
        const SourceTable *target = byName.value(reference.referencedTable);
        if (!table || !target) // a reference among tables the old file has not
            continue;
        // Rows are laid out by our columns, so the position comes from the declaration. The schema
        // must name a column that exists: row.at() below does not check for -1.
        int column = -1;
        for (int c = 0; c < table->decl->columns.size(); ++c)
            if (table->decl->columns.at(c).name == reference.column)
                column = c;
        for (const QVariantList &row : table->rows) {
            // An empty reference is no reference and is passed over. Any other value is looked up
            // among the keys of the whole target table, which is why all the tables must have been
            // read by now.
            const QVariant value = row.at(column);
            if (!value.isValid() || target->keys.contains(value.toLongLong()))
                continue;
            // A row is listed once for each reference that finds nothing, so one row may appear
            // several times.
            dangling.append({reference.table, table->decl->columns.at(table->keyColumn).name,
                             row.at(table->keyColumn).toLongLong(), reference.column,
                             value.toLongLong(), reference.referencedTable});
        }
    }
    return dangling;
}

// For "new.db" and the random number 42 this gives ".new.db.import-0000002a", in the same folder:
// eight hexadecimal digits, padded with zeros. Staying in that folder keeps the final rename
// within one file system.
QString temporaryName(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.absoluteDir().filePath(
            QStringLiteral(".%1.import-%2")
                    .arg(info.fileName())
                    .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
}

// SQLite may leave a journal, or the -wal and -shm files, beside the database. Removing a file
// that is not there merely returns false, so this can be called however far the writing got.
void removeHalfWritten(const QString &fileName)
{
    for (const char16_t *suffix : {u"", u"-journal", u"-wal", u"-shm"})
        QFile::remove(fileName + QString::fromUtf16(suffix));
}

// Expects a file that already has our schema. Everything is written in one transaction, and an
// exception leaves before the COMMIT, after which run() deletes the file.
void writeRows(const QString &fileName, const QList<SourceTable> &tables, bool keepDangling,
               const QString &year)
{
    SqliteDatabase db;
    db.open(fileName, SqliteDatabase::OpenMode::ReadWriteExisting);
    // Rows kept with dangling references would break the file's reference rules.
    db.exec(keepDangling ? QStringLiteral("PRAGMA foreign_keys = OFF")
                         : QStringLiteral("PRAGMA foreign_keys = ON"));
    db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    // Schema::tables() lists the referenced tables before the tables that refer to them.
    for (const SourceTable &table : tables) {
        // All of our columns are named, also those the old file lacks, for which the rows carry
        // nulls.
        QStringList names, places;
        for (const ColumnDecl &column : table.decl->columns) {
            names.append(u'"' + column.name + u'"');
            places.append(QStringLiteral("?"));
        }
        SqliteStatement insert(db,
                               QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                       .arg(table.decl->name, names.join(QStringLiteral(", ")),
                                            places.join(QStringLiteral(", "))));
        for (const QVariantList &row : table.rows) {
            // SQLite numbers its parameters from 1, the row its values from 0. Each row has a
            // value for every column, nulls included, so nothing bound for the row before is left
            // over.
            for (int c = 0; c < row.size(); ++c)
                insert.bind(c + 1, row.at(c));
            insert.step();
            insert.reset();
        }
    }
    // Every curriculum row into the year asked for, made when the new file lacks it.
    const std::optional<AcademicYear> stored = AcademicYears::find(db, year);
    // There is no WHERE clause: the old rows carry no year of their own, so all of them get the
    // same one.
    SqliteStatement move(db,
                         QStringLiteral("UPDATE Uch_plan SET ID_year = :year, "
                                        "Needs_review = 0"));
    move.bind(QStringLiteral("year"), stored ? stored->id : AcademicYears::add(db, year));
    move.step();
    // The older program knew one group a row: each row's stream is its group.
    db.exec(QStringLiteral("INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) SELECT ID, ID_grupi "
                           "FROM Uch_plan WHERE ID_grupi IN (SELECT ID_grupi FROM Grups) "
                           "ORDER BY ID"));
    // The statement above passes over plan rows whose ID_grupi is empty or absent from Grups, so a
    // dangling group that was kept is not copied into Uch_plan_grups.
    db.exec(QStringLiteral("COMMIT"));
    db.close();
}

} // namespace

// Both tables are looked up and used without a check, so the reference must carry our own table
// names, as those from danglingReferences() do. The value appears twice in the text: for
// ID_prepoda = 99 it is what the row holds and also the key that the other table lacks.
QString describe(const DanglingReference &reference)
{
    const TableDecl *table = Schema::table(reference.table);
    const TableDecl *target = Schema::table(reference.referencedTable);
    return QStringLiteral("%1, строка %2 = %3: %4 = %5 — в таблице %6 нет строки с %7 = %5")
            .arg(tableTitle(*table), reference.keyColumn)
            .arg(reference.key)
            .arg(reference.column)
            .arg(reference.value)
            .arg(tableTitle(*target), target->keyColumn());
}

Result run(AccessReader &reader, const QString &sourceName, const QString &newFile,
           const Options &options, const CreateDatabase &createDatabase)
{
    // Refuses a taken name before any time goes into reading the old file.
    checkNewFile(newFile);
    Result result;
    result.year
            = options.year.isEmpty() ? AcademicYears::nameOf(QDate::currentDate()) : options.year;
    // The year is checked before the tables are read, because writeRows() may have to add it to
    // the new file under this name.
    if (const QString error = AcademicYears::nameError(result.year); !error.isEmpty())
        throw DataError(error + QStringLiteral(". Ничего не записано."));
    QList<SourceTable> tables = matchTables(reader, sourceName, result);
    readTables(reader, sourceName, tables);

    const QList<DanglingReference> dangling = danglingReferences(tables);
    // The question is put only when something dangles and the option has not settled it already.
    // The result also decides whether writeRows() turns the reference rules off.
    const bool keepDangling = options.keepDangling
            || (!dangling.isEmpty() && options.keepDanglingWhenAsked
                && options.keepDanglingWhenAsked(dangling));
    if (!dangling.isEmpty() && !keepDangling) {
        Problems problems;
        for (const DanglingReference &reference : dangling)
            problems.add(describe(reference));
        throw DataError(QStringLiteral("В файле «%1» есть ссылки на строки, которых нет (%2):\n%3"
                                       "Ничего не записано. Чтобы перенести такие строки как "
                                       "есть, запустите перенос с параметром --keep-dangling.")
                                .arg(shown(sourceName))
                                .arg(dangling.size())
                                .arg(problems.text()));
    }
    if (keepDangling)
        result.keptDangling = dangling;

    // Reading and the question to the user can take a while, and the name may have been taken
    // since the first check.
    checkNewFile(newFile);
    const QString temporary = temporaryName(newFile);
    // Creating the file is inside the block too, as it may fail with part of the file already
    // written. The exception goes on to the caller unchanged.
    try {
        createDatabase(temporary);
        writeRows(temporary, tables, keepDangling, result.year);
    } catch (...) {
        removeHalfWritten(temporary);
        throw;
    }
    // Renaming never replaces a file that appeared meanwhile.
    if (!QFile::rename(temporary, newFile)) {
        removeHalfWritten(temporary);
        // When a file now has the name, checkNewFile() throws the message that says so; the
        // general message below is for other causes.
        if (QFileInfo::exists(newFile))
            checkNewFile(newFile);
        throw DataError(QStringLiteral("Не удалось записать файл «%1».").arg(shown(newFile)));
    }
    // Every row read was also inserted, so the sizes of the lists are the numbers of rows written.
    for (const SourceTable &table : std::as_const(tables))
        result.rowsPerTable.append({table.decl->name, table.rows.size()});
    return result;
}

QString summary(const Result &result, const QString &newFile)
{
    QString text = QStringLiteral("Данные перенесены в %1\n")
                           .arg(shown(QFileInfo(newFile).absoluteFilePath()));
    qsizetype total = 0;
    for (const auto &[name, rows] : result.rowsPerTable) {
        // The names come from our declarations, so the lookup in the schema finds each of them.
        text += QStringLiteral("  %1: %2\n").arg(tableTitle(*Schema::table(name))).arg(rows);
        total += rows;
    }
    text += QStringLiteral("Всего строк: %1\n").arg(total);
    text += QStringLiteral("Строки учебного плана отнесены к учебному году %1\n").arg(result.year);
    if (!result.keptDangling.isEmpty()) {
        // Used here for its limit on listed lines, not for failures: the heading gives the full
        // number, the text at most 20 references.
        Problems kept;
        for (const DanglingReference &reference : result.keptDangling)
            kept.add(describe(reference));
        text += QStringLiteral("Перенесены как есть ссылки на строки, которых нет (%1):\n%2")
                        .arg(result.keptDangling.size())
                        .arg(kept.text());
    }
    if (!result.leftOutColumns.isEmpty())
        text += QStringLiteral("Не перенесены столбцы, которых нет в базе программы: %1\n")
                        .arg(result.leftOutColumns.join(QStringLiteral(", ")));
    if (!result.leftOutTables.isEmpty())
        text += QStringLiteral("Не перенесены таблицы, которых нет в базе программы: %1\n")
                        .arg(result.leftOutTables.join(QStringLiteral(", ")));
    return text;
}

} // namespace AccessImport
