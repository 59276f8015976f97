/*
 * Checks how teachers' employments turn into planned hours and how those are set against the load
 * of the curriculum rows. The tests of planned hours, refusals and balances call the calculations
 * directly from data tables, with no database. The others build their own TestDatabase, fill it
 * through fillEmployments and compare what Workload, Employments and AcademicYears return with
 * figures worked out from that fixture. No database is shared between tests, so they do not depend
 * on the order they run in; the expected keys and hours do depend on the fixture's exact rows.
 */
#include "TestDatabase.h"

#include "data/sql/DataError.h"
#include "department/AcademicYears.h"
#include "department/DataModule.h"
#include "department/Employments.h"

#include <QtTest>

#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace {

// Leaves teacherId and yearId unset, since Employments::replace takes both as arguments of its
// own. An id of 0 stands for an employment not stored yet, a nonzero one for the key of a row to
// update.
Employment employment(EmploymentKind kind, const QString &rate, int hours = 0, qint64 id = 0)
{
    Employment e;
    e.id = id;
    e.kind = kind;
    e.rate = rate;
    e.hours = hours;
    return e;
}

// The reference data with employments of the year 2026/2027 (key 1):
//   teacher 1, доцент: 1 штатный (key 1) and 0,25 совмещение (key 2); row 1 names none, row 3
//     names key 2; a rate of another year (key 3, 2027/2028) named by nothing
//   teacher 2, ст. преподаватель: почасовик of 130 hours (key 4); row 2
//   teacher 3, профессор: no employment; row 4
//   teacher 4, ассистент: 0,5 внешний совместитель (key 5); no rows
// and the docent's rate of 730 hours in the year.
void fillEmployments(TestDatabase &db)
{
    // Has to run first: the statements below add to its teachers and change its curriculum row 3.
    db.fillReferenceData();
    // Parents go in before the rows that name them: the year and teacher 4 before Stavki, key 2
    // before the UPDATE that refers to it. The keys are written out because the tests address
    // employments by number, and rates are text with a decimal comma.
    db.exec(u"INSERT INTO AcademicYears (ID_year, Name_year, First_day) VALUES"
            " (2, '2027/2028', '2027-09-01');"
            "INSERT INTO Prepods (ID_prepoda, FIO, Doljnost, ID_kafedri) VALUES"
            " (4, 'Орлова Ольга Олеговна', 'Ассистент', 1);"
            "INSERT INTO Stavki (ID_stavki, ID_prepoda, ID_year, Vid_zanyatosti, Stavka, Chasy)"
            " VALUES (1, 1, 1, 'Штатный', '1', NULL),"
            " (2, 1, 1, 'Внутренний совместитель', '0,25', NULL),"
            " (3, 1, 2, 'Штатный', '1', NULL), (4, 2, 1, 'Почасовик', NULL, 130),"
            " (5, 4, 1, 'Внешний совместитель', '0,5', NULL);"
            "UPDATE Uch_plan SET ID_stavki = 2 WHERE ID = 3;"
            "INSERT INTO LoadNorms (ID_year, Hours_per_rate_docent) VALUES (1, '730')"_s);
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, so the two names must stay in step.
class TestEmployments : public QObject
{
    Q_OBJECT

private slots:
    void plannedHours_data();
    void plannedHours();
    void checks_data();
    void checks();
    void balanceAtTheMargins_data();
    void balanceAtTheMargins();
    void teachersOfAYear_data();
    void teachersOfAYear();
    void sharesAreTheCurriculumsTotals();
    void replaceWritesAllOrNothing();
    void copyYearCarriesEmployments();
};

void TestEmployments::plannedHours_data()
{
    // Column names and types must match the QFETCH lines of plannedHours(). The kind travels as an
    // int and is cast back to EmploymentKind there.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("hours");
    QTest::addColumn<QString>("position");
    QTest::addColumn<double>("planned");
    // Norms: ассистент 830, преподаватель 800, ст. преподаватель 780, доцент 730, профессор
    // 680, any other position 850.
    const auto staff = int(EmploymentKind::Staff);
    QTest::newRow("whole rate, docent") << staff << u"1"_s << 0 << u"Доцент"_s << 730.0;
    // Rate times the norm of the position: 0,75 × 730 = 547,5. The next row expects the same from
    // a decimal point.
    QTest::newRow("three quarters, docent") << staff << u"0,75"_s << 0 << u"Доцент"_s << 547.5;
    QTest::newRow("point as comma") << staff << u"0.75"_s << 0 << u"Доцент"_s << 547.5;
    QTest::newRow("quarter, professor")
            << int(EmploymentKind::InternalPartTime) << u"0,25"_s << 0 << u"Профессор"_s << 170.0;
    QTest::newRow("half, assistant")
            << int(EmploymentKind::ExternalPartTime) << u"0,5"_s << 0 << u"Ассистент"_s << 415.0;
    QTest::newRow("lecturer") << staff << u"1"_s << 0 << u"Преподаватель"_s << 800.0;
    // The short and the full spelling of this position lead to the same norm: 1,5 × 780 = 1170
    // here, 1 × 780 in the next row.
    QTest::newRow("senior lecturer, short")
            << staff << u"1,5"_s << 0 << u"Ст. преподаватель"_s << 1170.0;
    QTest::newRow("senior lecturer, in full")
            << staff << u"1"_s << 0 << u"Старший преподаватель"_s << 780.0;
    QTest::newRow("another position") << staff << u"1"_s << 0 << u"Зав. кафедрой"_s << 850.0;
    // An empty position takes the general norm, as an unlisted one does: 0,5 × 850 = 425.
    QTest::newRow("no position") << staff << u"0,5"_s << 0 << QString() << 425.0;
    // Positions are matched with their case: lower-case «доцент» is not recognised and gets the
    // general 850 instead of 730.
    QTest::newRow("position in other case") << staff << u"1"_s << 0 << u"доцент"_s << 850.0;
    // For hourly work the hours are the plan as they stand; neither the empty rate nor the
    // professor's norm of 680 enters into it.
    QTest::newRow("hourly: its hours")
            << int(EmploymentKind::Hourly) << QString() << 150 << u"Профессор"_s << 150.0;
    // A rate that check() would refuse plans nothing here: the result is 0, not 2 × 730 = 1460,
    // and no error is raised. Text that is no number ends the same way in the next row.
    QTest::newRow("rate out of range") << staff << u"2"_s << 0 << u"Доцент"_s << 0.0;
    QTest::newRow("rate not a number") << staff << u"пол"_s << 0 << u"Доцент"_s << 0.0;
}

void TestEmployments::plannedHours()
{
    QFETCH(int, kind);
    QFETCH(QString, rate);
    QFETCH(int, hours);
    QFETCH(QString, position);
    QFETCH(double, planned);
    // The six norms all differ, so a position that picks the wrong one changes the result.
    LoadNorms norms;
    norms.hoursPerRate = 850;
    norms.hoursPerRateAssistant = 830;
    norms.hoursPerRateLecturer = 800;
    norms.hoursPerRateSeniorLecturer = 780;
    norms.hoursPerRateDocent = 730;
    norms.hoursPerRateProfessor = 680;
    QCOMPARE(Workload::plannedHours(employment(EmploymentKind(kind), rate, hours), norms, position),
             planned);
}

void TestEmployments::checks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("hours");
    QTest::addColumn<QString>("refusal"); // empty: taken
    const auto staff = int(EmploymentKind::Staff);
    const auto hourly = int(EmploymentKind::Hourly);
    // Both limits belong to the range: 0,25 and 1,5 are taken, 0,2 and 1,51 refused. The spaces
    // around 1,5 in the next row do not count against it.
    QTest::newRow("lowest rate") << staff << u"0,25"_s << 0 << QString();
    QTest::newRow("highest rate") << staff << u" 1,5 "_s << 0 << QString();
    QTest::newRow("below lowest") << staff << u"0,2"_s << 0
                                  << u"ставка «0,2» вне пределов: от 0,25 до 1,5"_s;
    QTest::newRow("above highest")
            << staff << u"1,51"_s << 0 << u"ставка «1,51» вне пределов: от 0,25 до 1,5"_s;
    // A rate of blanks counts as missing and gets its own message, apart from those for a rate out
    // of range or not a number.
    QTest::newRow("no rate") << int(EmploymentKind::ExternalPartTime) << u" "_s << 0
                             << u"укажите размер ставки, от 0,25 до 1,5"_s;
    QTest::newRow("not a number")
            << staff << u"1/2"_s << 0
            << u"ставка: «1/2» — не число; введите десятичное число с запятой, например 0,05"_s;
    // Hours have inclusive limits too: 1 and 2000 pass, 0 and 2001 are refused with one and the
    // same text.
    QTest::newRow("hourly, its hours") << hourly << QString() << 1 << QString();
    QTest::newRow("hourly, most hours") << hourly << QString() << 2000 << QString();
    QTest::newRow("hourly without hours")
            << hourly << QString() << 0 << u"у почасовика укажите часы в году, от 1 до 2000"_s;
    QTest::newRow("hourly, too many")
            << hourly << QString() << 2001 << u"у почасовика укажите часы в году, от 1 до 2000"_s;
    // 7 would be out of range for a staff member, but the rate of an hourly teacher is not looked
    // at.
    QTest::newRow("hourly, a rate is passed over") << hourly << u"7"_s << 100 << QString();
}

