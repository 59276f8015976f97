/*
 * Turns academic years into names and dates, stores them in the table AcademicYears and copies one
 * year's curriculum rows into another. A name is tested in one place, startOf(), on which
 * nameError(), next() and add() rest. copy() checks the two names, opens the write transaction and
 * hands over to copyRows(), which settles the target year and then takes the source rows one by
 * one: shift the semester, map the groups, insert the row, write its stream. GroupMap keeps the
 * groups found or created from one row to the next. The CopyResult filled on the way is what
 * describe() puts into words.
 */
#include "department/AcademicYears.h"

#include "department/Employments.h"

#include "data/sql/DataError.h"
#include "data/sql/Database.h"

#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace AcademicYears {

QString nameStarting(int calendarYear)
{
    return QStringLiteral("%1/%2").arg(calendarYear).arg(calendarYear + 1);
}

QDate firstDayOf(int calendarYear)
{
    return QDate(calendarYear, 9, 1);
}

// The year turns on the month alone, since it starts on the first of September: 31 August 2026
// gives 2026 - 1, so "2025/2026", and 1 September 2026 gives "2026/2027". The 9 here and the one
// in firstDayOf() must agree.
QString nameOf(const QDate &day)
{
    return nameStarting(day.month() >= 9 ? day.year() : day.year() - 1);
}

// The pattern checks the form and the numbers are compared afterwards: "2026/2027" gives 2026,
// "2026/2028" fails because 2028 is not 2026 + 1, and "1899/1900" fails the lower bound.
std::optional<int> startOf(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{4})/([0-9]{4})$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    const int first = match.captured(1).toInt();
    if (first < 1900 || match.captured(2).toInt() != first + 1)
        return std::nullopt;
    return first;
}

QString nameError(const QString &text)
{
    // This tests whether there is a value, not what the year is.
    if (startOf(text))
        return {};
    // Both values go into one arg() call, which replaces the two markers in a single pass, so a
    // "%2" typed by the user stays as text. The message has no full stop at its end; copy() adds
    // one.
    return QStringLiteral("«%1» — не учебный год; укажите его как два года подряд через косую "
                          "черту, например %2")
            .arg(text, nameOf(QDate::currentDate()));
}

QString next(const QString &name)
{
    // The name is taken apart and built anew rather than edited as text, so a bad name gives an
    // empty string and never a half-changed one.
    const std::optional<int> start = startOf(name);
    return start ? nameStarting(*start + 1) : QString();
}

namespace {

// Reads by position, so the indexes 0, 1 and 2 must follow the order in Columns. A first day that
// is not an ISO date becomes an invalid QDate, which current() passes over when it looks for the
// latest year begun.
AcademicYear yearOf(const Query &query)
{
    return {query.int64(0), query.text(1), QDate::fromString(query.text(2), Qt::ISODate)};
}

// Shared by list() and find(). A column added or moved here has to be matched in yearOf().
const QString Columns = QStringLiteral("ID_year, Name_year, First_day");

} // namespace

// The order matters beyond display: current() falls back on the first element as the earliest
// year. The name settles the order of years with the same first day.
QList<AcademicYear> list(Database &db)
{
    const std::unique_ptr<Query> query = db.prepare(
            QStringLiteral("SELECT %1 FROM AcademicYears ORDER BY First_day, Name_year")
                    .arg(Columns));
    QList<AcademicYear> years;
    while (query->step())
        years.append(yearOf(*query));
    return years;
}

// The name is compared as given, without trimming or checking its form; a malformed name is simply
// looked up like any other.
std::optional<AcademicYear> find(Database &db, const QString &name)
{
    const std::unique_ptr<Query> query = db.prepare(
            QStringLiteral("SELECT %1 FROM AcademicYears WHERE Name_year = :name").arg(Columns));
    query->bind(QStringLiteral("name"), name);
    if (!query->step())
        return std::nullopt;
    return yearOf(*query);
}

