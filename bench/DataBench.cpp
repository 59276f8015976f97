// Reading the curriculum table with 100,000 rows three ways, in one run:
//   (a) SQLite's C API into plain structs, the same columns and rows as (c): the floor;
//   (b) QSqlRelationalTableModel with the four relations, fully fetched: what Qt offers;
//   (c) our Uch_plan: open, then every lookup and calculated field of every row, as a grid or a
//       report reads them.
// Then the memory of the open dataset, whether scrolling the grid runs any SQL, and the goals of
// the data layer, each measured against its own floor in this run: (c) against (a), a click of
// the curriculum window's sort selector against a stable sort of row numbers over a plain key
// array, a keystroke of the teachers' name search over 50,000 teachers against SQLite's built-in
// LIKE over the same column, the curriculum link's click to first paint, and PRAGMA quick_check
// against the size of the file, and the open of (c) from a PostgreSQL server on this machine
// against the same open from the file: its time, and the peak memory it adds. Ratios are taken pair
// by pair (floor, then ours, again and again) and their median is given, so that other load on the
// machine shifts both sides of a pair.

#include "BenchDatabase.h"
#include "RecordingReporter.h"

#include "app/MainWindow.h"
#include "common/Settings.h"
#include "curriculum/CurriculumWindow.h"
#include "data/datasets/TextPool.h"
#include "data/engines/Postgres.h"
#include "data/engines/Sqlite.h"
#include "data/sql/DataError.h"
#include "data/sql/DatabaseLocation.h"
#include "department/CurriculumFilter.h"
#include "department/DataModule.h"
#include "department/NewDatabase.h"
#include "department/PlanQueries.h"
#include "department/TeacherQueries.h"
#include "department/TeachingLoad.h"
#include "reporting/ReportSet.h"
#include "tests/PostgresCluster.h"
#include "tools/CopyCommand.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRelation>
#include <QSqlRelationalTableModel>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

extern char **environ;

namespace {

// One curriculum row as a program without a data layer would hold it.
struct PlanRow
{
    int id = 0;
    int semestr = 0;
    int idSpec = 0;
    int idGrupi = 0;
    int idDiscip = 0;
    int idPrepoda = 0;
    int lectures = 0;
    int practicals = 0;
    int labs = 0;
    int independentWork = 0;
    std::string assessmentForm;
    bool hasCoursework = false;
    std::string studyForm;
    qint64 idYear = 0;
    bool needsReview = false;
    // Subgroups, the further kinds of load and the hand corrections.
    int subgroups = 0;
    int streamSubgroups = 0;
    bool courseProject = false;
    bool controlWork = false;
    bool calculationWork = false;
    int thesisStudents = 0;
    int examBoardStudents = 0;
    int postgraduates = 0;
    int masters = 0;
    int teachingPractice = 0;
    int workPractice = 0;
    std::string consultationsByHand;
    std::string examByHand;
    std::string testByHand;
};

struct Environment
{
    QTemporaryDir dir;
    QString fileName;
    int rows = 0;
    sqlite3 *raw = nullptr; // read-only connection of the baseline
    QString qtConnection = QStringLiteral("bench");
    std::unique_ptr<DataModule> module;
    qint64 year = 0; // the academic year the curriculum holds
};

Environment *env = nullptr;

std::string columnText(sqlite3_stmt *stmt, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, size_t(sqlite3_column_bytes(stmt, column))) : std::string();
}

// What Uch_plan reads (every column of the rows of its year), as a program without a data layer
// would read it.
std::vector<PlanRow> readPlanRows(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT ID, Semestr, ID_spec, ID_grupi, ID_discip, ID_prepoda, "
                           "Lekcii, Praktika, Lab_rab, Samost_rab, Forma_kontr, Kurs_rab, "
                           "Forma_obuch, ID_year, Needs_review, Podgrupp, Podgrupp_vsego, "
                           "Kurs_proekt, Kontr_rab, RGR, VKR_studs, GEK_studs, Aspiranty, "
                           "Magistranty, Uch_praktika, Proizv_praktika, Konsult_hand, "
                           "Ekzamen_hand, Zachet_hand FROM Uch_plan WHERE ID_year = ?",
                           -1, &stmt, nullptr)
        != SQLITE_OK)
        throw DataError(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_bind_int64(stmt, 1, env->year);
    std::vector<PlanRow> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        PlanRow row;
        row.id = sqlite3_column_int(stmt, 0);
        row.semestr = sqlite3_column_int(stmt, 1);
        row.idSpec = sqlite3_column_int(stmt, 2);
        row.idGrupi = sqlite3_column_int(stmt, 3);
        row.idDiscip = sqlite3_column_int(stmt, 4);
        row.idPrepoda = sqlite3_column_int(stmt, 5);
        row.lectures = sqlite3_column_int(stmt, 6);
        row.practicals = sqlite3_column_int(stmt, 7);
        row.labs = sqlite3_column_int(stmt, 8);
        row.independentWork = sqlite3_column_int(stmt, 9);
        row.assessmentForm = columnText(stmt, 10);
        row.hasCoursework = sqlite3_column_int(stmt, 11) != 0;
        row.studyForm = columnText(stmt, 12);
        row.idYear = sqlite3_column_int64(stmt, 13);
        row.needsReview = sqlite3_column_int(stmt, 14) != 0;
        row.subgroups = sqlite3_column_int(stmt, 15);
        row.streamSubgroups = sqlite3_column_int(stmt, 16);
        row.courseProject = sqlite3_column_int(stmt, 17) != 0;
        row.controlWork = sqlite3_column_int(stmt, 18) != 0;
        row.calculationWork = sqlite3_column_int(stmt, 19) != 0;
        row.thesisStudents = sqlite3_column_int(stmt, 20);
        row.examBoardStudents = sqlite3_column_int(stmt, 21);
        row.postgraduates = sqlite3_column_int(stmt, 22);
        row.masters = sqlite3_column_int(stmt, 23);
        row.teachingPractice = sqlite3_column_int(stmt, 24);
        row.workPractice = sqlite3_column_int(stmt, 25);
        row.consultationsByHand = columnText(stmt, 26);
        row.examByHand = columnText(stmt, 27);
        row.testByHand = columnText(stmt, 28);
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rows;
}

