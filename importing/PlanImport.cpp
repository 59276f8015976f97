/*
 * Turns the lines of a parsed plan into curriculum rows for the chosen groups and academic year.
 * makePreview does the deciding: it checks the request, picks lines and semesters, maps them onto
 * the columns and splits the rows into new ones and ones the year already has, without writing
 * anything. preview returns that result as it is, while run computes it again inside a write
 * transaction and then inserts the year, the disciplines and the rows, in that order because the
 * later inserts need the earlier keys. Chosen lines are passed around as pointers into plan.lines,
 * so the plan has to stay alive and unchanged meanwhile. describe and describeMade turn a result
 * into text for the user.
 */
#include "importing/PlanImport.h"

#include "data/schema/Schema.h"
#include "data/sql/DataError.h"
#include "data/sql/Database.h"
#include "department/AcademicYears.h"
#include "department/TeachingLoad.h"

#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace PlanImport {

namespace {

// The characters a text column (Disciplins.Name_discip, Uch_plan.Forma_obuch) holds.
constexpr qsizetype NameLength = Schema::TextSize;

// The key under which discipline and department names are compared: outer spaces go, inner runs of
// whitespace become one space, and case is folded, so "Основы  Философии " and "основы философии"
// meet. It is for comparing; the text that is stored or shown keeps its own case.
QString folded(const QString &name)
{
    return name.simplified().toCaseFolded();
}

// Shortens a name to at most NameLength characters. One place is reserved for the ellipsis, so the
// cut text plus "…" cannot exceed the column.
QString fitted(const QString &name)
{
    if (name.size() <= NameLength)
        return name;
    QString cut = name.left(NameLength - 1);
    // Prefers to end at a whole word, but only if that keeps more than half of the column. With an
    // earlier last space, one long word would cost too much of the name, so it is cut in the
    // middle instead.
    const qsizetype space = cut.lastIndexOf(u' ');
    if (space > NameLength / 2)
        cut.truncate(space);
    // Keeps the ellipsis from following a dangling space, comma or hyphen.
    while (cut.endsWith(u' ') || cut.endsWith(u',') || cut.endsWith(u'-'))
        cut.chop(1);
    return cut + u'…';
}

// The 'g' format drops trailing zeros and the locale gives a decimal comma: 36.0 becomes "36" and
// 17.5 becomes "17,5".
QString hoursText(double hours)
{
    return QLocale(QLocale::Russian).toString(hours, 'g', 12);
}

// A chosen group as read from Grups. The specialty stays a QVariant so that the value read, NULL
// included, can be bound to the insert without a conversion.
struct Group
{
    qint64 key = 0;
    QString name;
    QVariant specialty;
};

// One chosen line in one chosen semester, as today's columns hold it.
struct Entry
{
    // Points into plan.lines and is not owned; an Entry must not outlive the plan it was made
    // from.
    const PlanFile::Line *line = nullptr;
    int semester = 0;
    QString discipline;
    int lectures = 0;
    int practicals = 0;
    int labs = 0;
    int independentWork = 0;
    QString assessment; // never empty: "—" without one
    bool coursework = false;
    bool courseProject = false;
    bool controlWork = false;
    bool calculationWork = false;

