/*
 * Keeps the employments of teachers by academic year in Stavki and weighs them against the hours
 * of the curriculum rows. The first half reads, checks, replaces and copies employments. The
 * second half turns an employment into planned hours, computes the hours of each curriculum row
 * from the norms of the year, and credits them to one employment of the row's teacher.
 * teacherLoads reads norms, employments and rows once, then hands each teacher's portion to
 * teacherLoad, which works on those lists without the database.
 */
#include "department/Employments.h"

#include "data/sql/DataError.h"
#include "data/sql/Database.h"
#include "department/TeachingLoad.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace Employments {

namespace {

// The order must follow the values of EmploymentKind, because kindText and kindOf cast between
// index and enum. These texts are also what Vid_zanyatosti stores, so rewording one makes the rows
// already saved with it read as Staff.
constexpr const char16_t *KindTexts[]
        = {u"Штатный", u"Внутренний совместитель", u"Внешний совместитель", u"Почасовик"};

// Expects the columns in the order of Columns. A NULL key becomes 0, and a kind that is NULL or
// unknown becomes Staff. The rate stays text here and is parsed only when it is checked or used.
Employment employmentOfRow(const Query &query)
{
    Employment e;
    e.id = query.int64(0);
    e.teacherId = query.isNull(1) ? 0 : query.int64(1);
    e.yearId = query.isNull(2) ? 0 : query.int64(2);
    e.kind = kindOf(query.isNull(3) ? QString() : query.text(3)).value_or(EmploymentKind::Staff);
    e.rate = query.isNull(4) ? QString() : query.text(4).trimmed();
    e.hours = query.isNull(5) ? 0 : int(query.int64(5));
    return e;
}

// employmentOfRow reads these by position, so a change of order here needs the same change there.
const QString Columns = QStringLiteral("ID_stavki, ID_prepoda, ID_year, Vid_zanyatosti, Stavka, "
                                       "Chasy");

} // namespace

QString kindText(EmploymentKind kind)
{
    return QString::fromUtf16(KindTexts[int(kind)]);
}

QStringList kindTexts()
{
    QStringList texts;
    for (const char16_t *text : KindTexts)
        texts.append(QString::fromUtf16(text));
    return texts;
}

// Surrounding spaces are forgiven, but case and spelling must match exactly; otherwise the result
// is nullopt and the caller chooses the fallback.
std::optional<EmploymentKind> kindOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    for (int i = 0; i < int(std::size(KindTexts)); ++i)
        if (trimmed == KindTexts[i])
            return EmploymentKind(i);
    return std::nullopt;
}

// Gives nullopt for an hourly employment, an unreadable text and a rate outside the limits alike.
// plannedHours then plans 0 hours, so a bad stored rate does not stop a summary.
std::optional<double> rateOf(const Employment &employment)
{
    if (employment.kind == EmploymentKind::Hourly)
        return std::nullopt;
    const std::optional<double> rate = Norms::parse(employment.rate);
    if (!rate || *rate < LowestRate || *rate > HighestRate)
        return std::nullopt;
    return rate;
}

// Returns an empty string for a valid employment, otherwise the reason as a phrase that replace
// sets into its own sentence.
QString check(const Employment &employment)
{
    // Only the field that belongs to the kind is checked: an hourly employment may carry any
    // leftover rate text, and the others any leftover hours. replace clears the unused one before
    // saving.
    if (employment.kind == EmploymentKind::Hourly) {
        if (employment.hours < 1 || employment.hours > MostHours)
            return QStringLiteral("у почасовика укажите часы в году, от 1 до %1").arg(MostHours);
        return {};
    }
    QString why;
    if (employment.rate.trimmed().isEmpty())
        return QStringLiteral("укажите размер ставки, от 0,25 до 1,5");
    const std::optional<double> rate = Norms::parse(employment.rate, &why);
    if (!rate)
        return QStringLiteral("ставка: %1").arg(why);
    // The limits are written out in this text and in the one for an empty rate, so a change of
    // LowestRate or HighestRate must be carried into both.
    if (*rate < LowestRate || *rate > HighestRate)
        return QStringLiteral("ставка «%1» вне пределов: от 0,25 до 1,5")
                .arg(employment.rate.trimmed());
    return {};
}