void setPlanRelations(QSqlRelationalTableModel &model)
{
    model.setTable(QStringLiteral("Uch_plan"));
    model.setRelation(model.fieldIndex(QStringLiteral("ID_spec")),
                      QSqlRelation(QStringLiteral("Specials"), QStringLiteral("ID_spec"),
                                   QStringLiteral("Name_spec")));
    model.setRelation(model.fieldIndex(QStringLiteral("ID_grupi")),
                      QSqlRelation(QStringLiteral("Grups"), QStringLiteral("ID_grupi"),
                                   QStringLiteral("Name_grupi")));
    model.setRelation(model.fieldIndex(QStringLiteral("ID_discip")),
                      QSqlRelation(QStringLiteral("Disciplins"), QStringLiteral("ID_discip"),
                                   QStringLiteral("Name_discip")));
    model.setRelation(model.fieldIndex(QStringLiteral("ID_prepoda")),
                      QSqlRelation(QStringLiteral("Prepods"), QStringLiteral("ID_prepoda"),
                                   QStringLiteral("FIO")));
}

// Runs the model's query and fetches every row; false (with the reason set) on failure.
bool selectAll(QSqlRelationalTableModel &model, benchmark::State *state)
{
    if (!model.select()) {
        if (state)
            state->SkipWithError(model.lastError().text().toStdString().c_str());
        return false;
    }
    while (model.canFetchMore())
        model.fetchMore();
    return true;
}

// Something of every value, so that no read can be left out.
qint64 digest(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().size();
    case QMetaType::Int:
        return value.toInt();
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Double:
        return qint64(value.toDouble() * 1000);
    case QMetaType::QDate:
        return value.toDate().toJulianDay();
    default:
        return value.isValid() ? 1 : 0;
    }
}

// The lookup and calculated fields of every row through valueAt, as a grid or a report reads
// them: every lookup and every run of the calculation happens here.
qint64 readDerivedFields(const Dataset &dataset)
{
    QList<const Field *> derived;
    for (const auto &field : dataset.fields())
        if (field->kind() != FieldKind::Data)
            derived.append(field.get());
    qint64 sum = 0;
    const int rows = dataset.rowCount();
    for (int row = 0; row < rows; ++row)
        for (const Field *field : std::as_const(derived))
            sum += digest(dataset.valueAt(row, field));
    return sum;
}

// Every field, stored ones included, through the cursor, as a handler walking the rows reads them.
qint64 walkEveryField(Dataset &dataset)
{
    qint64 sum = 0;
    dataset.first();
    while (!dataset.eof()) {
        for (const auto &field : dataset.fields())
            sum += digest(field->value());
        dataset.next();
    }
    return sum;
}

QList<const Field *> visibleFields(const Dataset &dataset)
{
    QList<const Field *> fields;
    for (const auto &field : dataset.fields())
        if (field->isVisible())
            fields.append(field.get());
    return fields;
}

// What a grid asks for while it is scrolled through rows [from, to).
qint64 scrollDisplayTexts(const Dataset &dataset, const QList<const Field *> &columns, int from,
                          int to)
{
    qint64 sum = 0;
    for (int row = from; row < to; ++row)
        for (const Field *field : columns)
            sum += dataset.displayTextAt(row, field).size();
    return sum;
}

void reopen(Dataset &dataset)
{
    dataset.close();
    dataset.open();
}

// Drops the lookup tables the curriculum reads, as a change of those tables does.
void dropPlanLookups(DataModule &module)
{
    for (const Dataset *table : {module.specialties.dataset, module.groups.dataset,
                                 module.disciplines.dataset, module.teachers.dataset})
        module.connection->notifyTableChanged(table->updateTable());
}

// ---------------------------------------------------------------------------------------------
// The benchmarks

void setRowCounters(benchmark::State &state)
{
    state.SetItemsProcessed(state.iterations() * env->rows);
}

void BM_A_SqliteCApi(benchmark::State &state)
{
    for (auto _ : state) {
        std::vector<PlanRow> rows = readPlanRows(env->raw);
        benchmark::DoNotOptimize(rows.data());
        if (int(rows.size()) != env->rows)
            state.SkipWithError("row count differs");
    }
    setRowCounters(state);
}

void BM_B_QtRelationalModel(benchmark::State &state)
{
    const QSqlDatabase db = QSqlDatabase::database(env->qtConnection);
    for (auto _ : state) {
        QSqlRelationalTableModel model(nullptr, db);
        setPlanRelations(model);
        if (!selectAll(model, &state))
            break;
        if (model.rowCount() != env->rows)
            state.SkipWithError("row count differs");
    }
    setRowCounters(state);
}

// Not a target: the same model with every cell then read through data().
void BM_B_QtRelationalModelReadCells(benchmark::State &state)
{
    const QSqlDatabase db = QSqlDatabase::database(env->qtConnection);
    for (auto _ : state) {
        QSqlRelationalTableModel model(nullptr, db);
        setPlanRelations(model);
        if (!selectAll(model, &state))
            break;
        qint64 sum = 0;
        const int columns = model.columnCount();
        for (int row = 0; row < model.rowCount(); ++row)
            for (int column = 0; column < columns; ++column)
                sum += digest(model.data(model.index(row, column)));
        benchmark::DoNotOptimize(sum);
    }
    setRowCounters(state);
}

void BM_C_DatasetOpenRead(benchmark::State &state)
{
    Dataset &plan = *env->module->curriculum.dataset;
    for (auto _ : state) {
        reopen(plan);
        benchmark::DoNotOptimize(readDerivedFields(plan));
    }
    setRowCounters(state);
}

// Not a target: every field of every row through the cursor (first / next / eof).
void BM_C_DatasetOpenWalk(benchmark::State &state)
{
    Dataset &plan = *env->module->curriculum.dataset;
    for (auto _ : state) {
        reopen(plan);
        benchmark::DoNotOptimize(walkEveryField(plan));
    }
    setRowCounters(state);
}