    // Decides whether the semester deserves a row. One that has, say, only credit units or
    // consultations fills no column and gives false, although entryOf has already noted those
    // values.
    bool carriesAnything() const
    {
        return lectures > 0 || practicals > 0 || labs > 0 || independentWork > 0
                || assessment != AssessmentForms::None || coursework || courseProject || controlWork
                || calculationWork;
    }
};

// The kinds of hours that have a column; everything else of a semester is a note.
constexpr int CarriedHours[] = {PlanFile::Kind::Lectures, PlanFile::Kind::Practicals,
                                PlanFile::Kind::Labs, PlanFile::Kind::IndependentWork};

// The one row of an entry: the chosen groups are its stream, the first of them its own group
// (ID_grupi) and specialty.
Row rowOfStream(const Entry &entry, const QList<Group> &groups, const QString &studyForm)
{
    // Needs at least one group because of groups.first(); groupsOf guarantees that by refusing an
    // empty selection. The order of the request matters here: with groups 7 and 5, group 7
    // supplies the row's own group and specialty, and the stream is 7, 5.
    Row row;
    row.semester = entry.semester;
    row.code = entry.line->code;
    row.discipline = entry.discipline;
    row.group = groups.first().key;
    row.specialty = groups.first().specialty;
    QStringList names;
    for (const Group &group : groups) {
        row.stream.append(group.key);
        names.append(group.name);
    }
    row.groupName = names.join(u", "_s);
    row.lectures = entry.lectures;
    row.practicals = entry.practicals;
    row.labs = entry.labs;
    row.independentWork = entry.independentWork;
    row.assessment = entry.assessment;
    row.coursework = entry.coursework;
    row.courseProject = entry.courseProject;
    row.controlWork = entry.controlWork;
    row.calculationWork = entry.calculationWork;
    row.studyForm = studyForm;
    return row;
}

// Maps one semester of a line onto the columns, noting what does not fit.
Entry entryOf(const PlanFile::Plan &plan, const PlanFile::Line &line,
              const PlanFile::Semester &semester, const QString &discipline, QList<Note> &notes)
{
    using namespace PlanFile;
    // The notes list is shared by the whole preview; this call adds at most one note to it,
    // however many things of the semester do not fit.
    Entry entry;
    entry.line = &line;
    entry.semester = semester.number;
    entry.discipline = discipline;
    QStringList said; // one note of the semester, its parts joined
    const auto note = [&said](const QString &text) { said.append(text); };

    // Rounds to the nearest whole hour, halves away from zero, and records the loss: 17.5 is
    // stored as 18 with a note, 0.4 as 0 with a note, and 18.0 passes silently. Whole numbers of
    // this size are exact in a double, so the comparison needs no tolerance.
    const auto whole = [&](int kind, const QString &title) {
        const double hours = semester.hoursOf(kind);
        const int rounded = int(std::lround(hours));
        if (double(rounded) != hours)
            note(u"%1: %2 ч округлены до %3"_s.arg(title, hoursText(hours)).arg(rounded));
        return rounded;
    };
    entry.lectures = whole(Kind::Lectures, u"лекции"_s);
    entry.practicals = whole(Kind::Practicals, u"практические занятия"_s);
    entry.labs = whole(Kind::Labs, u"лабораторные занятия"_s);
    entry.independentWork = whole(Kind::IndependentWork, u"самостоятельная работа"_s);

    // The row has one assessment column, so the forms are ranked: exam, then graded credit, then
    // credit. A semester with both an exam and a credit is stored as an exam, and the credit that
    // loses goes into the note.
    const bool credit = semester.has(Kind::Credit);
    const bool gradedCredit = semester.has(Kind::GradedCredit);
    if (semester.has(Kind::Exam)) {
        entry.assessment = QString::fromUtf16(AssessmentForms::Exam);
        if (credit || gradedCredit)
            note(u"зачёт в том же семестре, что и экзамен, не перенесён: форма контроля — "
                 u"«Экзамен»"_s);
    } else if (gradedCredit) {
        entry.assessment = QString::fromUtf16(AssessmentForms::GradedTest);
        if (credit)
            note(u"зачёт в том же семестре, что и зачёт с оценкой, не перенесён: форма "
                 u"контроля — «Зачет с оценкой»"_s);
    } else if (credit) {
        entry.assessment = QString::fromUtf16(AssessmentForms::Test);
    } else {
        // Neither: no exam is derived for the row.
        entry.assessment = QString::fromUtf16(AssessmentForms::None);
    }
    // These four have flags of their own and can stand beside any assessment, so they take no part
    // in the ranking above.
    entry.coursework = semester.has(Kind::CourseWork);
    entry.courseProject = semester.has(Kind::CourseProject);
    entry.controlWork = semester.has(Kind::ControlWork);
    entry.calculationWork = semester.has(Kind::CalculationWork);

    // Gathers what found no column, in three passes over forms, hours and other values. A form or
    // kind of hours that is given a column later has to be excluded here too, or it would be both
    // stored and reported as not carried over.
    QStringList left;
    for (auto it = semester.forms.constBegin(); it != semester.forms.constEnd(); ++it) {
        const int form = it.key();
        if (it.value() > 0 && form != Kind::Exam && form != Kind::Credit
            && form != Kind::GradedCredit && form != Kind::CourseWork && form != Kind::CourseProject
            && form != Kind::ControlWork && form != Kind::CalculationWork)
            left.append(plan.workKindName(form));
    }
    // Zero amounts are passed over, as are the kinds in CarriedHours, which were taken above.
    // Fractions of those kinds are already covered by the rounding notes.
    for (auto it = semester.hours.constBegin(); it != semester.hours.constEnd(); ++it) {
        if (it.value() <= 0
            || std::find(std::begin(CarriedHours), std::end(CarriedHours), it.key())
                    != std::end(CarriedHours))
            continue;
        left.append(u"%1 %2 ч"_s.arg(plan.workKindName(it.key()), hoursText(it.value())));
    }
    // These values are credit units, weeks and the like, so they are written without the "ч" that
    // marks hours.
    for (auto it = semester.other.constBegin(); it != semester.other.constEnd(); ++it)
        if (it.value() > 0)
            left.append(u"%1: %2"_s.arg(plan.workKindName(it.key()), hoursText(it.value())));
    if (!left.isEmpty())
        note(u"не перенесено: "_s + left.join(u", "_s));
    // The parts are joined with semicolons, for example a rounding remark, then "не перенесено: …"
    // last. A semester that fits completely leaves no note.
    if (!said.isEmpty())
        notes.append({semester.number, line.code, said.join(u"; "_s)});
    return entry;
}

// The name each taught line is stored under: its own, or with its code when other taught lines
// of the plan share it; then fitted to the column.
QHash<qint64, QString> disciplineNames(const PlanFile::Plan &plan)
{
    // Counts uses over all taught lines of the plan, not just the chosen ones, so the name a line
    // gets does not depend on what else was selected in the request.
    QHash<QString, int> uses;
    for (const PlanFile::Line &line : plan.lines)
        if (line.isTaught())
            ++uses[folded(line.name)];
    QHash<qint64, QString> names;
    for (const PlanFile::Line &line : plan.lines) {
        if (!line.isTaught())
            continue;
        // A line without a code keeps its bare name even when others share it, because there is
        // nothing to tell it apart by.
        if (uses.value(folded(line.name)) == 1 || line.code.isEmpty()) {
            names.insert(line.key, fitted(line.name));
        } else {
            // The code must stay whole: the name gives way.
            const QString suffix = u" ("_s + line.code + u')';
            // For the code "ОГСЭ.01" the suffix is 10 characters: a space, two brackets and the 7
            // of the code. If the whole is too long, at most NameLength - 11 characters of the
            // name remain, and with the ellipsis and the suffix the result is at most NameLength.
            QString name = line.name + suffix;
            if (name.size() > NameLength)
                name = fitted(line.name).left(NameLength - suffix.size() - 1) + u'…' + suffix;
            names.insert(line.key, name);
        }
    }
    return names;
}

// Reads the chosen groups in the order of the request, which later decides whose group and
// specialty a row gets. An empty choice or an unknown key throws; a repeated key counts once.
QList<Group> groupsOf(Database &db, const QList<qint64> &keys)
{
    if (keys.isEmpty())
        throw DataError(u"Не выбрано ни одной группы: строки учебного плана делаются для "
                        u"групп."_s);
    const std::unique_ptr<Query> query = db.prepare(
            u"SELECT ID_grupi, Name_grupi, ID_spec FROM Grups WHERE ID_grupi = :key"_s);
    QList<Group> groups;
    QSet<qint64> seen;
    for (const qint64 key : keys) {
        // Without this, a group given twice would appear twice in the stream and be linked twice
        // to the same row.
        if (seen.contains(key))
            continue;
        seen.insert(key);
        query->bind(u"key"_s, key);
        if (!query->step())
            throw DataError(u"Группы с кодом %1 нет в базе."_s.arg(key));
        groups.append({key, query->text(1), query->value(2)});
        // The prepared query is used again for the next key, so it is reset once its columns have
        // been copied out.
        query->reset();
    }
    return groups;
}

// The department's own taught lines, else all of them, and how they were chosen.
QList<const PlanFile::Line *> ownLines(Database &db, const PlanFile::Plan &plan, QString &choice);

// The lines to import and how they were chosen.
QList<const PlanFile::Line *> chosenLines(Database &db, const PlanFile::Plan &plan,
                                          const Request &request, QString &choice)
{
    // Three ways to choose, the first that applies winning: line keys, then discipline codes, then
    // the department's own lines. They are not combined, so codes are ignored when keys are given.
    QList<const PlanFile::Line *> chosen;
    // Compares addresses, which identify lines since they all point into plan.lines. It keeps a
    // discipline from being imported twice when it is named both by its own code and through its
    // module.
    const auto add = [&chosen](const PlanFile::Line *line) {
        if (!chosen.contains(line))
            chosen.append(line);
    };
    if (!request.lineKeys.isEmpty()) {
        for (const qint64 key : request.lineKeys) {
            const auto found
                    = std::find_if(plan.lines.cbegin(), plan.lines.cend(),
                                   [key](const PlanFile::Line &l) { return l.key == key; });
            // A key has to name a taught line itself. A module's key is refused here, while a
            // module's code is expanded further down.
            if (found == plan.lines.cend() || !found->isTaught())
                throw DataError(u"В плане нет дисциплины с ключом %1."_s.arg(key));
            add(&*found);
        }
        choice = u"выбранные (%1)"_s.arg(chosen.size());
        return chosen;
    }
    const QStringList &codes = request.disciplineCodes;
    if (!codes.isEmpty()) {
        for (const QString &code : codes) {
            // Both sides go through codeKey, so a code typed with Latin look-alike letters still
            // finds its line.
            const QString key = codeKey(code);
            const PlanFile::Line *found = nullptr;
            for (const PlanFile::Line &line : plan.lines)
                if (codeKey(line.code) == key)
                    found = &line;
            // The test for an empty key is needed because a blank request would otherwise match a
            // line of the plan that has no code.
            if (!found || key.isEmpty())
                throw DataError(u"В плане нет дисциплины с кодом «%1»."_s.arg(code.trimmed()));
            if (found->isTaught()) {
                add(found);
                continue;
            }
            // Not taught itself, so the line stands for its taught children. Only direct children
            // are looked at: a module nested inside it is not opened.
            bool any = false;
            for (const PlanFile::Line &line : plan.lines)
                if (line.parentKey == found->key && line.isTaught()) {
                    add(&line);
                    any = true;
                }
            if (!any)
                throw DataError(u"«%1» в плане — не дисциплина и не модуль с дисциплинами."_s.arg(
                        code.trimmed()));
        }
        choice = u"по кодам: "_s + codes.join(u", "_s);
        return chosen;
    }
    return ownLines(db, plan, choice);
}

// Picks the taught lines whose department in the plan bears the name of a department in the
// database. Without any match it falls back to all taught lines, and choice tells the user which
// of these cases happened.
QList<const PlanFile::Line *> ownLines(Database &db, const PlanFile::Plan &plan, QString &choice)
{
    QList<const PlanFile::Line *> chosen;
    QSet<QString> fileDepartments;
    for (const PlanFile::Line &line : plan.lines)
        if (line.isTaught() && !line.department.isEmpty())
            fileDepartments.insert(folded(line.department));
    QSet<QString> ours;
    QStringList oursNamed;
    // With no departments in the file nothing could match, so the database is not asked.
    if (!fileDepartments.isEmpty()) {
        const std::unique_ptr<Query> query
                = db.prepare(u"SELECT Name_kafedri FROM Kafedri ORDER BY ID_kafedri"_s);
        while (query->step()) {
            const QString name = query->text(0);
            // Two stored departments whose names fold alike count as one, so the name is not
            // listed twice in the explanation.
            if (fileDepartments.contains(folded(name)) && !ours.contains(folded(name))) {
                ours.insert(folded(name));
                oursNamed.append(u"«"_s + name.simplified() + u"»"_s);
            }
        }
    }
    // An empty set means no filter. Once there is a match, taught lines linked to other
    // departments or to none are left out.
    for (const PlanFile::Line &line : plan.lines)
        if (line.isTaught() && (ours.isEmpty() || ours.contains(folded(line.department))))
            chosen.append(&line);
    // The two fallbacks select the same lines but for different reasons: departments are named but
    // unknown to the database, or the file names none at all.
    if (!ours.isEmpty())
        choice = u"закреплённые в плане за кафедрой базы %1"_s.arg(oursNamed.join(u", "_s));
    else if (!fileDepartments.isEmpty())
        choice = u"все дисциплины плана: ни одна из кафедр, за которыми план их закрепляет, не "
                 u"совпадает по названию с кафедрами базы"_s;
    else
        choice = u"все дисциплины плана (в файле они не закреплены за кафедрами)"_s;
    return chosen;
}

// The distinct semester numbers of the taught lines, ascending. They run through all courses, so
// with two semesters per course the first semester of course 3 is 5.
QList<int> planSemesters(const PlanFile::Plan &plan)
{
    QList<int> all;
    for (const PlanFile::Line &line : plan.lines)
        if (line.isTaught())
            for (const PlanFile::Semester &s : line.semesters)
                if (!all.contains(s.number))
                    all.append(s.number);
    std::sort(all.begin(), all.end());
    return all;
}

QString listed(const QList<int> &numbers)
{
    QStringList texts;
    for (const int n : numbers)
        texts.append(QString::number(n));
    return texts.join(u", "_s);
}

// Works out everything an import would do and only reads the database. Wrong input ends in
// DataError before any row is built; run relies on the result being complete enough to insert
// from.
Preview makePreview(Database &db, const PlanFile::Plan &plan, const Request &request)
{
    Preview preview;
    if (const QString error = AcademicYears::nameError(request.year); !error.isEmpty())
        throw DataError(error + u'.');
    const QList<Group> groups = groupsOf(db, request.groups);
    const QList<int> inPlan = planSemesters(plan);
    // Checked against the whole plan, not the chosen lines. A semester the plan has but a chosen
    // discipline lacks is no error; that pair is skipped below.
    for (const int s : request.semesters)
        if (!inPlan.contains(s))
            throw DataError(u"В плане нет занятий в семестре %1; семестры плана: %2."_s.arg(s).arg(
                    listed(inPlan)));
    const QList<int> semesters = request.semesters.isEmpty() ? inPlan : request.semesters;
    const QList<const PlanFile::Line *> lines = chosenLines(db, plan, request, preview.choice);

    preview.planTitle = plan.programmeCode.isEmpty()
            ? u"учебный план"_s
            : u"%1 «%2»"_s.arg(plan.programmeCode, plan.programmeName);
    if (!plan.academicYear.isEmpty())
        preview.planTitle += u", "_s + plan.academicYear;
    if (!plan.studyForm.isEmpty())
        preview.planTitle += u", форма обучения: "_s + plan.studyForm;
    preview.year = request.year;
    // A missing year is not an error: it is marked here, and run creates it.
    const std::optional<AcademicYear> year = AcademicYears::find(db, request.year);
    preview.createsYear = !year.has_value();
    for (const Group &g : groups)
        preview.groupNames.append(g.name);
    // The study form is refused when too long, whereas discipline names are shortened.
    if (plan.studyForm.size() > NameLength)
        throw DataError(u"Форма обучения плана «%1» длиннее %2 знаков."_s.arg(plan.studyForm)
                                .arg(NameLength));

    // Disciplines by their folded names, the earliest stored first.
    QHash<QString, qint64> stored;
    {
        // Where several stored disciplines fold to the same name, the one with the lowest ID is
        // used, because later ones do not replace an entry.
        const std::unique_ptr<Query> query
                = db.prepare(u"SELECT ID_discip, Name_discip FROM Disciplins ORDER BY ID_discip"_s);
        while (query->step())
            if (!query->isNull(1) && !stored.contains(folded(query->text(1))))
                stored.insert(folded(query->text(1)), query->int64(0));
    }
    // What the year has already: group, discipline, semester, for every group of a row's stream.
    QSet<QString> present;
    // Covers both a row's own group and the groups linked to it as a stream. The own group may
    // come back from both halves of the query, which the set absorbs. A year still to be created
    // has no rows, so the set stays empty.
    if (year) {
        const std::unique_ptr<Query> query = db.prepare(
                u"SELECT ID_grupi, ID_discip, Semestr FROM Uch_plan WHERE ID_year = :year"
                u" UNION ALL SELECT l.ID_grupi, u.ID_discip, u.Semestr FROM Uch_plan_grups l"
                u" JOIN Uch_plan u ON u.ID = l.ID_plan WHERE u.ID_year = :linkYear"_s);
        query->bind(u"year"_s, year->id);
        query->bind(u"linkYear"_s, year->id);
        while (query->step())
            if (!query->isNull(0) && !query->isNull(1) && !query->isNull(2))
                present.insert(u"%1/%2/%3"_s.arg(query->int64(0))
                                       .arg(query->int64(1))
                                       .arg(query->int64(2)));
    }

    const QHash<qint64, QString> names = disciplineNames(plan);
    // New names already listed, so a discipline running through three semesters is added to the
    // directory once, not three times.
    QSet<QString> adding;
    for (const PlanFile::Line *line : lines) {
        for (const int s : semesters) {
            const PlanFile::Semester *semester = line->semester(s);
            if (!semester)
                continue;
            // Notes are collected before the test for an empty entry, so a semester that gives no
            // row can still report what was left behind.
            const Entry entry
                    = entryOf(plan, *line, *semester, names.value(line->key), preview.notes);
            if (!entry.carriesAnything())
                continue;
            const auto storedKey = stored.constFind(folded(entry.discipline));
            // Zero means not stored yet; run replaces it with the new key after inserting the
            // discipline.
            const qint64 disciplineKey = storedKey == stored.constEnd() ? 0 : *storedKey;
            if (!disciplineKey && !adding.contains(folded(entry.discipline))) {
                adding.insert(folded(entry.discipline));
                preview.addedDisciplines.append(entry.discipline);
            }
            Row row = rowOfStream(entry, groups, plan.studyForm);
            row.disciplineKey = disciplineKey;
            // One group of the stream is enough to hold back the whole row. For groups 5 and 6 and
            // discipline 40 in semester 3, finding "5/40/3" puts the row among those present, and
            // nothing is added for group 6 either. A discipline not yet stored cannot have rows,
            // so it skips the lookup.
            const bool there
                    = disciplineKey
                    && std::any_of(row.stream.cbegin(), row.stream.cend(), [&](qint64 group) {
                           return present.contains(
                                   u"%1/%2/%3"_s.arg(group).arg(disciplineKey).arg(row.semester));
                       });
            (there ? preview.present : preview.rows).append(row);
        }
    }
    // Rows that are all present already are a valid result with nothing to add; the error is for a
    // choice that yields no row of either sort.
    if (preview.rows.isEmpty() && preview.present.isEmpty())
        throw DataError(u"У выбранных дисциплин в выбранных семестрах нет ни часов, ни форм "
                        u"контроля: делать нечего."_s);
    return preview;
}

} // namespace

