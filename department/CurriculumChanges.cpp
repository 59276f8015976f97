/*
 * Keeps an undo and a redo list of curriculum changes, each holding full before and after states
 * of the rows it touched. Edits made through the dataset arrive as a pair of signals: the row is
 * read before the write and again after it, and a difference becomes a step. Changes of many rows
 * run inside inTransaction(), which hands them one cache of prepared statements, and are pushed
 * only once the commit has succeeded. Undo and redo go through apply(), which unpacks the stored
 * states and has replace() check and write row by row. An exception thrown before the commit
 * therefore leaves the tables and both lists as they were.
 */
#include "department/CurriculumChanges.h"

#include "data/datasets/SqlWriter.h"
#include "data/schema/Schema.h"
#include "data/sql/DataError.h"
#include "department/DataModule.h"
#include "text/Plural.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

const QString PlanTable = QStringLiteral("Uch_plan");
const QString LinksTable = QStringLiteral("Uch_plan_grups");

const QList<ColumnDecl> &planColumns()
{
    return Schema::table(PlanTable)->columns;
}

// Throws rather than returning -1, so callers can use the result as an index into RowState::values
// without checking it. The comparison ignores case, so the spelling in a caller need not match the
// schema's exactly.
int columnIndex(const QString &name)
{
    const QList<ColumnDecl> &columns = planColumns();
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    throw DataError(QStringLiteral("В таблице «Учебный план» нет столбца %1.").arg(name));
}

// Looked up once and kept, since several calls are made for each row written. If the lookup
// throws, the static stays uninitialized and the next call tries again.
int keyIndex()
{
    static const int key = columnIndex(Schema::table(PlanTable)->keyColumn());
    return key;
}

// The writer of whole rows, the key included (a row comes back with its own key) or not.
SqlWriter planWriter(Connection *connection, bool keyAssigned)
{
    // The flag marks an AutoNumber column as one the database fills. With keyAssigned false no
    // column is marked, which is what lets replace() put a deleted row back under its old key.
    QVector<SqlWriter::Column> columns;
    for (const ColumnDecl &c : planColumns())
        columns.append({c.name, keyAssigned && c.type == ColumnType::AutoNumber});
    return SqlWriter(connection, PlanTable, columns, keyIndex());
}

} // namespace

// The statements of one change, each prepared once and run again for every row: a change of
// many rows runs the same few texts thousands of times.
class CurriculumChanges::Statements
{
public:
    explicit Statements(Database &db) : m_db(db) { }

    Database &db() { return m_db; }
    Query &operator()(const QString &text)
    {
        // A text not seen before gives an empty pointer here, which is then filled by prepare(). A
        // text seen before gives the same Query again, so a caller must have finished reading its
        // earlier result: asking for the same text resets it. The reference stays valid as long as
        // this object, because the map owns the query through a pointer.
        std::unique_ptr<Query> &query = m_queries[text];
        if (query)
            query->reset();
        else
            query = m_db.prepare(text);
        return *query;
    }

private:
    Database &m_db;
    std::map<QString, std::unique_ptr<Query>> m_queries;
};