// Not a target: as (c), with the four lookup tables read again too, as after a change of them.
void BM_C_DatasetOpenReadColdLookups(benchmark::State &state)
{
    Dataset &plan = *env->module->curriculum.dataset;
    for (auto _ : state) {
        dropPlanLookups(*env->module);
        reopen(plan);
        benchmark::DoNotOptimize(readDerivedFields(plan));
    }
    setRowCounters(state);
}

// Not a target: display texts of the grid's columns for every row of the open dataset.
void BM_C_ScrollDisplayText(benchmark::State &state)
{
    const Dataset &plan = *env->module->curriculum.dataset;
    const QList<const Field *> columns = visibleFields(plan);
    for (auto _ : state)
        benchmark::DoNotOptimize(scrollDisplayTexts(plan, columns, 0, plan.rowCount()));
    setRowCounters(state);
}

// Three repetitions of at least half a second each; the summary takes their median, which
// other load on the machine disturbs less than a mean.
void configure(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_A_SqliteCApi)->Apply(configure);
BENCHMARK(BM_B_QtRelationalModel)->Apply(configure);
BENCHMARK(BM_B_QtRelationalModelReadCells)->Apply(configure);
BENCHMARK(BM_C_DatasetOpenRead)->Apply(configure);
BENCHMARK(BM_C_DatasetOpenWalk)->Apply(configure);
BENCHMARK(BM_C_DatasetOpenReadColdLookups)->Apply(configure);
BENCHMARK(BM_C_ScrollDisplayText)->Apply(configure);

// ---------------------------------------------------------------------------------------------
// Checks done once, outside the timed loops

// Heap in use: small blocks plus the blocks malloc maps on their own (large vectors).
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

int countStatement(unsigned type, void *context, void *, void *)
{
    if (type == SQLITE_TRACE_STMT)
        ++*static_cast<int *>(context);
    return 0;
}

struct Findings
{
    bool valuesAgree = false;
    int mismatches = 0;
    double bytesPerRow = 0;
    double lookupBytesPerRow = 0;
    double textPoolBytesPerRow = 0;
    int statementsOpen = -1;
    int statementsFirstScreen = -1;
    int statementsScroll = -1;
};

// (b) and (c) must read the same data, and (c) must calculate what the teaching-load function
// gives for the stored values: a reader that returned nulls or skipped the calculation would
// look fast.
void compareReaders(Findings &findings)
{
    DataModule &m = *env->module;
    Dataset &plan = *m.curriculum.dataset;
    reopen(plan);

    QSqlRelationalTableModel model(nullptr, QSqlDatabase::database(env->qtConnection));
    setPlanRelations(model);
    if (!selectAll(model, nullptr)) {
        std::fprintf(stderr, "relational model: %s\n", qPrintable(model.lastError().text()));
        findings.mismatches = -1;
        return;
    }
    struct Names
    {
        QString spec, grupa, discip, prepod;
    };
    QHash<int, Names> names;
    const int idColumn = model.fieldIndex(QStringLiteral("ID"));
    const int specColumn = model.fieldIndex(QStringLiteral("Name_spec"));
    const int groupColumn = model.fieldIndex(QStringLiteral("Name_grupi"));
    const int disciplineColumn = model.fieldIndex(QStringLiteral("Name_discip"));
    const int teacherColumn = model.fieldIndex(QStringLiteral("FIO"));
    for (int row = 0; row < model.rowCount(); ++row) {
        auto text = [&](int column) { return model.data(model.index(row, column)).toString(); };
        names.insert(
                model.data(model.index(row, idColumn)).toInt(),
                {text(specColumn), text(groupColumn), text(disciplineColumn), text(teacherColumn)});
    }

    QHash<int, int> students;
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(env->raw, "SELECT ID_grupi, Kolvo_studs FROM Grups", -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            students.insert(sqlite3_column_int(stmt, 0), sqlite3_column_int(stmt, 1));
        sqlite3_finalize(stmt);
    }
    QHash<int, TeachingLoad> loads;
    for (const PlanRow &r : readPlanRows(env->raw)) {
        const QString studyForm = QString::fromStdString(r.studyForm);
        const QString assessmentForm = QString::fromStdString(r.assessmentForm);
        const QString hasCoursework
                = r.hasCoursework ? QStringLiteral("Да") : QStringLiteral("Нет");
        TeachingLoadInput in;
        in.studyForm = studyForm;
        in.assessmentForm = assessmentForm;
        in.hasCoursework = hasCoursework;
        in.lectures = r.lectures;
        in.practicals = r.practicals;
        in.labs = r.labs;
        in.independentWork = r.independentWork;
        in.studentCount = students.value(r.idGrupi);
        loads.insert(r.id, computeTeachingLoad(in));
    }

    int mismatches = 0;
    const int rows = plan.rowCount();
    if (rows != env->rows || names.size() != env->rows || loads.size() != env->rows)
        ++mismatches;
    for (int row = 0; row < rows; ++row) {
        const int id = plan.valueAt(row, m.curriculum.id).toInt();
        const Names expected = names.value(id);
        const TeachingLoad load = loads.value(id);
        const bool same = plan.valueAt(row, m.curriculum.specialtyName).toString() == expected.spec
                && plan.valueAt(row, m.curriculum.groupName).toString() == expected.grupa
                && plan.valueAt(row, m.curriculum.disciplineName).toString() == expected.discip
                && plan.valueAt(row, m.curriculum.teacherName).toString() == expected.prepod
                && !expected.prepod.isEmpty()
                && plan.valueAt(row, m.curriculum.consultations).toDouble() == load.consultations
                && plan.valueAt(row, m.curriculum.total).toDouble() == load.total
                && plan.valueAt(row, m.curriculum.staffRates).toDouble() == load.staffRates
                && plan.valueAt(row, m.curriculum.coursework).toInt() == load.coursework;
        if (!same && ++mismatches <= 3)
            std::fprintf(stderr, "row with ID %d differs between the readers\n", id);
    }
    findings.mismatches = mismatches;
    findings.valuesAgree = mismatches == 0;
}