QList<Employment> read(Database &db, qint64 year)
{
    const std::unique_ptr<Query> query
            = db.prepare(QStringLiteral("SELECT %1 FROM Stavki WHERE ID_year = :year"
                                        " ORDER BY ID_prepoda, ID_stavki")
                                 .arg(Columns));
    query->bind(QStringLiteral("year"), year);
    QList<Employment> all;
    while (query->step())
        all.append(employmentOfRow(*query));
    return all;
}

QList<Employment> ofTeacher(Database &db, qint64 teacher, qint64 year)
{
    const std::unique_ptr<Query> query = db.prepare(
            QStringLiteral("SELECT %1 FROM Stavki WHERE ID_year = :year AND ID_prepoda = :teacher"
                           " ORDER BY ID_stavki")
                    .arg(Columns));
    query->bind(QStringLiteral("year"), year);
    query->bind(QStringLiteral("teacher"), teacher);
    QList<Employment> all;
    while (query->step())
        all.append(employmentOfRow(*query));
    return all;
}

// The list is the teacher's complete set for the year: stored rows it leaves out are deleted,
// entries with id 0 are inserted, the rest are updated. With 5 and 7 stored and 7 and 0 given, 5
// goes, 7 is updated and one row is added. The returned list carries the new keys; an empty list
// removes everything.
QList<Employment> replace(Database &db, qint64 teacher, qint64 year,
                          const QList<Employment> &employments)
{
    // The whole list is checked before the transaction opens, so an invalid entry leaves the
    // database untouched. The message counts entries from 1.
    for (qsizetype i = 0; i < employments.size(); ++i)
        if (const QString why = check(employments.at(i)); !why.isEmpty())
            throw DataError(
                    QStringLiteral("Ставка %1: %2. Ставки не изменены.").arg(i + 1).arg(why));

    QList<Employment> stored = employments;
    db.beginWrite();
    try {
        // Read after beginWrite, so the comparison with the stored rows and the changes made from
        // it belong to one transaction.
        const QList<Employment> before = ofTeacher(db, teacher, year);
        QSet<qint64> kept;
        for (const Employment &e : stored)
            if (e.id != 0)
                kept.insert(e.id);
        for (const Employment &old : before) {
            if (kept.contains(old.id))
                continue;
            // Curriculum rows let go of the employment before it is deleted, so none keeps the key
            // of a missing row. With a NULL key, employmentOf credits them to the teacher's first
            // remaining employment.
            const std::unique_ptr<Query> release = db.prepare(
                    QStringLiteral("UPDATE Uch_plan SET ID_stavki = NULL WHERE ID_stavki = :id"));
            release->bind(QStringLiteral("id"), old.id);
            release->step();
            const std::unique_ptr<Query> remove
                    = db.prepare(QStringLiteral("DELETE FROM Stavki WHERE ID_stavki = :id"));
            remove->bind(QStringLiteral("id"), old.id);
            remove->step();
        }
        QSet<qint64> known;
        for (const Employment &old : before)
            known.insert(old.id);
        for (Employment &e : stored) {
            e.teacherId = teacher;
            e.yearId = year;
            // The field the kind does not use is emptied here and written as NULL below, so a
            // switch from a rate to hourly leaves no old rate behind.
            if (e.kind == EmploymentKind::Hourly)
                e.rate.clear();
            else
                e.hours = 0;
            e.rate = e.rate.trimmed();
            const QVariant rate = e.rate.isEmpty() ? QVariant() : QVariant(e.rate);
            const QVariant hours
                    = e.kind == EmploymentKind::Hourly ? QVariant(e.hours) : QVariant();
            if (e.id != 0) {
                // The update below finds its row by ID_stavki alone, so this test is what keeps it
                // from changing the employment of another teacher or year. Throwing here also
                // undoes the deletions above, through the rollback.
                if (!known.contains(e.id))
                    throw DataError(QStringLiteral("Ставка с кодом %1 не принадлежит этому "
                                                   "преподавателю в этом учебном году. Ставки не "
                                                   "изменены.")
                                            .arg(e.id));
                const std::unique_ptr<Query> update = db.prepare(
                        QStringLiteral("UPDATE Stavki SET Vid_zanyatosti = :kind, Stavka = :rate,"
                                       " Chasy = :hours WHERE ID_stavki = :id"));
                update->bind(QStringLiteral("kind"), kindText(e.kind));
                update->bind(QStringLiteral("rate"), rate);
                update->bind(QStringLiteral("hours"), hours);
                update->bind(QStringLiteral("id"), e.id);
                update->step();
                continue;
            }
            const std::unique_ptr<Query> insert = db.prepare(
                    QStringLiteral("INSERT INTO Stavki (ID_prepoda, ID_year, Vid_zanyatosti,"
                                   " Stavka, Chasy) VALUES (:teacher, :year, :kind, :rate, :hours)")
                    + db.returningKey(QStringLiteral("ID_stavki")));
            insert->bind(QStringLiteral("teacher"), teacher);
            insert->bind(QStringLiteral("year"), year);
            insert->bind(QStringLiteral("kind"), kindText(e.kind));
            insert->bind(QStringLiteral("rate"), rate);
            insert->bind(QStringLiteral("hours"), hours);
            insert->step();
            e.id = insert->insertedKey();
        }
        db.commit();
    } catch (...) {
        // Any failure undoes the deletions, updates and inserts together, and the caller still
        // gets the original exception.
        db.rollback();
        throw;
    }
    return stored;
}