// Makes codes comparable whichever keyboard layout they were typed in: Latin "eh.01" is raised to
// "EH.01" and then becomes Cyrillic "ЕН.01". Upper case has to come first because the table holds
// capitals only. Characters outside the table stay as they are.
QString codeKey(const QString &code)
{
    static const QHash<QChar, QChar> lookAlikes{
            {u'A', u'А'}, {u'B', u'В'}, {u'C', u'С'}, {u'E', u'Е'}, {u'H', u'Н'}, {u'K', u'К'},
            {u'M', u'М'}, {u'O', u'О'}, {u'P', u'Р'}, {u'T', u'Т'}, {u'X', u'Х'}, {u'Y', u'У'}};
    QString key = code.trimmed().toUpper();
    for (QChar &c : key)
        c = lookAlikes.value(c, c);
    return key;
}

// Gives the lines an import takes when the request names neither keys nor codes. The pointers lead
// into plan; choice may be null if the explanation is not wanted.
QList<const PlanFile::Line *> defaultLines(Database &db, const PlanFile::Plan &plan,
                                           QString *choice)
{
    QString text;
    QList<const PlanFile::Line *> lines = ownLines(db, plan, text);
    if (choice)
        *choice = text;
    return lines;
}

// The result describes the database at this moment. run does not take it as input but works it out
// afresh.
Preview preview(Database &db, const PlanFile::Plan &plan, const Request &request)
{
    return makePreview(db, plan, request);
}