void measureMemory(Findings &findings)
{
    // A first read, by a module that has not read the curriculum yet: a dataset read again fills
    // the memory of the rows it held before, which would hide what the rows take.
    DataModule fresh(env->fileName, nullptr, DataModule::Opening::AllButCurriculum);
    Dataset &plan = *fresh.curriculum.dataset;
    fresh.setYear(QVariant(env->year));
    const qint64 before = heapInUse();
    plan.open();
    const qint64 opened = heapInUse();
    findings.bytesPerRow = double(opened - before) / plan.recordCount();

    // The lookup tables are shared by every dataset that looks into a table and live in the
    // connection; whatever of them the open did not build, the first read of every lookup does.
    qint64 sum = 0;
    for (int row = 0; row < plan.rowCount(); ++row)
        for (const Field *field : {fresh.curriculum.specialtyName, fresh.curriculum.specialtyCode,
                                   fresh.curriculum.groupName, fresh.curriculum.studentCount,
                                   fresh.curriculum.disciplineName, fresh.curriculum.teacherName,
                                   fresh.curriculum.yearName})
            sum += digest(plan.valueAt(row, field));
    benchmark::DoNotOptimize(sum);
    findings.lookupBytesPerRow = double(heapInUse() - opened) / plan.recordCount();
    // The characters of texts live in the program's text pool, once for the program however
    // often they are read. All of it is counted against the curriculum, the teachers' and every
    // other table's texts included.
    findings.textPoolBytesPerRow = double(TextPool::bytesHeld()) / plan.recordCount();
}

void countScrollStatements(Findings &findings)
{
    DataModule &m = *env->module;
    Dataset &plan = *m.curriculum.dataset;
    sqlite3 *db = static_cast<SqliteDatabase &>(m.connection->database()).handle();
    const QList<const Field *> columns = visibleFields(plan);
    constexpr int FirstScreenRows = 30;

    int statements = 0;
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &countStatement, &statements);
    // Opening reads the table; the first screen reads the four looked-into tables once;
    // scrolling through every row after that must find everything in memory.
    dropPlanLookups(m);
    reopen(plan);
    findings.statementsOpen = statements;
    statements = 0;
    qint64 sum = scrollDisplayTexts(plan, columns, 0, FirstScreenRows);
    findings.statementsFirstScreen = statements;
    statements = 0;
    sum += scrollDisplayTexts(plan, columns, 0, plan.rowCount());
    findings.statementsScroll = statements;
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    benchmark::DoNotOptimize(sum);
}

// ---------------------------------------------------------------------------------------------
// The goals, each against its floor in pairs

double cpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Paired
{
    double floor = -1; // median seconds of CPU time
    double ours = -1;
    double ratio = -1; // median of ours / floor, pair by pair
    int pairs = 0;
};

// floor(i) and ours(i) in turn for i = 0 .. pairs - 1, after one run of each not counted.
Paired measurePairs(int pairs, const std::function<void(int)> &floor,
                    const std::function<void(int)> &ours)
{
    floor(0);
    ours(0);
    std::vector<double> floors, ourTimes, ratios;
    for (int i = 0; i < pairs; ++i) {
        double start = cpuSeconds();
        floor(i);
        const double f = cpuSeconds() - start;
        start = cpuSeconds();
        ours(i);
        const double o = cpuSeconds() - start;
        floors.push_back(f);
        ourTimes.push_back(o);
        if (f > 0)
            ratios.push_back(o / f);
    }
    return {median(floors), median(ourTimes), median(ratios), pairs};
}

// The four orders of the curriculum window's sort selector and the columns they sort by.
const char16_t *const SelectorOrders[]
        = {u"Semestr ASC", u"ID_spec ASC", u"ID_grupi ASC", u"ID_discip ASC"};

Paired measureSortClicks()
{
    Dataset &plan = *env->module->curriculum.dataset;
    reopen(plan);
    // The keys as a program without a data layer holds them: one plain array a column, indexed by
    // row number, in the order the rows were read.
    std::vector<std::vector<int>> keys(4);
    for (const PlanRow &row : readPlanRows(env->raw)) {
        keys[0].push_back(row.semestr);
        keys[1].push_back(row.idSpec);
        keys[2].push_back(row.idGrupi);
        keys[3].push_back(row.idDiscip);
    }
    std::vector<int> rows(keys[0].size());
    std::iota(rows.begin(), rows.end(), 0);
    // Each click sorts what the previous click left, by the next item of the selector.
    return measurePairs(
            40,
            [&](int i) {
                const std::vector<int> &key = keys[size_t(i % 4)];
                std::stable_sort(rows.begin(), rows.end(),
                                 [&key](int a, int b) { return key[size_t(a)] < key[size_t(b)]; });
                benchmark::DoNotOptimize(rows.data());
            },
            [&](int i) { plan.setSort(QString::fromUtf16(SelectorOrders[i % 4])); });
}

// The curriculum grid's filter and header sort over every row of the year.
struct GridFindings
{
    Paired search; // a keystroke in the search box, found nowhere: every shown column looked at
    Paired choosers; // a semester and a teacher chosen
    Paired lookupSort; // a header click on the teachers' column (by name), again and again
    Paired derivedSort; // on the total (calculated)
    int shownBySearch = -1;
    int shownByChoosers = -1;
    int shownByFloor = -1;
};