namespace {

using Statements = CurriculumChanges::Statements;

// Binds the values in order, parameter 1 taking values[0], and returns the number of rows changed.
// replace() relies on that number: 0 means that the condition on the old values matched no row.
// The inserted key is fetched straight after the step, before another statement can run.
qint64 run(Statements &statements, const SqlWriter::Statement &statement,
           qint64 *insertedKey = nullptr)
{
    Query &query = statements(statement.text);
    for (int i = 0; i < statement.values.size(); ++i)
        query.bind(i + 1, statement.values.at(i));
    query.step();
    if (insertedKey)
        *insertedKey = query.insertedKey();
    return query.rowsChanged();
}

// The order by ID_link is part of the result, as streams are compared as lists: {3, 5} and {5, 3}
// count as different.
QList<qint64> readStream(Statements &statements, qint64 id)
{
    Query &query = statements(QStringLiteral(
            "SELECT ID_grupi FROM Uch_plan_grups WHERE ID_plan = ? ORDER BY ID_link"));
    query.bind(1, id);
    QList<qint64> groups;
    while (query.step())
        groups.append(query.int64(0));
    return groups;
}

// Replaces all the links instead of working out a difference. The inserts follow the order of the
// list, because readStream() sorts by ID_link and the link made first should come back first. An
// empty list only deletes, leaving the row with no links.
void writeStream(Statements &statements, qint64 id, const QList<qint64> &groups)
{
    Query &clear = statements(QStringLiteral("DELETE FROM Uch_plan_grups WHERE ID_plan = ?"));
    clear.bind(1, id);
    clear.step();
    for (qint64 group : groups) {
        // Fetched anew for each group on purpose: the lookup resets the statement, which has to
        // happen before it is bound and run again.
        Query &insert = statements(
                QStringLiteral("INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) VALUES (?, ?)"));
        insert.bind(1, id);
        insert.bind(2, group);
        insert.step();
    }
}

// Gives an empty string alike for a null key, a key with no row and a null name, so describe() has
// one case to skip. A null key returns before any query is run.
QString nameOf(Statements &statements, const QString &sql, const QVariant &key)
{
    if (!key.isValid() || key.isNull())
        return {};
    Query &query = statements(sql);
    query.bind(1, key);
    return query.step() && !query.isNull(0) ? query.text(0).trimmed() : QString();
}

// One step is enough, as only the presence of a row matters. The statement is left on that row
// until its text is next asked for, when the cache resets it.
bool exists(Statements &statements, const QString &sql, const QVariant &key)
{
    Query &query = statements(sql);
    query.bind(1, key);
    return query.step();
}

// Packed values: a tag byte each, then an integer's or a double's 8 bytes, or a text's length
// and its UTF-8 bytes. Query::value gives no other kind.
enum Tag : char { NullTag, IntegerTag, RealTag, TextTag };

QByteArray pack(const QVector<QVariant> &values)
{
    QByteArray bytes;
    // Nine bytes is the tag plus an 8-byte number. It is only a first guess: a null takes 1 byte,
    // and a text takes 5 bytes plus its UTF-8 length, so «ИС-21» takes 5 + 7 = 12. The squeeze at
    // the end gives back what was not used.
    bytes.reserve(values.size() * 9);
    const auto append = [&bytes](const auto &number) {
        bytes.append(reinterpret_cast<const char *>(&number), sizeof number);
    };
    for (const QVariant &value : values) {
        if (!value.isValid() || value.isNull()) {
            bytes.append(NullTag);
        } else if (value.typeId() == QMetaType::Double) {
            bytes.append(RealTag);
            append(value.toDouble());
        } else if (value.typeId() == QMetaType::QString) {
            const QByteArray text = value.toString().toUtf8();
            bytes.append(TextTag);
            append(qint32(text.size()));
            bytes.append(text);
        } else {
            // Every remaining type is stored as a 64-bit integer, so a bool would come back from
            // unpack() as 0 or 1 of type qint64.
            bytes.append(IntegerTag);
            append(value.toLongLong());
        }
    }
    bytes.squeeze();
    return bytes;
}

// Reads back exactly what pack() wrote, in the same order and with the machine's own byte order,
// so the bytes are fit for use in memory only. Sizes are taken from the data without being
// compared with the end, which makes pack() the only valid source of the input.
QVector<QVariant> unpack(const QByteArray &bytes)
{
    QVector<QVariant> values;
    const char *p = bytes.constData();
    const char *end = p + bytes.size();
    const auto take = [&p](auto &number) {
        // Copied byte by byte because a number follows a 1-byte tag or a text of any length, so
        // its address is usually not aligned for its type.
        std::memcpy(&number, p, sizeof number);
        p += sizeof number;
    };
    while (p < end) {
        const char tag = *p++;
        if (tag == IntegerTag) {
            qint64 integer = 0;
            take(integer);
            values.append(integer);
        } else if (tag == RealTag) {
            double real = 0;
            take(real);
            values.append(real);
        } else if (tag == TextTag) {
            qint32 size = 0;
            take(size);
            values.append(QString::fromUtf8(p, size));
            p += size;
        } else {
            values.append(QVariant());
        }
    }
    return values;
}

QString rows(qint64 count)
{
    // Genitive forms, since the count follows a noun: «удаление 3 строк».
    return countOf(count, u"строки", u"строк", u"строк");
}

} // namespace