// Returns the preview as carried out, its new rows now holding their keys. Any exception,
// including a DataError from the checks, undoes the whole import.
Preview run(Database &db, const PlanFile::Plan &plan, const Request &request)
{
    // Opened before makePreview so that the check for existing rows and the inserts belong to one
    // transaction.
    db.beginWrite();
    try {
        Preview made = makePreview(db, plan, request);
        // Dereferencing the result of find relies on createsYear being false only when the same
        // lookup has just found the year.
        const qint64 year = made.createsYear ? AcademicYears::add(db, made.year)
                                             : AcademicYears::find(db, made.year)->id;
        QHash<QString, qint64> added;
        {
            const std::unique_ptr<Query> insert
                    = db.prepare(u"INSERT INTO Disciplins (Name_discip) VALUES (:name)"_s
                                 + db.returningKey(u"ID_discip"_s));
            // Keyed by folded name, as in makePreview, so that rows whose names differ only in
            // case or spacing get the same new discipline. The key is read before the statement is
            // reset.
            for (const QString &name : std::as_const(made.addedDisciplines)) {
                insert->bind(u"name"_s, name);
                insert->step();
                added.insert(folded(name), insert->insertedKey());
                insert->reset();
            }
        }
        // The teacher is NULL and Needs_review is 0 in the statement itself, so they take no
        // parameter. The 15 question marks are therefore numbered differently from the 17 columns:
        // ID_year is column 13 but parameter 12. A column added in the middle shifts the binds
        // after it.
        const std::unique_ptr<Query> insert = db.prepare(
                u"INSERT INTO Uch_plan (Semestr, ID_spec, ID_grupi, ID_discip, ID_prepoda,"
                u" Lekcii, Praktika, Lab_rab, Samost_rab, Forma_kontr, Kurs_rab, Forma_obuch,"
                u" ID_year, Needs_review, Kurs_proekt, Kontr_rab, RGR)"
                u" VALUES (?, ?, ?, ?, NULL, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?)"_s
                + db.returningKey(u"ID"_s));
        const std::unique_ptr<Query> link = db.prepare(
                u"INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) VALUES (:plan, :grp)"_s);
        for (Row &row : made.rows) {
            // Rows of stored disciplines already have their key; the rest find theirs among the
            // disciplines inserted above.
            if (!row.disciplineKey)
                row.disciplineKey = added.value(folded(row.discipline));
            insert->bind(1, row.semester);
            insert->bind(2, row.specialty);
            insert->bind(3, row.group);
            insert->bind(4, row.disciplineKey);
            insert->bind(5, row.lectures);
            insert->bind(6, row.practicals);
            insert->bind(7, row.labs);
            insert->bind(8, row.independentWork);
            insert->bind(9, row.assessment);
            insert->bind(10, row.coursework ? 1 : 0);
            // A plan without a study form stores NULL, not an empty string.
            insert->bind(11, row.studyForm.isEmpty() ? QVariant() : QVariant(row.studyForm));
            insert->bind(12, year);
            insert->bind(13, row.courseProject ? 1 : 0);
            insert->bind(14, row.controlWork ? 1 : 0);
            insert->bind(15, row.calculationWork ? 1 : 0);
            insert->step();
            // The key is needed by the links below and also goes back to the caller in the result.
            row.key = insert->insertedKey();
            insert->reset();
            // A stream of one group keeps no links, as the curriculum window stores it.
            if (row.stream.size() > 1) {
                // Links all groups of the stream, the first one included, although the row also
                // names it as its own group.
                for (const qint64 group : std::as_const(row.stream)) {
                    link->bind(u"plan"_s, row.key);
                    link->bind(u"grp"_s, group);
                    link->step();
                    link->reset();
                }
            }
        }
        db.commit();
        return made;
    } catch (...) {
        // Rolls back, then passes the same exception on, so the caller still gets the original
        // message.
        db.rollback();
        throw;
    }
}