GridFindings measureGridFilterAndSort()
{
    DataModule &module = *env->module;
    Dataset &plan = *module.curriculum.dataset;
    reopen(plan);
    // The grid's columns, which the search box looks into.
    QList<const Field *> columns;
    for (const char *name :
         {"Semestr", "Spec", "Grupa", "Discip", "Prepod", "Lekcii", "Praktika", "Lab_rab",
          "Samost_rab", "Forma_kontr", "Kurs_rab", "Forma_obuch", "Konsult", "Zachet", "Ekzamen",
          "Kursovaya", "AuditItogo", "Itogo", "KolvoStavok"})
        columns.append(plan.fieldByName(QString::fromLatin1(name)));
    const std::vector<PlanRow> rows = readPlanRows(env->raw);
    // A semester and a teacher of some rows.
    const int teacher = rows.front().idPrepoda;
    const int semester = rows.front().semestr;
    GridFindings findings;
    std::vector<int> shown;
    shown.reserve(rows.size());
    // The floor: one pass over the rows as plain structs, testing two numbers and two texts of
    // each, keeping the numbers of the rows that pass.
    const auto plainPass = [&](int) {
        shown.clear();
        for (size_t r = 0; r < rows.size(); ++r) {
            const PlanRow &row = rows[r];
            if ((row.semestr == semester && row.idPrepoda == teacher)
                || row.assessmentForm.find("ъъ") != std::string::npos
                || row.studyForm.find("ъъ") != std::string::npos)
                shown.push_back(int(r));
        }
        benchmark::DoNotOptimize(shown.data());
    };
    CurriculumFilter search;
    findings.search = measurePairs(15, plainPass, [&](int i) {
        // Typing and erasing the last letter: each keystroke filters every row anew.
        search.text = i % 2 ? u"ъъ"_qs : u"ъъъ"_qs;
        applyCurriculumFilter(module, search, columns);
    });
    findings.shownBySearch = plan.recordCount();
    CurriculumFilter choosers;
    choosers.semester = semester;
    choosers.teacher = teacher;
    findings.choosers = measurePairs(
            15, plainPass, [&](int) { applyCurriculumFilter(module, choosers, columns); });
    findings.shownByChoosers = plan.recordCount();
    findings.shownByFloor = int(shown.size());
    applyCurriculumFilter(module, CurriculumFilter(), columns);

    // The floor of a sort: a stable sort of row numbers by a plain key array.
    std::vector<int> keys;
    for (const PlanRow &row : rows)
        keys.push_back(row.idPrepoda);
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    const auto keySort = [&](int i) {
        if (i % 2)
            std::stable_sort(order.begin(), order.end(),
                             [&keys](int a, int b) { return keys[size_t(a)] > keys[size_t(b)]; });
        else
            std::stable_sort(order.begin(), order.end(),
                             [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
        benchmark::DoNotOptimize(order.data());
    };
    findings.lookupSort = measurePairs(20, keySort, [&](int i) {
        plan.setSort(i % 2 ? u"Prepod DESC"_qs : u"Prepod ASC"_qs);
    });
    findings.derivedSort = measurePairs(
            20, keySort, [&](int i) { plan.setSort(i % 2 ? u"Itogo DESC"_qs : u"Itogo ASC"_qs); });
    plan.setSort(QString());
    return findings;
}

struct SearchFindings
{
    int teachers = 0;
    Paired keystroke; // in memory against SQLite's built-in LIKE
    double databaseKeystroke = -1; // the same search as a reopen with LIKE in the query
    double firstKeystroke = -1; // the first after opening: the names are folded then
    double clearing = -1;
    int foundInMemory = -1;
    int foundByBuiltInLike = -1;
};

// Typing the first letters of a name and erasing them, one keystroke at a time, over a file of
// 50,000 teachers.
SearchFindings measureSearch()
{
    SearchFindings findings;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Teachers.mdb"));
    DemoSizes sizes = benchSizes();
    sizes.teachers = 50000;
    sizes.curriculumRows = 5000;
    createDatabaseFile(file, &sizes);
    sqlite3 *raw = nullptr; // SQLite's own LIKE: ASCII letters only, case folded
    sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_stmt *like = nullptr;
    sqlite3_prepare_v2(raw, "SELECT ID_prepoda FROM Prepods WHERE FIO LIKE ?1", -1, &like, nullptr);
    DataModule module(file);
    Dataset &teachers = *module.teachers.dataset;
    findings.teachers = teachers.recordCount();
    const QString name
            = teachers.valueAt(teachers.recordCount() / 2, module.teachers.fullName).toString();
    QStringList typed; // what the box holds after each keystroke
    for (int n = 1; n <= 4; ++n)
        typed.append(name.left(n));
    for (int n = 3; n >= 1; --n)
        typed.append(name.left(n));
    std::vector<qint64> found;
    auto builtInLike = [&](const QString &text) {
        found.clear();
        const QByteArray pattern = (text + u'%').toUtf8();
        sqlite3_bind_text(like, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(like) == SQLITE_ROW)
            found.push_back(sqlite3_column_int64(like, 0));
        sqlite3_reset(like);
    };

    double start = cpuSeconds();
    TeacherQueries::openByName(&teachers, typed.at(0));
    findings.firstKeystroke = cpuSeconds() - start;
    findings.keystroke = measurePairs(
            3 * int(typed.size()), [&](int i) { builtInLike(typed.at(i % typed.size())); },
            [&](int i) { TeacherQueries::openByName(&teachers, typed.at(i % typed.size())); });
    TeacherQueries::openByName(&teachers, typed.at(1));
    findings.foundInMemory = teachers.recordCount();
    builtInLike(typed.at(1));
    findings.foundByBuiltInLike = int(found.size());
    start = cpuSeconds();
    TeacherQueries::openByName(&teachers, QString());
    findings.clearing = cpuSeconds() - start;

    std::vector<double> database;
    for (int i = 0; i < int(typed.size()); ++i) {
        start = cpuSeconds();
        TeacherQueries::openByNameInDatabase(&teachers, typed.at(i));
        database.push_back(cpuSeconds() - start);
    }
    findings.databaseKeystroke = median(database);
    sqlite3_finalize(like);
    sqlite3_close(raw);
    return findings;
}

// Ends a modal window at the first paint of a widget: the time from the click to the end of
// that paint.
class FirstPaint : public QObject
{
public:
    FirstPaint(QWidget *painted, QWidget *window) : m_painted(painted), m_window(window)
    {
        painted->installEventFilter(this);
    }
    ~FirstPaint() override { m_painted->removeEventFilter(this); }

    void start()
    {
        m_done = false;
        m_ms = -1;
        m_clock.start();
    }
    double milliseconds() const { return m_ms; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_painted && event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            // Runs once the paint is over.
            QTimer::singleShot(0, m_window, [this] {
                m_ms = double(m_clock.nsecsElapsed()) / 1e6;
                m_window->close();
            });
        }
        return false;
    }

private:
    QWidget *m_painted;
    QWidget *m_window;
    QElapsedTimer m_clock;
    bool m_done = true;
    double m_ms = -1;
};

struct WindowFindings
{
    double unchanged = -1; // ms, click to first paint with nothing changed since the last read
    double changed = -1; // the same after a report request read a few rows
    int unchangedReads = -1; // statements that read Uch_plan at a click with nothing changed
};

WindowFindings measureCurriculumWindow()
{
    WindowFindings findings;
    DataModule module(env->fileName);
    ReportSet reports(module);
    // The window's remembered choices go to the bench's own folder, not the user's.
    qputenv("XDG_CONFIG_HOME", env->dir.filePath(QStringLiteral("config")).toLocal8Bit());
    Settings settings;
    MainWindow window(settings);
    window.openWindows(module, reports);
    window.show();
    auto *curriculum = window.findChild<CurriculumWindow *>();
    auto *grid = curriculum
            ? curriculum->findChild<QAbstractItemView *>(QStringLiteral("curriculumGrid"))
            : nullptr;
    if (!grid)
        return findings;
    FirstPaint paint(grid->viewport(), curriculum);
    // A window that never paints is closed after a while rather than waited for.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, curriculum, [curriculum] { curriculum->close(); });
    auto click = [&] {
        paint.start();
        giveUp.start(10000);
        window.openCurriculum();
        giveUp.stop();
        return paint.milliseconds();
    };
    sqlite3 *db = static_cast<SqliteDatabase &>(module.connection->database()).handle();
    click(); // the window's first showing lays it out
    std::vector<double> unchanged, changed;
    QStringList statements;
    auto trace = [](unsigned, void *context, void *statement, void *) {
        static_cast<QStringList *>(context)->append(
                QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement))));
        return 0;
    };
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, trace, &statements);
    for (int i = 0; i < 9; ++i)
        unchanged.push_back(click());
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    findings.unchangedReads = int(statements.filter(QStringLiteral("Uch_plan")).size());
    const qint64 teacher
            = PlanQueries::teachersWithRows(module.connection->database(), module.year()).value(0);
    for (int i = 0; i < 5; ++i) {
        PlanQueries::openTeacher(module.curriculum.dataset, teacher);
        changed.push_back(click());
    }
    findings.unchanged = median(unchanged);
    findings.changed = median(changed);
    return findings;
}