// Returns the old key mapped to the new one for each row copied, so that references can be moved
// to the new year. It opens no transaction of its own; a caller that needs all or nothing must
// bracket the call.
QHash<qint64, qint64> copy(Database &db, qint64 from, qint64 to)
{
    // Collected before the first insert, so a teacher with two employments in the old year gets
    // both. A teacher who already has any employment in the target year is skipped entirely, which
    // also means a second run adds nothing for those copied before.
    QSet<qint64> holding;
    for (const Employment &e : read(db, to))
        holding.insert(e.teacherId);
    // The database copies the stored columns itself, so kind and rate arrive exactly as saved,
    // without the defaults that employmentOfRow puts in.
    const std::unique_ptr<Query> insert = db.prepare(
            QStringLiteral("INSERT INTO Stavki (ID_prepoda, ID_year, Vid_zanyatosti, Stavka, Chasy)"
                           " SELECT ID_prepoda, :to, Vid_zanyatosti, Stavka, Chasy FROM Stavki"
                           " WHERE ID_stavki = :id")
            + db.returningKey(QStringLiteral("ID_stavki")));
    QHash<qint64, qint64> copies;
    for (const Employment &e : read(db, from)) {
        if (holding.contains(e.teacherId))
            continue;
        insert->bind(QStringLiteral("to"), to);
        insert->bind(QStringLiteral("id"), e.id);
        insert->step();
        copies.insert(e.id, insert->insertedKey());
        // Readies the one prepared statement for the next row; the new key has to be fetched
        // before this.
        insert->reset();
    }
    return copies;
}

} // namespace Employments