void TestEmployments::checks()
{
    QFETCH(int, kind);
    QFETCH(QString, rate);
    QFETCH(int, hours);
    QFETCH(QString, refusal);
    QCOMPARE(Employments::check(employment(EmploymentKind(kind), rate, hours)), refusal);
}

void TestEmployments::balanceAtTheMargins_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("planned");
    QTest::addColumn<double>("over"); // per cent
    QTest::addColumn<double>("under");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("words");
    const auto within = int(LoadStatus::Within);
    QTest::newRow("exactly planned")
            << 900.0 << 900.0 << 10.0 << 10.0 << within << u"в пределах нормы"_s;
    // The edges still count as within: 10 per cent of 900 is 90, so the range runs from 810 to
    // 990.
    QTest::newRow("upper edge") << 990.0 << 900.0 << 10.0 << 10.0 << within
                                << u"в пределах нормы"_s;
    // The words give the distance from the plan, not from the edge of the margin: 990,25 − 900 =
    // 90,25, though the edge is passed by just 0,25.
    QTest::newRow("above it") << 990.25 << 900.0 << 10.0 << 10.0 << int(LoadStatus::Over)
                              << u"перегрузка 90,25 ч"_s;
    QTest::newRow("lower edge") << 810.0 << 900.0 << 10.0 << 10.0 << within
                                << u"в пределах нормы"_s;
    QTest::newRow("below it") << 809.5 << 900.0 << 10.0 << 10.0 << int(LoadStatus::Under)
                              << u"недогрузка 90,5 ч"_s;
    QTest::newRow("no margin, exact")
            << 547.5 << 547.5 << 0.0 << 0.0 << within << u"в пределах нормы"_s;
    QTest::newRow("no margin, above")
            << 547.75 << 547.5 << 0.0 << 0.0 << int(LoadStatus::Over) << u"перегрузка 0,25 ч"_s;
    QTest::newRow("no margin, below")
            << 547.25 << 547.5 << 0.0 << 0.0 << int(LoadStatus::Under) << u"недогрузка 0,25 ч"_s;
    // Each margin works on its own side: 5 per cent above 900 ends at 945, so 946 is over by 46,
    // while 20 per cent below ends at 720, which the next row still finds within.
    QTest::newRow("margins apart, over")
            << 946.0 << 900.0 << 5.0 << 20.0 << int(LoadStatus::Over) << u"перегрузка 46 ч"_s;
    QTest::newRow("margins apart, under within")
            << 720.0 << 900.0 << 5.0 << 20.0 << within << u"в пределах нормы"_s;
    // A plan of 0 gives a status of its own whatever the load, so 120 hours are not reported as an
    // overload. The reverse case, a plan without load, is an ordinary shortfall.
    QTest::newRow("nothing planned")
            << 120.0 << 0.0 << 10.0 << 10.0 << int(LoadStatus::NoPlan) << u"ставка не задана"_s;
    QTest::newRow("planned, no load")
            << 0.0 << 170.0 << 10.0 << 10.0 << int(LoadStatus::Under) << u"недогрузка 170 ч"_s;
}