// The lookup and the insertion are two statements, and no transaction is opened here. When
// copyRows() calls this, the transaction of copy() covers both.
qint64 add(Database &db, const QString &name)
{
    const std::optional<int> start = startOf(name);
    if (!start)
        throw DataError(nameError(name));
    if (find(db, name))
        throw DataError(QStringLiteral("Учебный год %1 уже есть в базе.").arg(name));
    // The text from returningKey() ends the statement, and the key is read with insertedKey()
    // after step() has run it.
    const std::unique_ptr<Query> insert
            = db.prepare(QStringLiteral("INSERT INTO AcademicYears (Name_year, First_day) "
                                        "VALUES (:name, :day)")
                         + db.returningKey(QStringLiteral("ID_year")));
    insert->bind(QStringLiteral("name"), name);
    insert->bind(QStringLiteral("day"), firstDayOf(*start).toString(Qt::ISODate));
    insert->step();
    return insert->insertedKey();
}

// An exact name wins at once, wherever it stands in the list. Otherwise, with 2024/2025 and
// 2026/2027 stored and the day 10 October 2025, the name sought is 2025/2026; it is absent,
// 2026/2027 has not begun, and so 2024/2025 is returned. A day before every stored year gets
// years.first(), which is the earliest only if the list is ordered as list() orders it.
std::optional<AcademicYear> current(const QList<AcademicYear> &years, const QDate &day)
{
    if (years.isEmpty())
        return std::nullopt;
    const QString name = nameOf(day);
    const AcademicYear *latestBegun = nullptr;
    for (const AcademicYear &year : years) {
        if (year.name == name)
            return year;
        // The strict comparison keeps the earlier element when two years have the same first day.
        // The pointer refers into the caller's list, and the year is copied out on return.
        if (year.firstDay.isValid() && year.firstDay <= day
            && (!latestBegun || latestBegun->firstDay < year.firstDay))
            latestBegun = &year;
    }
    return latestBegun ? *latestBegun : years.first();
}

qint64 rowCount(Database &db, qint64 year)
{
    const std::unique_ptr<Query> query
            = db.prepare(QStringLiteral("SELECT COUNT(*) FROM Uch_plan WHERE ID_year = :year"));
    query->bind(QStringLiteral("year"), year);
    // COUNT(*) without grouping yields exactly one row, even for a year with no curriculum rows,
    // so the result of step() needs no test.
    query->step();
    return query->int64(0);
}

namespace {

// A copy's map of the source's groups to their groups of next year: finds the next year's group
// by name (one of the earlier group's specialty first) and creates it when asked.
class GroupMap
{
public:
    // Loads the whole table Grups once, so that target() needs no query to look a group up. With
    // no names to map nothing is loaded, and target() then returns every key unchanged. The
    // options are held by reference and must outlive this object.
    GroupMap(Database &db, const CopyOptions &options) : m_db(db), m_options(options)
    {
        if (options.groupNames.isEmpty())
            return;
        const std::unique_ptr<Query> groups = db.prepare(
                QStringLiteral("SELECT ID_grupi, Name_grupi, ID_spec, Kolvo_studs FROM Grups"
                               " ORDER BY ID_grupi"));
        while (groups->step()) {
            // A missing specialty is held as 0, so groups without one compare equal to each other;
            // target() turns 0 back into NULL when it creates a group. The number of students
            // stays a QVariant and is passed on as it was read.
            Group g{groups->int64(0), groups->isNull(2) ? 0 : groups->int64(2), groups->value(3)};
            // Names are trimmed here and in target(), so spaces around a stored or a wanted name
            // do not cause a second group to be created. Several groups may share a name, hence a
            // list for each, in order of key.
            m_byName[groups->isNull(1) ? QString() : groups->text(1).trimmed()].append(g);
            m_byKey.insert(g.id, g);
        }
    }