CurriculumChanges::RowChange::RowChange(qint64 id, const std::optional<RowState> &before,
                                        const std::optional<RowState> &after)
    : id(id)
{
    // Only the column values are packed. An absent state stays absent, and that is how apply()
    // later tells an added or deleted row from a changed one.
    if (before)
        this->before = PackedRow{pack(before->values), before->stream};
    if (after)
        this->after = PackedRow{pack(after->values), after->stream};
}

CurriculumChanges::CurriculumChanges(DataModule &module, QObject *parent)
    : QObject(parent), m_module(module)
{
    // Both signals are needed, in this order: the first is the last chance to read the old row,
    // the second the first chance to read the new one. The slots must run during the emit, as Qt's
    // default connection does for objects of one thread.
    Dataset *plan = module.curriculum.dataset;
    connect(plan, &Dataset::aboutToWriteRow, this, &CurriculumChanges::aboutToWriteRow);
    connect(plan, &Dataset::rowWritten, this, &CurriculumChanges::rowWritten);
}

CurriculumChanges::~CurriculumChanges() = default;

QString CurriculumChanges::undoName() const
{
    return m_undo.isEmpty() ? QString() : m_undo.constLast().name;
}

QString CurriculumChanges::redoName() const
{
    return m_redo.isEmpty() ? QString() : m_redo.constLast().name;
}

void CurriculumChanges::clear()
{
    m_undo.clear();
    m_redo.clear();
    m_beforeWrite.reset();
    emit changed();
}

std::optional<CurriculumChanges::RowState> CurriculumChanges::read(Database &db, qint64 id)
{
    // The statements live only for this call, so no query stays open on the database after a
    // single read.
    Statements statements(db);
    return read(statements, id);
}

std::optional<CurriculumChanges::RowState> CurriculumChanges::read(Statements &statements,
                                                                   qint64 id)
{
    // Built once, with the columns in the order of planColumns(). The loop below depends on that
    // order: value(c) must be the column c of the schema, as columnIndex() is used on the result.
    static const QString text = []() -> QString {
        QStringList names;
        for (const ColumnDecl &c : planColumns())
            names.append(Database::quotedName(c.name));
        return QStringLiteral("SELECT ") + names.join(QStringLiteral(", "))
                + QStringLiteral(" FROM Uch_plan WHERE ")
                + Database::quotedName(planColumns().at(keyIndex()).name) + QStringLiteral(" = ?");
    }();
    Query &query = statements(text);
    query.bind(1, id);
    if (!query.step())
        return std::nullopt;
    RowState row;
    const int columns = int(planColumns().size());
    row.values.reserve(columns);
    for (int c = 0; c < columns; ++c)
        row.values.append(query.value(c));
    row.stream = readStream(statements, id);
    return row;
}

// For rows that a change of many is about to touch: the exception leaves the transaction's
// function, so the rows already written in it are rolled back too.
CurriculumChanges::RowState CurriculumChanges::readExisting(Statements &statements, qint64 id)
{
    std::optional<RowState> row = read(statements, id);
    if (!row)
        throw DataError(
                QStringLiteral("Строки учебного плана с кодом %1 больше нет: её удалил другой "
                               "пользователь.")
                        .arg(id));
    return *row;
}