void TestEmployments::balanceAtTheMargins()
{
    QFETCH(double, total);
    QFETCH(double, planned);
    QFETCH(double, over);
    QFETCH(double, under);
    QFETCH(int, status);
    QFETCH(QString, words);
    // The two margins are all that balance() is given to work with here; the planned hours are
    // passed in ready, so no norm per rate is set.
    LoadNorms norms;
    norms.overloadPercent = over;
    norms.underloadPercent = under;
    const LoadBalance balance = Workload::balance(total, planned, norms);
    QCOMPARE(int(balance.status), status);
    // The difference keeps its sign, negative for a shortfall, whereas describe() words it without
    // one: 809,5 − 900 = −90,5 becomes «недогрузка 90,5 ч».
    QCOMPARE(balance.difference, total - planned);
    QCOMPARE(Workload::describe(balance), words);
}

void TestEmployments::teachersOfAYear_data()
{
    QTest::addColumn<qint64>("teacher");
    QTest::addColumn<QList<double>>("planned"); // per employment, by key
    QTest::addColumn<QList<double>>("loads"); // per employment
    QTest::addColumn<double>("withoutEmployment");
    QTest::addColumn<double>("firstSemester");
    QTest::addColumn<double>("secondSemester");
    QTest::addColumn<double>("total");
    QTest::addColumn<int>("status");
    // Rows' totals: 1: 143,3 (semester 1), 2: 125,75 (1), 3: 173,1 (2), 4: 48,55 (2).
    QTest::newRow("two employments, rows in both")
            << qint64(1) << QList<double>{730, 182.5} << QList<double>{143.3, 173.1} << 0.0 << 143.3
            << 173.1 << 316.4 << int(LoadStatus::Under);
    // 125,75 against 130 is 4,25 short, about 3,3 per cent, which stays inside the margin in force
    // for the year.
    QTest::newRow("hourly") << qint64(2) << QList<double>{130} << QList<double>{125.75} << 0.0
                            << 125.75 << 0.0 << 125.75 << int(LoadStatus::Within);
    // With no employment to fall back on, the hours of row 4 are kept in withoutEmployment. They
    // still enter the semester and the total, but the plan is 0, hence NoPlan.
    QTest::newRow("rows without an employment")
            << qint64(3) << QList<double>{} << QList<double>{} << 48.55 << 0.0 << 48.55 << 48.55
            << int(LoadStatus::NoPlan);
    // 450 is 0,5 × 900: the fixture sets a norm for the docent alone, so the assistant is planned
    // by the 900 that applies without one.
    QTest::newRow("employment without rows") << qint64(4) << QList<double>{450} << QList<double>{0}
                                             << 0.0 << 0.0 << 0.0 << 0.0 << int(LoadStatus::Under);
}