    // The key of the group that takes the source group's place (the source itself when it is
    // not mapped), or nothing when the group of that name is not there and is not to be created.
    // A group created is named in result.createdGroups.
    std::optional<qint64> target(qint64 source, CopyResult &result)
    {
        // A key without an entry, or with a blank name, means that the group stays itself, which
        // is a success and not a missing group.
        const auto name = m_options.groupNames.constFind(source);
        if (name == m_options.groupNames.cend() || name->trimmed().isEmpty())
            return source;
        const QString wanted = name->trimmed();
        // For a key that is not in Grups this is a default Group with specialty 0.
        const Group earlier = m_byKey.value(source);
        const QList<Group> found = m_byName.value(wanted);
        // With groups of the same name in specialties 3 and 5, a source group of specialty 5 gets
        // the second one, although the first has the lower key.
        for (const Group &g : found)
            if (g.specialty == earlier.specialty)
                return g.id;
        // No group of that name is in the same specialty, so the first by key is taken rather than
        // a second group of the same name being created.
        if (!found.isEmpty())
            return found.first().id;
        // A source group that is itself gone has no specialty or number of students to pass on, so
        // nothing is created for it even when createGroups is set.
        if (!m_options.createGroups || !m_byKey.contains(source))
            return std::nullopt;
        const std::unique_ptr<Query> insert
                = m_db.prepare(QStringLiteral("INSERT INTO Grups (Name_grupi, Kolvo_studs, ID_spec)"
                                              " VALUES (:name, :students, :specialty)")
                               + m_db.returningKey(QStringLiteral("ID_grupi")));
        insert->bind(QStringLiteral("name"), wanted);
        insert->bind(QStringLiteral("students"), earlier.students);
        insert->bind(QStringLiteral("specialty"),
                     earlier.specialty ? QVariant(earlier.specialty) : QVariant());
        insert->step();
        const Group created{insert->insertedKey(), earlier.specialty, earlier.students};
        // Recording the new group makes the next row with the same source group find it by name.
        // Without this each such row would insert another group and name it again in
        // createdGroups.
        m_byName[wanted].append(created);
        m_byKey.insert(created.id, created);
        result.createdGroups.append(wanted);
        return created.id;
    }