QString CurriculumChanges::describe(Database &db, const RowState &row)
{
    Statements statements(db);
    return describe(statements, row);
}

QString CurriculumChanges::describe(Statements &db, const RowState &row)
{
    QStringList parts;
    // QList::value() gives an invalid QVariant for an index past the end, so a short row merely
    // loses parts of its description.
    const QVariant semester = row.values.value(columnIndex(QStringLiteral("Semestr")));
    if (semester.isValid() && !semester.isNull())
        parts.append(QStringLiteral("семестр ") + semester.toString());
    const QString names[] = {
            nameOf(db, QStringLiteral("SELECT Name_grupi FROM Grups WHERE ID_grupi = ?"),
                   row.values.value(columnIndex(QStringLiteral("ID_grupi")))),
            nameOf(db, QStringLiteral("SELECT Name_discip FROM Disciplins WHERE ID_discip = ?"),
                   row.values.value(columnIndex(QStringLiteral("ID_discip")))),
            nameOf(db, QStringLiteral("SELECT FIO FROM Prepods WHERE ID_prepoda = ?"),
                   row.values.value(columnIndex(QStringLiteral("ID_prepoda")))),
    };
    // Missing names are left out along with their comma: a row with no teacher reads «семестр 1,
    // ИС-21, Базы данных».
    for (const QString &name : names)
        if (!name.isEmpty())
            parts.append(name);
    return parts.join(QStringLiteral(", "));
}

// ---------------------------------------------------------------------------------------------
// The dataset's own writes

void CurriculumChanges::aboutToWriteRow(RowWrite kind, const QVariant &key)
{
    // Cleared first, so that a state left by a write that never reached rowWritten() cannot be
    // paired with this one. An insert has no earlier state, and m_beforeWrite stays empty for it.
    m_beforeWrite.reset();
    if (kind != RowWrite::Insert && key.isValid() && !key.isNull())
        m_beforeWrite = read(m_module.connection->database(), key.toLongLong());
}

void CurriculumChanges::rowWritten(RowWrite kind, const QVariant &key)
{
    std::optional<RowState> before = std::move(m_beforeWrite);
    // Moving from an optional leaves it engaged with an emptied value, so it has to be reset
    // explicitly.
    m_beforeWrite.reset();
    if (!key.isValid() || key.isNull())
        return;
    const qint64 id = key.toLongLong();
    std::optional<RowState> after;
    if (kind != RowWrite::Delete)
        after = read(m_module.connection->database(), id);
    // Compares columns and stream together. Posting a row without a real change thus adds no step
    // and, as push() is not reached, keeps the steps that can be redone.
    if (before == after)
        return; // nothing stored changed
    // Indexed by the number of the RowWrite enumerator, so the order here has to follow the order
    // there.
    static const QString names[]
            = {QStringLiteral("добавление строки"), QStringLiteral("изменение строки"),
               QStringLiteral("удаление строки")};
    push({names[int(kind)], {{id, std::move(before), std::move(after)}}});
}

// The steps in m_redo expect the rows as they were before this change. Replayed after it, they
// could find other values or missing rows, so they are dropped.
void CurriculumChanges::push(Step step)
{
    m_undo.append(std::move(step));
    m_redo.clear();
    emit changed();
}

// ---------------------------------------------------------------------------------------------
// Writing

template<typename Write>
auto CurriculumChanges::inTransaction(Write write)
{
    // The return type is deduced, so this definition has to stay above its callers. The function
    // passed in must return a value, which is held until after the commit.
    Connection *connection = m_module.connection;
    // Both permissions are checked before the transaction begins, so a refusal here has nothing to
    // roll back.
    connection->checkMayWrite(PlanTable);
    connection->checkMayWrite(LinksTable);
    Database &db = connection->database();
    db.beginWrite();
    try {
        auto result = [&] {
            // The statements go before the transaction ends.
            Statements statements(db);
            return write(statements);
        }();
        db.commit();
        // Announced only after the commit, so that whoever reads the tables in response finds the
        // new rows.
        connection->notifyTableChanged(PlanTable);
        connection->notifyTableChanged(LinksTable);
        return result;
    } catch (...) {
        // The exception goes on to the caller after the rollback. That is also what keeps a failed
        // change out of the undo list, as push() comes after this call.
        db.rollback();
        throw;
    }
}