void TestEmployments::teachersOfAYear()
{
    QFETCH(qint64, teacher);
    QFETCH(QList<double>, planned);
    QFETCH(QList<double>, loads);
    QFETCH(double, withoutEmployment);
    QFETCH(double, firstSemester);
    QFETCH(double, secondSemester);
    QFETCH(double, total);
    QFETCH(int, status);
    TestDatabase db;
    fillEmployments(db);
    const QMap<qint64, TeacherLoad> all = Workload::teacherLoads(db.database(), 1);
    // A teacher appears with rows but no employment (3) and with an employment but no rows (4), so
    // the map draws on both sources.
    QCOMPARE(all.keys(), (QList<qint64>{1, 2, 3, 4}));
    // value() returns a default-made TeacherLoad for a key that is absent, so the check of
    // teacherId comes before the figures.
    const TeacherLoad load = all.value(teacher);
    QCOMPARE(load.teacherId, teacher);
    // Guards the loop: at(i) must not be called past the end, and a failed QCOMPARE leaves the
    // test here. For teacher 1 it also shows that key 3, of the other year, is left out.
    QCOMPARE(load.employments.size(), planned.size());
    double plannedInAll = 0;
    for (qsizetype i = 0; i < planned.size(); ++i) {
        const EmploymentLoad &part = load.employments.at(i);
        QCOMPARE(part.employment.teacherId, teacher);
        QCOMPARE(part.employment.yearId, 1);
        QCOMPARE(part.planned, planned.at(i));
        QCOMPARE(part.total, loads.at(i));
        // The semesters of one employment must add up to its own total; the teacher's semesters
        // are checked separately after the loop.
        double semesters = 0;
        for (const double hours : part.bySemester)
            semesters += hours;
        QCOMPARE(semesters, part.total);
        plannedInAll += planned.at(i);
    }
    QCOMPARE(load.withoutEmployment, withoutEmployment);
    QCOMPARE(load.bySemester.value(1), firstSemester);
    QCOMPARE(load.bySemester.value(2), secondSemester);
    QCOMPARE(load.total, total);
    QCOMPARE(load.planned, plannedInAll);
    QCOMPARE(load.balance.difference, total - plannedInAll);
    QCOMPARE(int(load.balance.status), status);
}