struct StartupFindings
{
    double fileMegabytes = 0;
    double quickCheck = -1; // seconds
    double startup = -1; // the data module: connection, checks, every dataset open
};

StartupFindings measureStartup()
{
    StartupFindings findings;
    findings.fileMegabytes = double(QFileInfo(env->fileName).size()) / (1024 * 1024);
    std::vector<double> checks, startups;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(env->raw, "PRAGMA quick_check", -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) { }
        sqlite3_finalize(stmt);
        checks.push_back(double(clock.nsecsElapsed()) / 1e9);
    }
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        DataModule module(env->fileName);
        startups.push_back(double(clock.nsecsElapsed()) / 1e9);
    }
    findings.quickCheck = median(checks);
    findings.startup = median(startups);
    return findings;
}

// The same open from a PostgreSQL server on this machine: a cluster of the bench's own, the
// bench's file copied into it, Uch_plan opened with its lookups and calculated values from there
// and from the file in turn. Wall-clock time: the server's work is in another process.
struct ServerFindings
{
    double file = -1; // median seconds
    double server = -1;
    double ratio = -1; // median of server / file, pair by pair
    int pairs = 0;
    // The peak memory, MiB, of a process that makes a data module over the database and opens
    // Uch_plan with its lookups and calculated values; medians.
    double fileMiB = -1;
    double serverMiB = -1;
    QString failure; // why it was not measured
};

// The argument that makes this program the child of openPeakMiB(), with the database after it.
constexpr const char *OpenArgument = "--open-curriculum-of";

// A figure of /proc/self/status in KiB ("VmHWM"); -1 when it cannot be read.
long statusKiB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// The child's work: a new data module over the database, Uch_plan opened with its lookups and
// calculated values; prints the process's peak memory in KiB and exits with 0 when it could.
int openCurriculum(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        DataModule module(DatabaseLocation::parse(QString::fromUtf8(argv[2])));
        reopen(*module.curriculum.dataset);
        benchmark::DoNotOptimize(readDerivedFields(*module.curriculum.dataset));
        if (module.curriculum.dataset->recordCount() == 0)
            return 1;
    } catch (const DataError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    // The peak of this program since it started (the system's count of a child's peak includes
    // the process that started it).
    std::printf("%ld\n", statusKiB("VmHWM"));
    return 0;
}

