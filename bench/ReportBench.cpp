// The individual plan of one teacher with 10,000 curriculum rows, in one run:
//   walk     the open dataset from the first row to the last, cursor moves only;
//   read     the same walk reading every value the report prints (the baseline);
//   prepare  the report prepared into pages (engine, expressions, totals, pages);
//   pdf      the prepared pages written to a PDF file;
//   rtf      the prepared pages written to an RTF file.
// Pages per second and the ratios to the baseline are printed at the end; times are never
// compared with fixed numbers.

#include "BenchDatabase.h"
#include "RecordingReporter.h"

#include "common/Fonts.h"
#include "data/DataError.h"
#include "data/DataModule.h"
#include "data/PlanQueries.h"
#include "data/Sqlite.h"
#include "reporting/DatasetReportSource.h"
#include "reporting/PlanTeacherSource.h"
#include "reporting/ReportSet.h"
#include "reports/PdfExport.h"
#include "reports/Report.h"
#include "reports/ReportError.h"
#include "reports/RtfExport.h"
#include "tools/InitCommand.h"

#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int PlanRows = 10000;
constexpr int Teacher = 1;

struct Environment
{
    QTemporaryDir dir;
    std::unique_ptr<DataModule> module;
    std::unique_ptr<ReportSet> reports;
    int pages = 0;
};

Environment *env = nullptr;

// The plan's fields that its cells print; the staff rates are read as values, as their format
// needs.
const QStringList &printedFields()
{
    static const QStringList fields{
            QStringLiteral("Shifr_spec"),  QStringLiteral("Forma_obuch"),
            QStringLiteral("Discip"),      QStringLiteral("Semestr"),
            QStringLiteral("Kolvo_studs"), QStringLiteral("Lekcii"),
            QStringLiteral("Praktika"),    QStringLiteral("Lab_rab"),
            QStringLiteral("Konsult"),     QStringLiteral("Zachet"),
            QStringLiteral("Ekzamen"),     QStringLiteral("Kursovaya"),
            QStringLiteral("Samost_rab"),  QStringLiteral("AuditItogo"),
            QStringLiteral("Itogo"),       QStringLiteral("Prepod"),
    };
    return fields;
}

void setPageCounters(benchmark::State &state)
{
    state.counters["pages/s"]
            = benchmark::Counter(double(env->pages), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Walk(benchmark::State &state)
{
    ReportDataSource *plan = &env->reports->planSource();
    for (auto _ : state) {
        int rows = 0;
        for (plan->first(); !plan->eof(); plan->next())
            ++rows;
        benchmark::DoNotOptimize(rows);
    }
}

void BM_Read(benchmark::State &state)
{
    ReportDataSource *plan = &env->reports->planSource();
    ReportDataSource *teacher = &env->reports->planTeacherSource();
    const QStringList &fields = printedFields();
    const QString rates = QStringLiteral("KolvoStavok");
    const QString post = QStringLiteral("Doljnost");
    for (auto _ : state) {
        qsizetype characters = 0;
        for (plan->first(); !plan->eof(); plan->next()) {
            for (const QString &field : fields)
                characters += plan->displayText(field).size();
            characters += plan->value(rates).toString().size();
            characters += teacher->displayText(post).size();
        }
        benchmark::DoNotOptimize(characters);
    }
}

void BM_Prepare(benchmark::State &state)
{
    Report *report = &env->reports->individualPlan();
    for (auto _ : state) {
        report->clearPreparedPages();
        report->prepare();
        benchmark::DoNotOptimize(report->preparedPages().size());
    }
    setPageCounters(state);
}

using ExportWriter = bool (*)(const PreparedPages &pages, const QString &fileName,
                              const QString &title, QString *error, const ReportProgress &progress);

// The prepared pages written again and again to one file of the temporary folder.
void exportPages(benchmark::State &state, ExportWriter write, const QString &fileName)
{
    const PreparedPages &pages = env->reports->individualPlan().preparedPages();
    const QString file = env->dir.filePath(fileName);
    for (auto _ : state) {
        QString error;
        if (!write(pages, file, QStringLiteral("bench"), &error, {})) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
    }
    setPageCounters(state);
}

void BM_ExportPdf(benchmark::State &state)
{
    exportPages(state, &PdfExport::write, QStringLiteral("plan.pdf"));
}

void BM_ExportRtf(benchmark::State &state)
{
    exportPages(state, &RtfExport::write, QStringLiteral("plan.rtf"));
}

BENCHMARK(BM_Walk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Prepare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportRtf)->Unit(benchmark::kMillisecond);

// One teacher's plan of PlanRows rows over generated data.
void setUp()
{
    const QString fileName = env->dir.filePath(QStringLiteral("DataBase.mdb"));
    DemoSizes sizes = benchSizes();
    sizes.curriculumRows = PlanRows;
    sizes.teachers = 50;
    createDatabaseFile(fileName, &sizes);
    {
        SqliteDatabase db;
        db.open(fileName, SqliteDatabase::OpenMode::ReadWriteExisting);
        db.exec(QStringLiteral("UPDATE Uch_plan SET ID_prepoda = %1").arg(Teacher));
    }
    env->module = std::make_unique<DataModule>(fileName);
    env->reports = std::make_unique<ReportSet>(*env->module);
    PlanQueries::openTeacher(env->module->curriculum.dataset, Teacher);
    if (env->module->curriculum.dataset->recordCount() != PlanRows)
        throw DataError(QStringLiteral("the plan has %1 rows")
                                .arg(env->module->curriculum.dataset->recordCount()));
    Report *report = &env->reports->individualPlan();
    report->prepare();
    env->pages = int(report->preparedPages().size());
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    installFontSubstitutions();

    Environment environment;
    env = &environment;
    if (!env->dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    try {
        setUp();
    } catch (const DataError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    } catch (const ReportError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double walk = reporter.time("BM_Walk");
    const double read = reporter.time("BM_Read");
    const double prepare = reporter.time("BM_Prepare");
    const double pdf = reporter.time("BM_ExportPdf");
    const double rtf = reporter.time("BM_ExportRtf");
    std::printf("\nIndividual plan, %d rows, %d pages (CPU time of one pass)\n", PlanRows,
                env->pages);
    auto line = [](const char *what, double seconds) {
        if (seconds < 0)
            std::printf("  %-44s not run\n", what);
        else
            std::printf("  %-44s %8.1f ms %10.0f pages/s\n", what, seconds * 1000,
                        env->pages / seconds);
    };
    line("walk the rows (cursor only)", walk);
    line("walk reading every printed value (baseline)", read);
    line("prepare the report", prepare);
    line("export the pages to PDF", pdf);
    line("export the pages to RTF", rtf);
    if (read > 0 && prepare > 0) {
        const double ratio = prepare / read;
        std::printf("  prepare / baseline: %.2f (target under 5): %s\n", ratio,
                    ratio < 5 ? "met" : "NOT met");
    }
    if (read > 0 && prepare > 0 && pdf > 0)
        std::printf("  prepare and PDF / baseline: %.2f\n", (prepare + pdf) / read);
    if (walk > 0 && read > 0)
        std::printf("  baseline / cursor-only walk: %.2f\n", read / walk);
    return 0;
}