// The unit derives each row's total from the stored values as the curriculum dataset does: a
// stream of two groups, a hand correction, further kinds, a row of another year left out.
void TestEmployments::sharesAreTheCurriculumsTotals()
{
    TestDatabase db;
    fillEmployments(db);
    // Row 5 belongs to year 2 and row 6 has no teacher; they differ from the rest so that the two
    // counts below can tell which rows each side takes. The changed norms make sure that stored
    // norms are used on both sides.
    db.exec(u"INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) VALUES (1, 1), (1, 2);"
            "UPDATE Uch_plan SET Konsult_hand = '7,5', Kurs_proekt = 1, VKR_studs = 3,"
            " Aspiranty = 1, Uch_praktika = 36 WHERE ID = 3;"
            "UPDATE Uch_plan SET Forma_obuch = 'Очно-заочная', Forma_kontr = 'Зачет с оценкой'"
            " WHERE ID = 2;"
            "INSERT INTO Uch_plan (ID, Semestr, ID_spec, ID_grupi, ID_discip, ID_prepoda, Lekcii,"
            " Forma_kontr, Forma_obuch, ID_year) VALUES"
            " (5, 1, 1, 1, 1, 1, 20, 'Экзамен', 'Очная', 2),"
            " (6, 1, 1, 1, 1, NULL, 20, 'Экзамен', 'Очная', 1);"
            "UPDATE LoadNorms SET Exam_per_student = '0,35', Thesis_per_student = '25'"
            " WHERE ID_year = 1"_s);
    // Opened after the last write, so that the dataset and shares() work from the same stored
    // rows.
    auto module = db.openModule();
    const QList<LoadShare> shares = Workload::shares(db.database(), 1);
    QCOMPARE(shares.size(), 4); // neither the other year's row nor the row without a teacher
    Dataset *plan = module->curriculum.dataset;
    // The dataset shows row 6, which has no teacher, and so holds one row more than the shares;
    // row 5 of the other year is in neither.
    QCOMPARE(plan->recordCount(), 5);
    for (const LoadShare &share : shares) {
        // Moves the dataset to the row of the share. The fields read below give the values of the
        // current record, so this has to come first.
        QVERIFY(plan->locate(u"ID"_s, share.rowId));
        const double total = module->curriculum.total->asFloat();
        // Compares the bits, because QCOMPARE lets doubles differ slightly. Both calculations must
        // therefore round alike, which a mere change in the order of additions can upset. On
        // failure 17 significant digits are printed, enough to tell any two doubles apart.
        QVERIFY2(std::memcmp(&total, &share.hours, sizeof total) == 0,
                 qPrintable(u"row %1: %2 against %3"_s.arg(share.rowId)
                                    .arg(share.hours, 0, 'g', 17)
                                    .arg(total, 0, 'g', 17)));
        QCOMPARE(share.teacherId, module->curriculum.teacherId->asInteger());
        QCOMPARE(share.semester, module->curriculum.semester->asInteger());
    }
    // The loop left the dataset on another row, so it is moved back before the group count is
    // read.
    QVERIFY(plan->locate(u"ID"_s, 1));
    QCOMPARE(module->curriculum.groupCount->asInteger(), 2); // the stream counted
    // A share carries the key its row names, here key 2 from row 3. A row naming none stays null,
    // even where teacherLoads() counts it to the teacher's first employment.
    QCOMPARE(shares.at(2).employmentId, QVariant(qint64(2)));
    QVERIFY(shares.at(0).employmentId.isNull());
}