void CurriculumChanges::replace(Statements &db, qint64 id, const std::optional<RowState> &expected,
                                const std::optional<RowState> &target)
{
    // A lambda, because describe() runs up to three queries and its text is needed only on
    // refusal. The row is named by its expected state, or by the target when it was expected to be
    // absent, so at least one of the two must be given.
    const auto changedElsewhere = [&] {
        const RowState &named = expected ? *expected : *target;
        return DataError(QStringLiteral("Строку учебного плана «%1» изменил или удалил другой "
                                        "пользователь. Ничего не изменено: нажмите F5, чтобы "
                                        "увидеть текущие данные.")
                                 .arg(describe(db, named)));
    };
    // Checked separately because the links are in another table, out of reach of the condition on
    // the row's columns.
    if (expected && readStream(db, id) != expected->stream)
        throw changedElsewhere();
    if (expected && target) {
        QVector<bool> changed(planColumns().size(), true);
        // The key is never rewritten. Every other column is set, and the expected values serve as
        // the condition, so a row altered in the meantime matches nothing and run() returns 0.
        changed[keyIndex()] = false;
        const SqlWriter writer = planWriter(m_module.connection, false);
        if (run(db, writer.updateStatement(target->values, changed, expected->values)) == 0)
            throw changedElsewhere();
    } else if (expected) {
        const SqlWriter writer = planWriter(m_module.connection, false);
        if (run(db, writer.deleteStatement(expected->values)) == 0)
            throw changedElsewhere();
    } else if (target) {
        // The row is expected to be absent. If its key is in use, the insert is refused with the
        // same message as any other conflict.
        if (exists(db, QStringLiteral("SELECT 1 FROM Uch_plan WHERE ID = ?"), id))
            throw changedElsewhere();
        RowState row = *target;
        // The row must come back under its old key, since the other steps in the lists refer to it
        // by that key.
        row.values[keyIndex()] = id;
        run(db, planWriter(m_module.connection, false).insertStatement(row.values));
    }
    // An unchanged stream is left alone, which keeps its existing links. A row put back has no
    // expected state, so its stream is always written.
    if (target && !(expected && expected->stream == target->stream))
        writeStream(db, id, target->stream);
}

qint64 CurriculumChanges::insertWithNewKey(Statements &db, const RowState &row)
{
    // The writer leaves the key to the database, so the old key that duplicate() passes along in
    // row.values does not collide with the original row.
    SqlWriter::Statement statement
            = planWriter(m_module.connection, true).insertStatement(row.values);
    // Adds the database's own clause for handing back the new key, which run() then reads into id.
    statement.text += db.db().returningKey(planColumns().at(keyIndex()).name);
    qint64 id = 0;
    run(db, statement, &id);
    if (!row.stream.isEmpty())
        writeStream(db, id, row.stream);
    return id;
}

QList<qint64> CurriculumChanges::apply(const Step &step, bool forward)
{
    return inTransaction([&](Statements &db) {
        QList<qint64> kept;
        const int n = int(step.rows.size());
        // The order matters when a row occurs twice in a step, the second change starting from the
        // result of the first. With three changes, redo takes 0, 1, 2 and undo 2, 1, 0.
        for (int i = 0; i < n; ++i) {
            // Undone from the last row written back to the first.
            const RowChange &row = step.rows.at(forward ? i : n - 1 - i);
            const auto unpacked = [](const std::optional<PackedRow> &packed) {
                return packed
                        ? std::optional<RowState>(RowState{unpack(packed->values), packed->stream})
                        : std::nullopt;
            };
            // Undo and redo differ only in which state is expected and which is written. Undoing a
            // deletion goes from none to the old row, which makes replace() insert it.
            const std::optional<RowState> from = unpacked(forward ? row.before : row.after);
            const std::optional<RowState> to = unpacked(forward ? row.after : row.before);
            replace(db, row.id, from, to);
            if (to)
                kept.append(row.id);
        }
        return kept;
    });
}