    // The wanted name as target() trims it, for the list of names not found.
    QString nameFor(qint64 source) const { return m_options.groupNames.value(source).trimmed(); }

private:
    struct Group
    {
        qint64 id = 0;
        qint64 specialty = 0;
        QVariant students;
    };
    Database &m_db;
    const CopyOptions &m_options;
    QHash<QString, QList<Group>> m_byName;
    QHash<qint64, Group> m_byKey;
};

// Does the whole copy inside the transaction that copy() has opened. It undoes nothing itself: any
// exception leaves the year, groups, employments and rows written so far to the caller's rollback.
CopyResult copyRows(Database &db, const QString &fromName, const QString &toName,
                    const CopyOptions &options, const std::function<void()> &targetChecked)
{
    const bool addToRows = options.addToRows;
    CopyResult result;
    const std::optional<AcademicYear> from = find(db, fromName);
    if (!from)
        throw DataError(QStringLiteral("Учебного года %1 нет в базе.").arg(fromName));
    result.from = *from;
    if (rowCount(db, from->id) == 0)
        throw DataError(QStringLiteral("В учебном году %1 нет строк учебного плана: копировать "
                                       "нечего.")
                                .arg(fromName));
    if (const std::optional<AcademicYear> to = find(db, toName)) {
        result.to = *to;
        // Counted even when adding is allowed, since describe() reports how many rows were there
        // before.
        result.rowsBefore = rowCount(db, to->id);
        if (result.rowsBefore > 0 && !addToRows)
            throw DataError(QStringLiteral("В учебном году %1 уже есть строки учебного плана "
                                           "(%2). План не скопирован.")
                                    .arg(toName)
                                    .arg(result.rowsBefore));
    } else {
        result.to.id = add(db, toName);
        // The year is read back so that the result holds its name and first day as stored, besides
        // the key. The row was inserted just above in the same transaction, so the lookup finds
        // it.
        result.to = *find(db, toName);
        result.createdTarget = true;
    }
    if (targetChecked)
        targetChecked();

    // Each cell as it is stored, whatever its form: the row's own columns but its key, year and
    // review mark.
    const QStringList copied{
            QStringLiteral("Semestr"),
            QStringLiteral("ID_spec"),
            QStringLiteral("ID_grupi"),
            QStringLiteral("ID_discip"),
            QStringLiteral("ID_prepoda"),
            QStringLiteral("Lekcii"),
            QStringLiteral("Praktika"),
            QStringLiteral("Lab_rab"),
            QStringLiteral("Samost_rab"),
            QStringLiteral("Forma_kontr"),
            QStringLiteral("Kurs_rab"),
            QStringLiteral("Forma_obuch"),
            QStringLiteral("Podgrupp"),
            QStringLiteral("Podgrupp_vsego"),
            QStringLiteral("Kurs_proekt"),
            QStringLiteral("Kontr_rab"),
            QStringLiteral("RGR"),
            QStringLiteral("VKR_studs"),
            QStringLiteral("GEK_studs"),
            QStringLiteral("Aspiranty"),
            QStringLiteral("Magistranty"),
            QStringLiteral("Uch_praktika"),
            QStringLiteral("Proizv_praktika"),
            QStringLiteral("Konsult_hand"),
            QStringLiteral("Ekzamen_hand"),
            QStringLiteral("Zachet_hand"),
    };
    // There are 26 copied columns. In the SELECT they take positions 1 to 26, after the key at 0,
    // and the extra columns follow at 27 to 31. In the INSERT they are parameters 1 to 26,
    // followed by the year at 27, the review mark at 28 and the employment at 29.
    const int copiedColumns = int(copied.size());
    QStringList sourceColumns, placeholders;
    for (const QString &column : copied) {
        sourceColumns.append(QStringLiteral("u.") + column);
        placeholders.append(QStringLiteral("?"));
    }
    // Columns: the key, the copied ones, then the group's and the teacher's absence and the
    // discipline's name.
    const int groupMissingColumn = copiedColumns + 1;
    const int teacherMissingColumn = copiedColumns + 2;
    const int disciplineColumn = copiedColumns + 3;
    const int employmentColumn = copiedColumns + 4;
    const int groupNameColumn = copiedColumns + 5;
    // Source columns of the values a copy may change.
    const int semesterColumn = 1;
    // These positions follow from the order of the names in copied: moving one of the first five
    // names there means changing the numbers here and the literal 5 used for the teacher below.
    // The specialty is not changed by a copy; it is read to find the last semester.
    const int specialtyColumn = 2;
    const int groupColumn = 3;
    // The LEFT JOINs keep rows whose group, teacher or discipline is gone; inner joins would drop
    // them from the copy without a word. The CASE expressions tell a key that finds nothing (1)
    // from a key that was never set (0). The query is still being read while copies go into the
    // same table, and the filter on ID_year keeps those copies out, because copy() refuses equal
    // years.
    const std::unique_ptr<Query> source = db.prepare(
            QStringLiteral("SELECT u.ID, %1,"
                           " CASE WHEN u.ID_grupi IS NOT NULL AND g.ID_grupi IS NULL THEN 1 ELSE 0"
                           " END,"
                           " CASE WHEN u.ID_prepoda IS NOT NULL AND p.ID_prepoda IS NULL THEN 1"
                           " ELSE 0 END,"
                           " d.Name_discip, u.ID_stavki, g.Name_grupi"
                           " FROM Uch_plan u"
                           " LEFT JOIN Grups g ON g.ID_grupi = u.ID_grupi"
                           " LEFT JOIN Prepods p ON p.ID_prepoda = u.ID_prepoda"
                           " LEFT JOIN Disciplins d ON d.ID_discip = u.ID_discip"
                           " WHERE u.ID_year = :from ORDER BY u.ID")
                    .arg(sourceColumns.join(QStringLiteral(", "))));
    source->bind(QStringLiteral("from"), result.from.id);
    // The placeholders are positional, so the order of the column list here and the bind() numbers
    // in the loop must change together.
    const std::unique_ptr<Query> insert = db.prepare(
            QStringLiteral("INSERT INTO Uch_plan (%1, ID_year, Needs_review, ID_stavki)"
                           " VALUES (%2, ?, ?, ?)")
                    .arg(copied.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")))
            + db.returningKey(QStringLiteral("ID")));
    // The stream's groups go with the row, to its new key.
    const std::unique_ptr<Query> copyStream = db.prepare(
            QStringLiteral("INSERT INTO Uch_plan_grups (ID_plan, ID_grupi)"
                           " SELECT :copy, ID_grupi FROM Uch_plan_grups WHERE ID_plan = :row"
                           " ORDER BY ID_link"));
    // A stream whose groups are mapped is read and written group by group.
    const std::unique_ptr<Query> readStream
            = db.prepare(QStringLiteral("SELECT ID_grupi FROM Uch_plan_grups WHERE ID_plan = :row"
                                        " ORDER BY ID_link"));
    const std::unique_ptr<Query> addToStream = db.prepare(QStringLiteral(
            "INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) VALUES (:copy, :group)"));
    GroupMap groups(db, options);
    // Decides for the whole copy which of the two ways streams are written: group by group through
    // GroupMap, or by one INSERT ... SELECT for each row.
    const bool mapping = !options.groupNames.isEmpty();
    // The teachers' employments go with the rows; a row names its employment's copy, or none
    // (the teacher's first) when the teacher held employments in the target year already.
    const QHash<qint64, qint64> employments = Employments::copy(db, result.from.id, result.to.id);
    result.employmentsCopied = employments.size();
    while (source->step()) {
        const int semester
                = source->isNull(semesterColumn) ? 0 : int(source->int64(semesterColumn));
        // A row without a semester is neither shifted nor dropped; it is copied with the semester
        // still empty.
        if (options.shiftSemesters && !source->isNull(semesterColumn)) {
            // The end iterator stands for "no last semester", both for a row without a specialty
            // and for a specialty not in the options; such a row is shifted without limit.
            const auto last = source->isNull(specialtyColumn)
                    ? options.lastSemesters.cend()
                    : options.lastSemesters.constFind(source->int64(specialtyColumn));
            // With a last semester of 8, semester 6 becomes 8 and is kept, while 7 would become 9
            // and the row is dropped. The list gets the old semester, 7. Leaving the loop here,
            // before any mapping, means that no group is created on account of a dropped row.
            if (last != options.lastSemesters.cend() && semester + 2 > last.value()) {
                result.dropped.append({source->int64(0), semester, source->text(disciplineColumn),
                                       source->isNull(groupNameColumn)
                                               ? QString()
                                               : source->text(groupNameColumn)});
                continue;
            }
        }
        // One number serves both sides: result columns count from 0 with the key first, parameters
        // count from 1, so column c + 1 belongs to parameter c + 1. The semester and the group are
        // bound again below, which has to come after this loop or the old values would return.
        for (int c = 0; c < copiedColumns; ++c)
            insert->bind(c + 1, QVariant::fromValue(source->stored(c + 1)));
        if (options.shiftSemesters && !source->isNull(semesterColumn))
            insert->bind(semesterColumn, semester + 2);
        QStringList notFound;
        // The row's own group, then its stream's, each to its group of next year.
        QList<qint64> stream;
        if (mapping) {
            if (!source->isNull(groupColumn)) {
                const qint64 own = source->int64(groupColumn);
                const std::optional<qint64> target = groups.target(own, result);
                if (!target)
                    notFound.append(groups.nameFor(own));
                // When the next group is not found, the earlier key is written, and the name in
                // notFound causes the row to be marked.
                insert->bind(groupColumn, target.value_or(own));
            }
            readStream->bind(QStringLiteral("row"), source->int64(0));
            while (readStream->step()) {
                const qint64 member = readStream->int64(0);
                const std::optional<qint64> target = groups.target(member, result);
                // A name is listed once for a row, even if the row's own group and a member of its
                // stream both lack the same group.
                if (!target && !notFound.contains(groups.nameFor(member)))
                    notFound.append(groups.nameFor(member));
                // Two groups may lead to the same one next year: if 11 and 12 both map to 40, the
                // stream gets 40 once. The order of first appearance is kept.
                if (!stream.contains(target.value_or(member)))
                    stream.append(target.value_or(member));
            }
            // The statement is used again for the next row, so it is reset before new values are
            // bound.
            readStream->reset();
        }
        const bool groupMissing = source->int64(groupMissingColumn) != 0;
        const bool teacherMissing = source->int64(teacherMissingColumn) != 0;
        const bool review = groupMissing || teacherMissing || !notFound.isEmpty();
        insert->bind(copiedColumns + 1, result.to.id);
        insert->bind(copiedColumns + 2, review ? 1 : 0);
        // An employment that was not copied is looked up in vain and gives the end iterator, as an
        // empty key does; both are written as NULL.
        const auto employment = source->isNull(employmentColumn)
                ? employments.cend()
                : employments.constFind(source->int64(employmentColumn));
        insert->bind(copiedColumns + 3,
                     employment != employments.cend() ? QVariant(employment.value()) : QVariant());
        // The row goes in before its stream, because the stream's records need the new key.
        insert->step();
        const qint64 newKey = insert->insertedKey();
        insert->reset();
        if (mapping) {
            for (const qint64 member : std::as_const(stream)) {
                addToStream->bind(QStringLiteral("copy"), newKey);
                addToStream->bind(QStringLiteral("group"), member);
                addToStream->step();
                addToStream->reset();
            }
        } else {
            copyStream->bind(QStringLiteral("copy"), newKey);
            copyStream->bind(QStringLiteral("row"), source->int64(0));
            copyStream->step();
            copyStream->reset();
        }
        ++result.copied;
        // The group and teacher keys listed are those of the source row, not mapped ones; 5 is the
        // position of ID_prepoda. The semester is the one after the shift, unlike in the dropped
        // rows. The values must stand in the order of ReviewRow's fields.
        if (review)
            result.marked.append({source->int64(0), newKey,
                                  options.shiftSemesters && semester > 0 ? semester + 2 : semester,
                                  source->text(disciplineColumn), source->value(groupColumn),
                                  source->value(5), groupMissing, teacherMissing, notFound});
    }
    return result;
}

} // namespace

// The plain copy: the other options keep their defaults, so semesters, groups and streams go over
// unchanged.
CopyResult copy(Database &db, const QString &from, const QString &to, bool addToRows,
                const std::function<void()> &targetChecked)
{
    CopyOptions options;
    options.addToRows = addToRows;
    return copy(db, from, to, options, targetChecked);
}

CopyResult copy(Database &db, const QString &from, const QString &to, const CopyOptions &options,
                const std::function<void()> &targetChecked)
{
    // Names are checked before the database is touched, so these refusals need no rollback.
    for (const QString &name : {from, to})
        if (const QString error = nameError(name); !error.isEmpty())
            throw DataError(error + u'.');
    if (from == to)
        throw DataError(
                QStringLiteral("План нельзя скопировать в тот же учебный год %1.").arg(from));

    // Rows of a file whose group or teacher no longer exists keep their keys: the file's
    // reference rules would refuse them, so they are off for this transaction (they cannot
    // change inside one). A server enforces its references always, so it holds no such rows.
    const bool file = db.engine() == Database::Engine::Sqlite;
    if (file)
        db.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    try {
        db.beginWrite();
        try {
            // The target's check and the copy are one step: a second copy into the same year
            // waits here until this one has committed, and then finds its rows. The file's write
            // transaction keeps every other writer out already.
            if (!file)
                db.exec(QStringLiteral("LOCK TABLE AcademicYears IN SHARE ROW EXCLUSIVE MODE"));
            // Runs after the lock, so its check of the target year sees what an earlier copy has
            // committed.
            const CopyResult result = copyRows(db, from, to, options, targetChecked);
            db.commit();
            if (file)
                db.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
            return result;
        } catch (...) {
            // Takes back everything copyRows() wrote, including a target year, groups and
            // employments it created.
            db.rollback();
            throw;
        }
    } catch (...) {
        if (file)
            db.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        throw;
    }
}

// Builds the message in parts, each added only when it applies: the totals, the employments, the
// groups created, the rows dropped and the rows to review.
QString describe(const CopyResult &result)
{
    QString text = QStringLiteral("Скопировано строк учебного плана: %1, из %2 в %3")
                           .arg(result.copied)
                           .arg(result.from.name, result.to.name);
    // The two remarks exclude each other: a year just created had no rows before.
    if (result.createdTarget)
        text += QStringLiteral(" (учебный год %1 создан)").arg(result.to.name);
    else if (result.rowsBefore > 0)
        text += QStringLiteral(" (добавлены к %1 строкам, которые уже были)")
                        .arg(result.rowsBefore);
    text += QStringLiteral(".\n");
    if (result.employmentsCopied > 0)
        text += QStringLiteral("Скопировано ставок преподавателей: %1.\n")
                        .arg(result.employmentsCopied);
    if (!result.createdGroups.isEmpty())
        text += QStringLiteral("Созданы группы (%1): %2.\n")
                        .arg(result.createdGroups.size())
                        .arg(result.createdGroups.join(QStringLiteral(", ")));
    if (!result.dropped.isEmpty()) {
        text += QStringLiteral("Не скопированы строки, семестр которых вышел за последний семестр "
                               "специальности (%1):\n")
                        .arg(result.dropped.size());
        // The semester printed is the one in the source year, so the user can find the row there.
        // Group and discipline are substituted in one arg() call, so a percent sign in a name is
        // not taken for a marker.
        for (const DroppedRow &row : result.dropped)
            text += QStringLiteral("  строка %1, семестр %2, %3, %4\n")
                            .arg(row.sourceId)
                            .arg(row.semester)
                            .arg(row.group.isEmpty() ? QStringLiteral("без группы") : row.group,
                                 row.discipline.isEmpty() ? QStringLiteral("дисциплина не найдена")
                                                          : row.discipline);
    }
    if (result.marked.isEmpty())
        return text;
    // One row with a next year's group not found is enough to choose the wider heading for the
    // whole list; otherwise the heading speaks only of groups and teachers that no longer exist.
    const bool notFound
            = std::any_of(result.marked.cbegin(), result.marked.cend(),
                          [](const ReviewRow &row) { return !row.groupsNotFound.isEmpty(); });
    text += notFound ? QStringLiteral("Отмечены для проверки строки (%1), у которых группы "
                                      "следующего года, группы или преподавателя нет; у них "
                                      "оставлены прежние группа и коды:\n")
                               .arg(result.marked.size())
                     : QStringLiteral("Отмечены для проверки строки, у которых группы или "
                                      "преподавателя больше нет (%1); они скопированы с прежними "
                                      "кодами:\n")
                               .arg(result.marked.size());
    for (const ReviewRow &row : result.marked) {
        // A row can have several reasons, which are joined on its line: a missing group 12 and a
        // missing teacher 7 give "нет группы с кодом 12, нет преподавателя с кодом 7".
        QStringList missing;
        if (row.groupMissing)
            missing.append(QStringLiteral("нет группы с кодом %1").arg(row.group.toLongLong()));
        if (row.teacherMissing)
            missing.append(
                    QStringLiteral("нет преподавателя с кодом %1").arg(row.teacher.toLongLong()));
        for (const QString &name : row.groupsNotFound)
            missing.append(QStringLiteral("нет группы %1").arg(name));
        text += QStringLiteral("  строка %1 (копия строки %2), семестр %3, %4: %5\n")
                        .arg(row.newId)
                        .arg(row.sourceId)
                        .arg(row.semester)
                        .arg(row.discipline.isEmpty() ? QStringLiteral("дисциплина не найдена")
                                                      : row.discipline,
                             missing.join(QStringLiteral(", ")));
    }
    return text;
}

} // namespace AcademicYears