// The teacher's list replaces the stored one in one transaction: kept ones updated, new ones
// added, missing ones deleted with their rows given back to the first; one refused writes
// nothing.
void TestEmployments::replaceWritesAllOrNothing()
{
    TestDatabase db;
    fillEmployments(db);
    // Takes a snapshot as text: one line per employment, ordered by key, then the key that
    // curriculum row 3 names. NULL is spelt out so that it differs from empty text. All teachers
    // and years are included, so a change outside the edited list shows as well.
    const auto stored = [&db] {
        QStringList rows;
        const std::unique_ptr<Query> q = db.database().prepare(
                u"SELECT ID_stavki, ID_prepoda, ID_year, Vid_zanyatosti, Stavka, Chasy FROM Stavki"
                " ORDER BY ID_stavki"_s);
        while (q->step()) {
            QStringList cells;
            for (int c = 0; c < 6; ++c)
                cells.append(q->isNull(c) ? u"NULL"_s : q->text(c));
            rows.append(cells.join(u'|'));
        }
        return rows
                + QStringList{db.scalar(u"SELECT COALESCE(CAST(ID_stavki AS VARCHAR(20)),"
                                        " 'NULL') FROM Uch_plan WHERE ID = 3"_s)};
    };
    const QStringList before = stored();

    // The second is refused: nothing is written, not even the first.
    try {
        // The first entry is valid and would change key 1, and key 2 is missing from the list, so
        // any early update or deletion would show in the snapshot.
        Employments::replace(db.database(), 1, 1,
                             {employment(EmploymentKind::Staff, u"0,5"_s, 0, 1),
                              employment(EmploymentKind::Staff, u"2"_s)});
        // Reached when replace() returns without throwing.
        QFAIL("a rate of 2 was taken");
    } catch (const DataError &error) {
        // «Ставка 2» is the place in the list, counted from one; the «2» in quotation marks is the
        // refused rate.
        QCOMPARE(error.message(),
                 u"Ставка 2: ставка «2» вне пределов: от 0,25 до 1,5. Ставки не изменены."_s);
    }
    QCOMPARE(stored(), before);
    // Another teacher's key is no key of this one's.
    QVERIFY_THROWS_EXCEPTION(
            DataError,
            Employments::replace(db.database(), 1, 1,
                                 {employment(EmploymentKind::Staff, u"1"_s, 0, 4)}));
    // Key 4 exists but belongs to teacher 2; the call for teacher 1 is refused and leaves that row
    // as it was.
    QCOMPARE(stored(), before);

    // Key 1 changed, key 2 (named by row 3) deleted, a почасовик added; the rate it was given
    // is not stored.
    const QList<Employment> result
            = Employments::replace(db.database(), 1, 1,
                                   {employment(EmploymentKind::InternalPartTime, u" 0,5 "_s, 40, 1),
                                    employment(EmploymentKind::Hourly, u"1"_s, 120)});
    QCOMPARE(result.size(), 2);
    QCOMPARE(result.at(0).id, 1);
    // Keys 1 to 5 are taken by the fixture, and the new row gets a higher one; the key 2 freed by
    // the same call is not given out again.
    QVERIFY(result.at(1).id > 5);
    // Key 3, the same teacher's in the other year, survives although the list does not name it.
    // The last NULL is curriculum row 3, released when key 2 was deleted.
    QCOMPARE(stored(),
             (QStringList{u"1|1|1|Внутренний совместитель|0,5|NULL"_s, u"3|1|2|Штатный|1|NULL"_s,
                          u"4|2|1|Почасовик|NULL|130"_s, u"5|4|1|Внешний совместитель|0,5|NULL"_s,
                          u"%1|1|1|Почасовик|NULL|120"_s.arg(result.at(1).id), u"NULL"_s}));
    // The returned list equals a fresh read, so it holds the values as stored, trimmed and with
    // new keys, not the ones passed in.
    QCOMPARE(Employments::ofTeacher(db.database(), 1, 1), result);

    // None left: the rows count to no employment.
    QVERIFY(Employments::replace(db.database(), 1, 1, {}).isEmpty());
    QCOMPARE(Employments::ofTeacher(db.database(), 1, 1).size(), 0);
    // 143,3 + 173,1: both rows remain with the teacher, but there is no first employment left to
    // count them to.
    QCOMPARE(Workload::teacherLoads(db.database(), 1).value(1).withoutEmployment, 316.4);
}