QList<qint64> CurriculumChanges::undo()
{
    if (m_undo.isEmpty())
        return {};
    // The step is moved to the other list only after this returns, so an exception leaves both
    // lists untouched.
    const QList<qint64> kept = apply(m_undo.constLast(), false);
    m_redo.append(m_undo.takeLast());
    emit changed();
    return kept;
}

QList<qint64> CurriculumChanges::redo()
{
    if (m_redo.isEmpty())
        return {};
    const QList<qint64> kept = apply(m_redo.constLast(), true);
    // Appended directly and not through push(), which would clear the steps still waiting to be
    // redone.
    m_undo.append(m_redo.takeLast());
    emit changed();
    return kept;
}

// ---------------------------------------------------------------------------------------------
// Many rows at once

void CurriculumChanges::setField(const QList<qint64> &ids, BulkField field, const QVariant &value)
{
    // Both arrays are indexed by BulkField and must keep the order of its enumerators.
    static const char16_t *const columns[]
            = {u"ID_prepoda", u"Semestr", u"ID_grupi", u"Forma_obuch", u"Forma_kontr"};
    static const char16_t *const titles[]
            = {u"Преподаватель", u"Семестр", u"Группа", u"Форма обучения", u"Форма контроля"};
    const QString title = QString::fromUtf16(titles[int(field)]);
    // Tested before the list of rows, so a blank value is refused even when no row is given. A
    // text of spaces counts as blank.
    if (!value.isValid() || value.isNull() || value.toString().trimmed().isEmpty())
        throw DataError(QStringLiteral("Необходимо заполнить поле: %1").arg(title),
                        DataError::Kind::Incomplete);
    if (ids.isEmpty())
        return;
    Step step = inTransaction([&](Statements &db) {
        const int column = columnIndex(QString::fromUtf16(columns[int(field)]));
        QVariant groupSpecialty;
        if (field == BulkField::Teacher
            && !exists(db, QStringLiteral("SELECT 1 FROM Prepods WHERE ID_prepoda = ?"), value))
            throw DataError(QStringLiteral("Преподавателя с кодом %1 нет.").arg(value.toString()));
        if (field == BulkField::Group) {
            Query &group = db(QStringLiteral("SELECT ID_spec FROM Grups WHERE ID_grupi = ?"));
            group.bind(1, value);
            if (!group.step())
                throw DataError(QStringLiteral("Группы с кодом %1 нет.").arg(value.toString()));
            groupSpecialty = group.value(0);
        }
        const int specialty = columnIndex(QStringLiteral("ID_spec"));
        Step made{QStringLiteral("изменение поля «%1» у %2").arg(title, rows(ids.size())), {}};
        made.rows.reserve(ids.size());
        for (qint64 id : ids) {
            const RowState before = readExisting(db, id);
            RowState after = before;
            if (field == BulkField::Group) {
                // One row of another specialty is enough to throw, and the rows already changed in
                // this transaction are then rolled back.
                if (before.values.at(specialty) != groupSpecialty)
                    throw DataError(
                            QStringLiteral("Группа «%1» не относится к специальности строки «%2»: "
                                           "у выбранных строк ничего не изменено.")
                                    .arg(nameOf(db,
                                                QStringLiteral("SELECT Name_grupi FROM Grups "
                                                               "WHERE ID_grupi = ?"),
                                                value),
                                         describe(db, before)));
                // The stream keeps its other groups, the new one in the place of the old.
                const qint64 old = before.values.at(column).toLongLong();
                const qint64 now = value.toLongLong();
                // Rebuilt without repeats, as the new group may already be in the stream.
                // Replacing 3 by 5 in {3, 5, 7} gives {5, 7}, while in {3, 5} it leaves only {5}.
                QList<qint64> stream;
                for (qint64 g : std::as_const(after.stream)) {
                    const qint64 kept = g == old ? now : g;
                    if (!stream.contains(kept))
                        stream.append(kept);
                }
                // A stream of one group is the row's group alone, which is stored as no links at
                // all.
                after.stream = stream.size() > 1 ? stream : QList<qint64>();
            }
            // Teacher, semester and group are stored as integers, the two forms as text.
            // Converting here makes a number given as text go into the table as a number.
            after.values[column] = field == BulkField::Semester || field == BulkField::Teacher
                            || field == BulkField::Group
                    ? QVariant(value.toLongLong())
                    : QVariant(value.toString());
            replace(db, id, before, after);
            // Read back instead of keeping the values sent: undo compares the row with this state,
            // so it has to be what the database actually stored.
            made.rows.append({id, before, read(db, id)});
        }
        return made;
    });
    push(std::move(step));
}