namespace Workload {

// Positions are compared exactly after trimming, case included. An empty or unlisted position gets
// the general hoursPerRate.
double hoursPerRate(const LoadNorms &norms, const QString &position)
{
    const QString post = position.trimmed();
    if (post == u"Ассистент")
        return norms.hoursPerRateAssistant;
    if (post == u"Преподаватель")
        return norms.hoursPerRateLecturer;
    if (post == u"Ст. преподаватель" || post == u"Старший преподаватель")
        return norms.hoursPerRateSeniorLecturer;
    if (post == u"Доцент")
        return norms.hoursPerRateDocent;
    if (post == u"Профессор")
        return norms.hoursPerRateProfessor;
    return norms.hoursPerRate;
}

// Hourly employments plan their own hours; the others plan rate times the norm of the position. A
// rate of 0,5 under a norm of 900 plans 450 hours, and an unusable rate plans 0.
double plannedHours(const Employment &employment, const LoadNorms &norms, const QString &position)
{
    if (employment.kind == EmploymentKind::Hourly)
        return employment.hours;
    const std::optional<double> rate = Employments::rateOf(employment);
    return rate ? *rate * hoursPerRate(norms, position) : 0.0;
}

LoadBalance balance(double total, double planned, const LoadNorms &norms)
{
    LoadBalance b;
    b.difference = total - planned;
    // Without planned hours a percentage has no base, so the limits are skipped; the difference is
    // already set and then holds the hours beyond the plan.
    if (planned <= 0) {
        b.status = LoadStatus::NoPlan;
        return b;
    }
    // Both sides are scaled by 100 instead of dividing. The limits themselves count as Within:
    // with 800 planned and both percentages at 10, a total of 720 to 880 passes, since 88000 is
    // not greater than 800 * 110.
    const double load = total * 100;
    if (load > planned * (100 + norms.overloadPercent))
        b.status = LoadStatus::Over;
    else if (load < planned * (100 - norms.underloadPercent))
        b.status = LoadStatus::Under;
    else
        b.status = LoadStatus::Within;
    return b;
}

// A row that names no employment, or one not in the list, falls to the first entry, so the order
// of the list matters. Returns null only for an empty list. The pointer leads into the caller's
// list and holds only while that list lives unchanged.
const Employment *employmentOf(const QVariant &employmentId, const QList<Employment> &employments)
{
    if (employments.isEmpty())
        return nullptr;
    if (!employmentId.isNull() && employmentId.isValid()) {
        const qint64 id = employmentId.toLongLong();
        for (const Employment &e : employments)
            if (e.id == id)
                return &e;
    }
    return &employments.first();
}

namespace {

// The norms of the year, as the curriculum takes them (an unreadable one is its default).
LoadNorms normsOf(Database &db, qint64 year)
{
    return Norms::fromTexts(Norms::textsOf(db, year));
}

// Takes the norms as an argument so that teacherLoads applies one and the same set to the rows and
// to the planned hours.
QList<LoadShare> sharesUnder(Database &db, qint64 year, const LoadNorms &norms)
{
    struct Stream
    {
        int groups = 0;
        qint64 students = 0;
    };
    QHash<qint64, Stream> streams;
    {
        // Only curriculum rows linked to more than one group are gathered; a row with a single
        // link takes its students from its own ID_grupi. A linked group without a student count,
        // or missing from Grups, still counts as a group, with 0 students.
        const std::unique_ptr<Query> query = db.prepare(QStringLiteral(
                "SELECT l.ID_plan, g.Kolvo_studs FROM Uch_plan_grups l"
                " LEFT JOIN Grups g ON g.ID_grupi = l.ID_grupi"
                " WHERE l.ID_plan IN (SELECT ID_plan FROM Uch_plan_grups GROUP BY ID_plan"
                " HAVING COUNT(*) > 1)"
                " AND l.ID_plan IN (SELECT ID FROM Uch_plan WHERE ID_year = :year)"));
        query->bind(QStringLiteral("year"), year);
        while (query->step()) {
            Stream &stream = streams[query->int64(0)];
            ++stream.groups;
            stream.students += query->isNull(1) ? 0 : query->int64(1);
        }
    }

    // The lambdas and the loop below read these columns by number, so a new one belongs at the
    // end. Rows without a teacher are left out, while rows without a group stay, with 0 students.
    const std::unique_ptr<Query> query = db.prepare(QStringLiteral(
            "SELECT u.ID, u.ID_prepoda, u.ID_stavki, u.Semestr, u.Forma_obuch, u.Forma_kontr,"
            " CASE WHEN u.Kurs_rab THEN 1 ELSE 0 END, u.Lekcii, u.Praktika, u.Lab_rab,"
            " u.Samost_rab, g.Kolvo_studs,"
            " CASE WHEN u.Kurs_proekt THEN 1 ELSE 0 END, CASE WHEN u.Kontr_rab THEN 1 ELSE 0 END,"
            " CASE WHEN u.RGR THEN 1 ELSE 0 END, u.VKR_studs, u.GEK_studs, u.Aspiranty,"
            " u.Magistranty, u.Uch_praktika, u.Proizv_praktika, u.Konsult_hand, u.Ekzamen_hand,"
            " u.Zachet_hand"
            " FROM Uch_plan u LEFT JOIN Grups g ON g.ID_grupi = u.ID_grupi"
            " WHERE u.ID_year = :year AND u.ID_prepoda IS NOT NULL ORDER BY u.ID"));
    query->bind(QStringLiteral("year"), year);
    const auto integer = [&query](int column) {
        return query->isNull(column) ? 0 : int(query->int64(column));
    };
    // Hours the curriculum refuses (below 0, above 10,000) count as none, as there.
    const auto hours = [&integer](int column) {
        const int value = integer(column);
        return value < 0 || value > 10000 ? 0 : value;
    };
    // A blank field gives nullopt rather than 0, which keeps "nothing entered" apart from a number
    // typed in by hand.
    const auto byHand = [&query](int column) -> std::optional<double> {
        const QString text = query->isNull(column) ? QString() : query->text(column);
        return text.trimmed().isEmpty() ? std::nullopt : Norms::parseHours(text);
    };
    QList<LoadShare> all;
    while (query->step()) {
        const QString studyForm = query->isNull(4) ? QString() : query->text(4);
        const QString assessment = query->isNull(5) ? QString() : query->text(5);
        TeachingLoadInput in;
        in.studyForm = studyForm;
        in.assessmentForm = assessment;
        in.hasCoursework = integer(6) ? u"Да" : u"Нет";
        in.lectures = hours(7);
        in.practicals = hours(8);
        in.labs = hours(9);
        in.independentWork = hours(10);
        in.studentCount = integer(11);
        const qint64 id = query->int64(0);
        // For a joint row the sums replace the size of the row's own group: linked groups of 25
        // and 20 students give 2 groups and 45 students.
        if (const auto stream = streams.constFind(id); stream != streams.cend()) {
            in.groupCount = stream->groups;
            in.studentCount = int(stream->students);
        }
        in.courseProject = integer(12) != 0;
        in.controlWork = integer(13) != 0;
        in.calculationWork = integer(14) != 0;
        in.thesisStudents = integer(15);
        in.examBoardStudents = integer(16);
        in.postgraduates = integer(17);
        in.masters = integer(18);
        in.teachingPractice = integer(19);
        in.workPractice = integer(20);
        in.consultationsByHand = byHand(21);
        in.examinationByHand = byHand(22);
        in.creditByHand = byHand(23);

        LoadShare share;
        share.rowId = id;
        share.teacherId = query->int64(1);
        // A missing employment stays a null QVariant instead of 0, which employmentOf takes as
        // "not named".
        share.employmentId = query->isNull(2) ? QVariant() : QVariant(query->int64(2));
        share.semester = integer(3);
        share.hours = computeTeachingLoad(in, norms).total;
        all.append(share);
    }
    return all;
}

} // namespace

QList<LoadShare> shares(Database &db, qint64 year)
{
    return sharesUnder(db, year, normsOf(db, year));
}

// The lists may hold other teachers too, as they are filtered by key here, and they may come in
// any order.
TeacherLoad teacherLoad(qint64 teacher, const QString &position,
                        const QList<Employment> &employments, const QList<LoadShare> &shares,
                        const LoadNorms &norms)
{
    TeacherLoad load;
    load.teacherId = teacher;
    load.position = position;
    QList<Employment> own;
    for (const Employment &e : employments)
        if (e.teacherId == teacher)
            own.append(e);
    // Ordering by key makes the fallback of employmentOf the employment with the lowest key,
    // whatever order the caller passed.
    std::sort(own.begin(), own.end(),
              [](const Employment &a, const Employment &b) { return a.id < b.id; });
    // load.employments is filled in step with own, one part per employment. The index taken
    // further down relies on this, so neither list may be reordered or filtered afterwards.
    for (const Employment &e : std::as_const(own)) {
        EmploymentLoad part;
        part.employment = e;
        part.planned = plannedHours(e, norms, position);
        load.planned += part.planned;
        load.employments.append(part);
    }
    QList<const LoadShare *> rows;
    for (const LoadShare &share : shares)
        if (share.teacherId == teacher)
            rows.append(&share);
    // Adding in row order keeps the floating-point sums the same for the same rows, however the
    // caller ordered them.
    std::sort(rows.begin(), rows.end(),
              [](const LoadShare *a, const LoadShare *b) { return a->rowId < b->rowId; });
    for (const LoadShare *share : std::as_const(rows)) {
        load.bySemester[share->semester] += share->hours;
        load.total += share->hours;
        const Employment *e = employmentOf(share->employmentId, own);
        // Happens only when the teacher has no employment at all. The hours are already in the
        // teacher's total and semesters, and are also kept apart here.
        if (!e) {
            load.withoutEmployment += share->hours;
            continue;
        }
        // The distance of the pointer from the start of own is the employment's index, and its
        // part stands at the same index.
        EmploymentLoad &part = load.employments[e - own.constData()];
        part.bySemester[share->semester] += share->hours;
        part.total += share->hours;
    }
    // Judged on the teacher's sums, so an overload on one employment can be evened out by free
    // hours on another.
    load.balance = balance(load.total, load.planned, norms);
    return load;
}

// Covers teachers who have an employment, curriculum rows, or both in the year, so someone with
// rows but no employment still appears, with the status NoPlan.
QMap<qint64, TeacherLoad> teacherLoads(Database &db, qint64 year)
{
    const LoadNorms norms = normsOf(db, year);
    const QList<Employment> employments = Employments::read(db, year);
    const QList<LoadShare> rows = sharesUnder(db, year, norms);
    QMap<qint64, QString> teachers; // those of the year, with their positions
    for (const Employment &e : employments)
        teachers.insert(e.teacherId, QString());
    for (const LoadShare &share : rows)
        teachers.insert(share.teacherId, QString());
    const std::unique_ptr<Query> positions
            = db.prepare(QStringLiteral("SELECT ID_prepoda, Doljnost FROM Prepods"));
    while (positions->step()) {
        // Only teachers already collected get a position. One with a NULL position or no row in
        // Prepods keeps the empty text and so falls under the general norm.
        const auto found = teachers.find(positions->int64(0));
        if (found != teachers.end() && !positions->isNull(1))
            found.value() = positions->text(1);
    }
    // Grouped once up front, so that each teacherLoad call looks through one teacher's entries and
    // not the whole year's.
    QHash<qint64, QList<Employment>> byTeacher;
    for (const Employment &e : employments)
        byTeacher[e.teacherId].append(e);
    QHash<qint64, QList<LoadShare>> sharesByTeacher;
    for (const LoadShare &share : rows)
        sharesByTeacher[share.teacherId].append(share);
    QMap<qint64, TeacherLoad> all;
    for (auto it = teachers.cbegin(); it != teachers.cend(); ++it)
        all.insert(it.key(),
                   teacherLoad(it.key(), it.value(), byTeacher.value(it.key()),
                               sharesByTeacher.value(it.key()), norms));
    return all;
}

// Rounds to two decimals and writes a decimal comma without trailing zeros: 12.5 becomes "12,5"
// and 100 becomes "100".
QString hoursText(double hours)
{
    QString text = QString::number(hours, 'f', 2);
    // The loop stops once the point is gone, so "100.00" loses its decimals but keeps the zeros of
    // the whole number.
    while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
        text.chop(1);
    // A tiny negative such as -0.001 rounds to "-0.00" and is trimmed to "-0", so the sign is
    // dropped here.
    if (text == u"-0")
        text = QStringLiteral("0");
    return text.replace(u'.', u',');
}

QString describe(const LoadBalance &balance)
{
    const auto hours = [](double value) { return hoursText(value); };
    switch (balance.status) {
    case LoadStatus::NoPlan:
        return QStringLiteral("ставка не задана");
    case LoadStatus::Under:
        // The difference is negative for an underload, so it is negated to show a plain amount:
        // 700 hours against 900 planned reads as 200.
        return QStringLiteral("недогрузка %1 ч").arg(hours(-balance.difference));
    case LoadStatus::Within:
        return QStringLiteral("в пределах нормы");
    case LoadStatus::Over:
        return QStringLiteral("перегрузка %1 ч").arg(hours(balance.difference));
    }
    return {};
}

} // namespace Workload