// copy-year takes each teacher's employments into the next year with the rows naming the copies;
// a teacher who holds employments there keeps them, and their rows name none.
void TestEmployments::copyYearCarriesEmployments()
{
    TestDatabase db;
    fillEmployments(db);
    // The target year is the fixture's key 2, where teacher 1 already holds key 3 and teachers 2
    // and 4 hold nothing.
    AcademicYears::CopyResult result
            = AcademicYears::copy(db.database(), u"2026/2027"_s, u"2027/2028"_s, true);
    QCOMPARE(result.copied, 4);
    // Of keys 1, 2, 4 and 5 in the source year, 4 and 5 are copied. Holding one employment in the
    // target is enough to skip both of teacher 1's.
    QCOMPARE(result.employmentsCopied, 2); // teacher 1 held key 3 there already
    QVERIFY(AcademicYears::describe(result).contains(u"Скопировано ставок преподавателей: 2."_s));
    const QList<Employment> next = Employments::read(db.database(), 2);
    // Key 3 from before and the two copies, which follow it in the list with their kind, hours,
    // rate and teacher unchanged.
    QCOMPARE(next.size(), 3);
    QCOMPARE(next.at(0).id, 3);
    QCOMPARE(next.at(1).kind, EmploymentKind::Hourly);
    QCOMPARE(next.at(1).hours, 130);
    QCOMPARE(next.at(2).kind, EmploymentKind::ExternalPartTime);
    QCOMPARE(next.at(2).rate, u"0,5"_s);
    QCOMPARE(next.at(2).teacherId, 4);
    // Row 3's copy named key 2, which was not copied: it names none now.
    QCOMPARE(
            db.scalar(
                    u"SELECT COUNT(*) FROM Uch_plan WHERE ID_year = 2 AND ID_stavki IS NOT NULL"_s),
            u"0"_s);
    const QMap<qint64, TeacherLoad> loads = Workload::teacherLoads(db.database(), 2);
    // Teacher 1 keeps the single employment held there, and the copied rows still bring the full
    // 316,4 hours though they name none.
    QCOMPARE(loads.value(1).employments.size(), 1);
    QCOMPARE(loads.value(1).total, 316.4);
    QCOMPARE(loads.value(2).planned, 130.0);

    // Into a year of no employments, each row names its source's copy.
    result = AcademicYears::copy(db.database(), u"2026/2027"_s, u"2028/2029"_s, false);
    // No teacher holds anything in this year yet, so keys 1, 2, 4 and 5 are all copied.
    QCOMPARE(result.employmentsCopied, 4);
    // The semester 2 row of teacher 1 is the copy of row 3. Its kind tells the copy of key 2 from
    // that of key 1, which is «Штатный».
    QCOMPARE(db.scalar(u"SELECT s.Vid_zanyatosti FROM Uch_plan u JOIN Stavki s"
                       " ON s.ID_stavki = u.ID_stavki JOIN AcademicYears y ON y.ID_year = u.ID_year"
                       " WHERE y.Name_year = '2028/2029' AND u.Semestr = 2 AND u.ID_prepoda = 1"_s),
             u"Внутренний совместитель"_s);
    // Shows that the row names an employment of its own year, not the source's key 2. The copy in
    // 2027/2028 names none and drops out of the join, so one row remains, in the year just made.
    QCOMPARE(db.scalar(u"SELECT s.ID_year FROM Uch_plan u JOIN Stavki s ON s.ID_stavki ="
                       " u.ID_stavki WHERE u.Semestr = 2 AND u.ID_prepoda = 1 AND"
                       " u.ID_year = s.ID_year AND u.ID_year <> 1"_s),
             QString::number(result.to.id));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestEmployments)
#include "tst_employments.moc"