void CurriculumChanges::remove(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return;
    Step step = inTransaction([&](Statements &db) {
        Step made{QStringLiteral("удаление ") + rows(ids.size()), {}};
        made.rows.reserve(ids.size());
        // The keys must be distinct: a key listed twice is no longer found the second time, and
        // the whole deletion is rolled back.
        for (qint64 id : ids) {
            const RowState before = readExisting(db, id);
            replace(db, id, before, std::nullopt);
            made.rows.append({id, before, std::nullopt});
        }
        return made;
    });
    push(std::move(step));
}

qint64 CurriculumChanges::duplicate(qint64 id)
{
    qint64 copy = 0;
    Step step = inTransaction([&](Statements &db) {
        const RowState row = readExisting(db, id);
        // Passed out through the captured variable, since the transaction's own result is the
        // step.
        copy = insertWithNewKey(db, row);
        return Step{QStringLiteral("дублирование строки"), {{copy, std::nullopt, read(db, copy)}}};
    });
    push(std::move(step));
    return copy;
}

QList<qint64> CurriculumChanges::addRows(const QList<QHash<QString, QVariant>> &newRows)
{
    if (newRows.isEmpty())
        return {};
    QList<qint64> ids;
    Step step = inTransaction([&](Statements &db) {
        Step made{QStringLiteral("вставка ") + rows(newRows.size()), {}};
        for (const QHash<QString, QVariant> &given : newRows) {
            RowState row;
            for (const ColumnDecl &c : planColumns()) {
                // A name missing from the hash gives an invalid value, and only that gets a
                // default below. A typed null is valid, so it is stored as null even for a flag or
                // the year. Names must match the schema's spelling, including case.
                QVariant value = given.value(c.name);
                if (!value.isValid() && c.type == ColumnType::Boolean)
                    value = qint64(0);
                if (!value.isValid() && c.name == u"ID_year")
                    value = m_module.year();
                row.values.append(value);
            }
            const qint64 id = insertWithNewKey(db, row);
            ids.append(id);
            // The row is read back, so that the step holds the key and any other values set by the
            // database.
            made.rows.append({id, std::nullopt, read(db, id)});
        }
        return made;
    });
    push(std::move(step));
    return ids;
}

void CurriculumChanges::setStream(qint64 id, qint64 groupId, const QList<qint64> &otherGroupIds)
{
    Database &db = m_module.connection->database();
    // DataModule does the writing here, so the step is made by comparing the whole row before and
    // after. Choosing the groups that are already stored adds no step.
    const std::optional<RowState> before = read(db, id);
    m_module.setStreamGroups(id, groupId, otherGroupIds);
    const std::optional<RowState> after = read(db, id);
    if (before && after && before != after)
        push({QStringLiteral("выбор групп потока"), {{id, before, after}}});
}