// The peak memory, MiB, of a process of its own that does openCurriculum() over the database:
// every open starts from a fresh process, none reuses what another let go. -1 when it failed.
double openPeakMiB(const QString &database)
{
    const std::string self
            = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
    const std::string location = database.toStdString();
    const std::string output
            = QFile::encodeName(env->dir.filePath(QStringLiteral("open-peak.txt"))).toStdString();
    char *argv[] = {const_cast<char *>(self.c_str()), const_cast<char *>(OpenArgument),
                    const_cast<char *>(location.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    QFile printed(QFile::decodeName(output.c_str()));
    if (!printed.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const long peakKiB = printed.readAll().trimmed().toLong(&ok);
    return ok && peakKiB > 0 ? peakKiB / 1024.0 : -1;
}

ServerFindings measureServer(Dataset &filePlan)
{
    ServerFindings findings;
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/orventa-bench-pg-XXXXXX"));
    ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
    const QString clusterDir = dir.path() + QStringLiteral("/cluster");
    try {
        PostgresCluster::start(clusterDir);
    } catch (const std::exception &error) {
        findings.failure = QString::fromLocal8Bit(error.what());
        return findings;
    }
    const PostgresCluster::StopAtScopeExit stop(clusterDir);
    const PostgresCluster cluster(clusterDir);
    try {
        {
            PostgresDatabase admin;
            admin.open(cluster.uri(QStringLiteral("postgres")), QStringLiteral("bench"));
            admin.exec(QStringLiteral("CREATE DATABASE bench"));
        }
        const QString uri = cluster.uri(QStringLiteral("bench"));
        copyDatabase(DatabaseLocation::file(env->fileName), DatabaseLocation::server(uri));
        DataModule server(uri);
        Dataset &serverPlan = *server.curriculum.dataset;
        reopen(filePlan);
        reopen(serverPlan);
        std::vector<double> files, servers, ratios;
        for (int i = 0; i < 9; ++i) {
            QElapsedTimer clock;
            clock.start();
            reopen(filePlan);
            benchmark::DoNotOptimize(readDerivedFields(filePlan));
            const double f = double(clock.nsecsElapsed()) / 1e9;
            clock.start();
            reopen(serverPlan);
            benchmark::DoNotOptimize(readDerivedFields(serverPlan));
            const double s = double(clock.nsecsElapsed()) / 1e9;
            files.push_back(f);
            servers.push_back(s);
            ratios.push_back(s / f);
        }
        findings.file = median(files);
        findings.server = median(servers);
        findings.ratio = median(ratios);
        findings.pairs = int(ratios.size());
        std::vector<double> fileGrowth, serverGrowth;
        for (int i = 0; i < 3; ++i) {
            fileGrowth.push_back(openPeakMiB(env->fileName));
            serverGrowth.push_back(openPeakMiB(uri));
        }
        const auto failed = [](double miB) { return miB < 0; };
        if (std::none_of(fileGrowth.cbegin(), fileGrowth.cend(), failed)
            && std::none_of(serverGrowth.cbegin(), serverGrowth.cend(), failed)) {
            findings.fileMiB = median(fileGrowth);
            findings.serverMiB = median(serverGrowth);
        }
    } catch (const DataError &error) {
        findings.failure = error.message();
    }
    return findings;
}

const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], OpenArgument) == 0)
        return openCurriculum(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The curriculum window is shown off the screen unless a platform is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    Environment environment;
    env = &environment;
    if (!env->dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    env->fileName = env->dir.filePath(QStringLiteral("DataBase.mdb"));
    const DemoSizes sizes = benchSizes();
    env->rows = sizes.curriculumRows;

    Findings findings;
    try {
        createDatabaseFile(env->fileName, &sizes);

        if (sqlite3_open_v2(env->fileName.toUtf8().constData(), &env->raw,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(env->fileName));
            return 1;
        }
        {
            QSqlDatabase db
                    = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), env->qtConnection);
            db.setDatabaseName(env->fileName);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (!db.open()) {
                std::fprintf(stderr, "Qt SQLite: %s\n", qPrintable(db.lastError().text()));
                return 1;
            }
        }
        env->module = std::make_unique<DataModule>(env->fileName);
        env->year = env->module->curriculum.dataset
                            ->paramValue(QString::fromUtf16(PlanQueries::YearParameter))
                            .toLongLong();

        compareReaders(findings);
        measureMemory(findings);
        countScrollStatements(findings);

        RecordingReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();

        const double a = reporter.time("BM_A_SqliteCApi");
        const double b = reporter.time("BM_B_QtRelationalModel");
        const double c = reporter.time("BM_C_DatasetOpenRead");
        const double cCold = reporter.time("BM_C_DatasetOpenReadColdLookups");

        std::printf("\nCurriculum table, %d rows (median CPU time of one full pass)\n", env->rows);
        auto line = [](const char *what, double seconds) {
            if (seconds < 0)
                std::printf("  %-58s not run\n", what);
            else
                std::printf("  %-58s %8.1f ms\n", what, seconds * 1000);
        };
        line("(a) SQLite C API into structs", a);
        line("(b) QSqlRelationalTableModel, four relations, all fetched", b);
        line("(c) Uch_plan open + its lookup and calculated fields", c);
        line("    the same with the lookup tables read again", cCold);
        if (b > 0 && c > 0)
            std::printf("  (c)/(b) = %.2f   target <  1.00   %s\n", c / b, verdict(c / b < 1.0));
        if (a > 0 && cCold > 0 && b > 0)
            std::printf("  cold lookups: (c)/(a) = %.2f, (c)/(b) = %.2f\n", cCold / a, cCold / b);
        std::printf("  SQL statements: opening %d (the table and the tables it looks into), "
                    "first screen %d, scrolling all rows %d   target 0   %s\n",
                    findings.statementsOpen, findings.statementsFirstScreen,
                    findings.statementsScroll, verdict(findings.statementsScroll == 0));
        std::printf("  (b) and (c) values agree, calculation included: %s\n",
                    findings.valuesAgree ? "yes" : "NO");

        // The goals, each measured here against its floor, pair by pair.
        Dataset &plan = *env->module->curriculum.dataset;
        const Paired open = measurePairs(
                15,
                [](int) {
                    std::vector<PlanRow> rows = readPlanRows(env->raw);
                    benchmark::DoNotOptimize(rows.data());
                },
                [&plan](int) {
                    reopen(plan);
                    benchmark::DoNotOptimize(readDerivedFields(plan));
                });
        // Where (c)'s time goes: the stored cells alone (a dataset of the same data fields
        // without lookups or calculated fields), then with the lookups and calculations made as
        // the rows are read, then every derived value read back as a grid or a report reads it.
        Dataset storedOnly(env->module->connection, QStringLiteral("Uch_plan"));
        storedOnly.setSql(plan.sql());
        // The same year's rows as the curriculum holds.
        const QString year = QString::fromUtf16(PlanQueries::YearParameter);
        storedOnly.setParamValue(year, plan.paramValue(year));
        storedOnly.setUpdateTable(plan.updateTable());
        for (const auto &field : plan.fields())
            if (field->kind() == FieldKind::Data)
                storedOnly.addDataField(field->fieldName(), field->type(), field->size());
        const Paired stored = measurePairs(
                9,
                [](int) {
                    std::vector<PlanRow> rows = readPlanRows(env->raw);
                    benchmark::DoNotOptimize(rows.data());
                },
                [&storedOnly](int) { reopen(storedOnly); });
        if (storedOnly.rowCount() != env->rows)
            std::printf("  the stored cells alone read %d rows, not %d: that line is void\n",
                        storedOnly.rowCount(), env->rows);
        storedOnly.close();
        const Paired derived = measurePairs(
                9,
                [](int) {
                    std::vector<PlanRow> rows = readPlanRows(env->raw);
                    benchmark::DoNotOptimize(rows.data());
                },
                [&plan](int) { reopen(plan); });
        const Paired sort = measureSortClicks();
        const SearchFindings search = measureSearch();
        const GridFindings grid = measureGridFilterAndSort();
        const WindowFindings window = measureCurriculumWindow();
        const StartupFindings startup = measureStartup();
        const ServerFindings server = measureServer(plan);
        const double memory
                = findings.bytesPerRow + findings.lookupBytesPerRow + findings.textPoolBytesPerRow;

        std::printf("\nGoals, each against its floor in this run (median of the ratios of "
                    "pairs: floor, then ours)\n");
        auto goal = [](const char *what, const Paired &p, double target) {
            std::printf("  %-62s %6.2f   goal <= %.2f   %s\n", what, p.ratio, target,
                        verdict(p.ratio >= 0 && p.ratio <= target));
            std::printf("      ours %.2f ms, floor %.2f ms, %d pairs\n", p.ours * 1000,
                        p.floor * 1000, p.pairs);
        };
        goal("(c)/(a): Uch_plan open with its lookups and calculated values", open, 2.0);
        std::printf("      where it goes, each against (a) in pairs: the stored cells alone %.2f; "
                    "with the lookups and calculations made as the rows are read %.2f; the rest, "
                    "about %.2f, is reading every derived value back through QVariant as a grid "
                    "does\n",
                    stored.ratio, derived.ratio, open.ratio - derived.ratio);
        goal("sort selector click / stable sort of row numbers by a key array", sort, 3.0);
        std::printf("  %-62s %6.0f   goal <= 300    %s\n",
                    "memory a row, bytes: the open dataset, lookup tables, texts", memory,
                    verdict(memory <= 300));
        std::printf(
                "      the dataset %.0f (its lookup and calculated cells included, and the lookup "
                "tables its open builds), lookup tables built later %.0f, the text pool "
                "(every table's texts) %.0f\n",
                findings.bytesPerRow, findings.lookupBytesPerRow, findings.textPoolBytesPerRow);
        char searchLine[128];
        std::snprintf(searchLine, sizeof searchLine,
                      "name search keystroke, %d teachers / SQLite's built-in LIKE",
                      search.teachers);
        goal(searchLine, search.keystroke, 1.0);
        std::printf("      first keystroke (names folded) %.2f ms; the box cleared %.2f "
                    "ms; the same search as a reopen with LIKE in the query %.2f ms\n",
                    search.firstKeystroke * 1000, search.clearing * 1000,
                    search.databaseKeystroke * 1000);
        std::printf("      found for the same two letters: %d in memory (letter case folded), %d "
                    "by the built-in LIKE\n",
                    search.foundInMemory, search.foundByBuiltInLike);
        // A keystroke's time: what a user typing at speed does not wait for.
        const auto keystroke = [](const char *what, const Paired &p, const char *note) {
            std::printf("  %-62s %6.2f   ours %.1f ms, goal <= 50 ms   %s\n", what, p.ratio,
                        p.ours * 1000, verdict(p.ours >= 0 && p.ours <= 0.05));
            std::printf("      floor %.2f ms, %d pairs; %s\n", p.floor * 1000, p.pairs, note);
        };
        char shownNote[160];
        std::snprintf(shownNote, sizeof shownNote,
                      "rows shown: %d by the search (none is meant), %d by the choosers, %d by "
                      "the floor",
                      grid.shownBySearch, grid.shownByChoosers, grid.shownByFloor);
        keystroke("grid search box keystroke, 19 columns / a plain pass", grid.search, shownNote);
        keystroke("grid filter of semester and teacher / a plain pass", grid.choosers,
                  "the floor tests two numbers and two texts of each plain row");
        keystroke("header click, teachers by name / stable sort of a key array", grid.lookupSort,
                  "ascending and descending in turn");
        keystroke("header click, total (calculated) / stable sort of a key array", grid.derivedSort,
                  "ascending and descending in turn");
        std::printf("  %-62s %6.1f   goal <= 30 ms  %s\n",
                    "curriculum link click to first paint, nothing changed, ms", window.unchanged,
                    verdict(window.unchanged >= 0 && window.unchanged <= 30));
        std::printf("      statements reading Uch_plan at such a click: %d (goal 0, %s); after a "
                    "report request (all rows read again) %.1f ms\n",
                    window.unchangedReads, verdict(window.unchangedReads == 0), window.changed);
        std::printf("  %-62s %6.1f   (kept at start-up)\n", "PRAGMA quick_check, ms",
                    startup.quickCheck * 1000);
        std::printf("      file %.1f MB: %.1f ms a MB; start-up of the data module %.0f ms, of "
                    "which quick_check %.0f %%\n",
                    startup.fileMegabytes, startup.quickCheck * 1000 / startup.fileMegabytes,
                    startup.startup * 1000, 100 * startup.quickCheck / startup.startup);
        if (server.failure.isEmpty()) {
            std::printf("  %-62s %6.2f   goal <= 3.00   %s\n",
                        "Uch_plan open from a local PostgreSQL / from the file (wall)",
                        server.ratio, verdict(server.ratio <= 3.0));
            std::printf("      server %.1f ms, file %.1f ms, %d pairs\n", server.server * 1000,
                        server.file * 1000, server.pairs);
            if (server.fileMiB > 0 && server.serverMiB >= 0) {
                const double memoryRatio = server.serverMiB / server.fileMiB;
                std::printf("  %-62s %6.2f   goal <= 1.30   %s\n",
                            "peak memory of Uch_plan's open, from the server / from the file",
                            memoryRatio, verdict(memoryRatio <= 1.3));
                std::printf("      server %.1f MiB, file %.1f MiB (the peak of a process that "
                            "only opens it, medians of 3)\n",
                            server.serverMiB, server.fileMiB);
            } else {
                std::printf("  %-62s not measured\n", "Uch_plan open's peak memory");
            }
        } else {
            std::printf("  %-62s not run: %s\n", "Uch_plan open from a local PostgreSQL",
                        qPrintable(server.failure));
        }
    } catch (const DataError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }

    env->module.reset();
    QSqlDatabase::removeDatabase(env->qtConnection);
    sqlite3_close(env->raw);
    // A broken harness (values that differ, a trace hook that saw nothing) makes the numbers
    // meaningless; that, not a missed target, is a failure of the run.
    const bool harnessSound = findings.valuesAgree && findings.statementsOpen > 0;
    return harnessSound ? 0 : 1;
}