namespace {

// One indented line of the report, ending in a line break. It serves new and present rows alike,
// so both lists read the same.
QString rowText(const Row &row)
{
    const QString works = worksOf(row);
    return u"  семестр %1, %2 «%3», %4: лекции %5, практические %6, лабораторные %7, "
           u"самостоятельная %8, контроль: %9%10\n"_s.arg(row.semester)
                   .arg(row.code, row.discipline, row.groupName)
                   .arg(row.lectures)
                   .arg(row.practicals)
                   .arg(row.labs)
                   .arg(row.independentWork)
                   .arg(row.assessment, works.isEmpty() ? QString() : u", "_s + works);
}

} // namespace

// Names the row's course and control works in a fixed order, separated by commas; empty when it
// has none, which rowText uses to leave out the separator.
QString worksOf(const Row &row)
{
    QStringList works;
    if (row.coursework)
        works.append(u"курсовая работа"_s);
    if (row.courseProject)
        works.append(u"курсовой проект"_s);
    if (row.controlWork)
        works.append(u"контрольная работа"_s);
    if (row.calculationWork)
        works.append(u"РГР"_s);
    return works.join(u", "_s);
}

// The full report shown before an import. The list of rows to add is announced even when it is
// empty, with the count 0, while new disciplines, present rows and notes get a section only if
// there are any.
QString describe(const Preview &preview)
{
    QString text = u"План: %1.\n"_s.arg(preview.planTitle);
    text += u"Учебный год: %1%2.\n"_s.arg(preview.year,
                                          preview.createsYear ? u" (будет создан)"_s : QString());
    text += u"Группы: %1.\n"_s.arg(preview.groupNames.join(u", "_s));
    text += u"Дисциплины: %1.\n"_s.arg(preview.choice);
    text += u"Строки учебного плана, которые будут добавлены, без преподавателя (%1):\n"_s.arg(
            preview.rows.size());
    for (const Row &row : preview.rows)
        text += rowText(row);
    if (!preview.addedDisciplines.isEmpty()) {
        text += u"Дисциплины, которых нет в справочнике и которые будут добавлены (%1):\n"_s.arg(
                preview.addedDisciplines.size());
        for (const QString &name : preview.addedDisciplines)
            text += u"  «"_s + name + u"»\n"_s;
    }
    if (!preview.present.isEmpty()) {
        text += u"Уже есть в учебном плане года и останутся как есть (%1):\n"_s.arg(
                preview.present.size());
        for (const Row &row : preview.present)
            text += rowText(row);
    }
    if (!preview.notes.isEmpty()) {
        text += u"Не перенесено или перенесено как ближайшее (%1):\n"_s.arg(preview.notes.size());
        for (const Note &note : preview.notes)
            text += u"  семестр %1, %2: %3\n"_s.arg(note.semester).arg(note.code, note.text);
    }
    return text;
}

// The short report after an import, meant for what run returns: it gives counts in the past tense
// and leaves out the notes, which describe has listed.
QString describeMade(const Preview &made)
{
    QString text
            = u"Добавлено строк учебного плана: %1, в учебный год %2%3.\n"_s.arg(made.rows.size())
                      .arg(made.year, made.createsYear ? u" (год создан)"_s : QString());
    if (!made.addedDisciplines.isEmpty())
        text += u"Добавлено дисциплин в справочник: %1.\n"_s.arg(made.addedDisciplines.size());
    if (!made.present.isEmpty())
        text += u"Оставлено как было строк, которые уже были: %1.\n"_s.arg(made.present.size());
    return text;
}

} // namespace PlanImport
