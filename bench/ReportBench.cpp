// Reports at bench size, in one run, each against a floor measured in the same run.
//
// The individual plan of one teacher with 10,000 curriculum rows:
//   walk       the open dataset from the first row to the last, cursor moves only;
//   read       the same walk reading every value the report prints (the baseline of prepare);
//   prepare    the report prepared into pages (engine, expressions, totals, pages);
//   pdf floor  the pages' glyphs, laid out beforehand, drawn with QPainter into a QPdfWriter on a
//              plain file, one glyph run per font as long as the font does not change, then the
//              frame lines: what any PDF of these pages costs Qt;
//   pdf        the prepared pages exported to a PDF file;
//   rtf floor  every text of the pages written to a plain file as RTF text;
//   rtf        the prepared pages exported to an RTF file.
// Then `orventa-cli report individual-plan` as a user runs it, each run in a child process whose
// peak memory the system counts: the 10,000-row plan (--teacher) and every plan of the 100,000
// rows of the bench data (--all), to PDF and to RTF. The --all runs hold their peak against the
// one plan's. Last, the --all PDF in turns with its floor (PdfFloor.h): a writer of the same file
// given the pages prepared and laid out, which must write orventa-cli's bytes but the creation
// date; the CPU time of the whole orventa-cli run against the writer's.
//
// ORVENTA_BENCH_CLI names another orventa-cli to run instead of the one built with this benchmark
// (an earlier build, to measure what it did).
//
// Times are never compared with fixed numbers: each figure is a ratio to its floor, printed with
// its goal beside it. Exports and floors are measured in turns, pair by pair, and the median of
// the pairs' ratios is taken, so that a machine that speeds up or slows down touches both. The
// goals for speed are ratios as they were before pages were streamed: the --all PDF's pages per
// second against the PDF floor's twice what it was, the RTF's no lower.

#include "BenchDatabase.h"
#include "CliProcess.h"
#include "PdfFloor.h"
#include "RecordingReporter.h"

#include "common/Fonts.h"
#include "data/engines/Sqlite.h"
#include "data/sql/DataError.h"
#include "department/DataModule.h"
#include "department/NewDatabase.h"
#include "department/PlanQueries.h"
#include "reporting/DatasetReportSource.h"
#include "reporting/PlanTeacherSource.h"
#include "reporting/ReportSet.h"
#include "reports/PageSink.h"
#include "reports/PdfExport.h"
#include "reports/Report.h"
#include "reports/ReportError.h"
#include "reports/RtfExport.h"
#include "reports/TextLayout.h"

#include <QFile>
#include <QFileInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int PlanRows = 10000;
constexpr int Teacher = 1;

// Before pages were streamed (medians of three runs of this benchmark on the development machine,
// with the exports as they were then):
//   the exports' CPU time over their floors', 10,000-row plan in this process;
constexpr double PdfRatioBefore = 1.52;
constexpr double RtfRatioBefore = 8.44;
//   the pages per second of `--all` over the floors' pages per second.
constexpr double AllPdfRateBefore = 0.483;
constexpr double AllRtfRateBefore = 0.100;
// The goals: PDF twice as fast, RTF no slower; the --all runs' peak memory within 1.5 times the
// 10,000-row plan's; the RTF within 12 KB a page.
constexpr double AllPdfRateGoal = 2 * AllPdfRateBefore;
constexpr double PdfRatioGoal = PdfRatioBefore / 2;
constexpr double AllRtfRateGoal = AllRtfRateBefore;
constexpr double RtfRatioGoal = RtfRatioBefore;
constexpr double MemoryRatioGoal = 1.5;
constexpr double RtfBytesPerPageGoal = 12 * 1024;
// The --all PDF's CPU time within 1.6 times what a writer of the same file needs once the pages
// are prepared and laid out.
constexpr double AllPdfFloorRatioGoal = 1.6;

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
    // The fields looked up once, as the engine does.
    QList<int> fields;
    for (const QString &field : printedFields())
        fields << plan->fieldIndex(field);
    const int rates = plan->fieldIndex(QStringLiteral("KolvoStavok"));
    const int post = teacher->fieldIndex(QStringLiteral("Doljnost"));
    for (auto _ : state) {
        qsizetype characters = 0;
        for (plan->first(); !plan->eof(); plan->next()) {
            for (const int field : std::as_const(fields))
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

// A page as the PDF floor draws it.
struct FloorPage
{
    QPageLayout layout;
    // The glyph runs in report units from the paper's corner, each with the transformation that
    // puts it on the page (turned and narrowed texts).
    QList<std::pair<QTransform, QGlyphRun>> runs;
    QList<std::pair<double, QLineF>> lines; // pen width, line
};

// Frame sides joined where they continue one another on one line.
void addJoinedFrames(const PreparedPage &page, FloorPage &floor)
{
    QMap<std::tuple<double, double, bool>, QList<std::pair<double, double>>> sides;
    for (const PreparedObject &o : page.objects) {
        if (o.kind != PreparedObject::Kind::Text)
            continue;
        const QRectF &r = o.rect;
        if (o.frame & FrameSide::Left)
            sides[{o.lineWidth, r.left(), false}] << std::pair{r.top(), r.bottom()};
        if (o.frame & FrameSide::Right)
            sides[{o.lineWidth, r.right(), false}] << std::pair{r.top(), r.bottom()};
        if (o.frame & FrameSide::Top)
            sides[{o.lineWidth, r.top(), true}] << std::pair{r.left(), r.right()};
        if (o.frame & FrameSide::Bottom)
            sides[{o.lineWidth, r.bottom(), true}] << std::pair{r.left(), r.right()};
    }
    for (auto it = sides.cbegin(); it != sides.cend(); ++it) {
        const auto [width, at, horizontal] = it.key();
        QList<std::pair<double, double>> spans = it.value();
        std::sort(spans.begin(), spans.end());
        for (qsizetype i = 0; i < spans.size();) {
            const double from = spans.at(i).first;
            double to = spans.at(i).second;
            for (++i; i < spans.size() && spans.at(i).first <= to + 0.01; ++i)
                to = std::max(to, spans.at(i).second);
            floor.lines << std::pair{
                    width, horizontal ? QLineF(from, at, to, at) : QLineF(at, from, at, to)};
        }
    }
}

QList<FloorPage> floorPages(const PreparedPages &pages)
{
    TextLayouter layouter;
    QList<FloorPage> result;
    for (const PreparedPage &page : pages) {
        FloorPage floor{.layout = page.pageLayout(), .runs = {}, .lines = {}};
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions;
        const auto flush = [&] {
            if (glyphs.isEmpty())
                return;
            QGlyphRun run;
            run.setRawFont(font);
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            floor.runs << std::pair{QTransform(), run};
            glyphs.clear();
            positions.clear();
        };
        for (const PreparedObject &o : page.objects) {
            if (o.kind == PreparedObject::Kind::Line) {
                floor.lines << std::pair{o.lineWidth, o.line};
                continue;
            }
            if (o.text.isEmpty())
                continue;
            const TextLayouter::Result layout = layouter.layout(o);
            const QRectF &r = o.rect;
            QTransform box = QTransform::fromTranslate(r.left(), r.top());
            if (o.rotation == 90)
                box = QTransform(0, -1, 1, 0, r.left(), r.bottom());
            else if (o.rotation == 270)
                box = QTransform(0, 1, -1, 0, r.right(), r.top());
            else if (o.rotation == 180)
                box = QTransform(-1, 0, 0, -1, r.right(), r.bottom());
            for (const TextLayouter::Line &line : layout.lines) {
                const QTransform at = QTransform::fromScale(line.stretch, 1.0)
                        * QTransform::fromTranslate(line.baseline.x(), line.baseline.y()) * box;
                if (at.type() > QTransform::TxTranslate) {
                    flush();
                    QGlyphRun run;
                    run.setRawFont(layout.rawFont);
                    run.setGlyphIndexes(line.glyphs);
                    run.setPositions(line.positions);
                    floor.runs << std::pair{at, run};
                    continue;
                }
                if (font != layout.rawFont)
                    flush();
                font = layout.rawFont;
                glyphs += line.glyphs;
                for (const QPointF &position : line.positions)
                    positions << at.map(position);
            }
        }
        flush();
        addJoinedFrames(page, floor);
        result << floor;
    }
    return result;
}

bool writePdfFloor(const QList<FloorPage> &pages, const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QPdfWriter writer(&file);
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("bench"));
    writer.setTitle(QStringLiteral("bench"));
    writer.setPageLayout(pages.first().layout);
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::Antialiasing);
    const QTransform device = QTransform::fromScale(1200 / 96.0, 1200 / 96.0);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            writer.setPageLayout(pages.at(i).layout);
            writer.newPage();
        }
        painter.setPen(QPen(Qt::black, 1.0));
        for (const auto &[at, run] : pages.at(i).runs) {
            painter.setTransform(at * device);
            painter.drawGlyphRun(QPointF(), run);
        }
        painter.setTransform(device);
        double penWidth = -1;
        for (const auto &[width, line] : pages.at(i).lines) {
            if (width != penWidth)
                painter.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::SquareCap));
            penWidth = width;
            painter.drawLine(line);
        }
    }
    return painter.end() && file.error() == QFileDevice::NoError;
}

// Every text of the pages as RTF text, one paragraph each, on a plain file.
bool writeRtfFloor(const PreparedPages &pages, const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write("{\\rtf1\\ansi\n");
    for (const PreparedPage &page : pages) {
        for (const PreparedObject &o : page.objects) {
            if (o.kind == PreparedObject::Kind::Text)
                file.write(RtfExport::escapeText(o.text) + "\\par\n");
        }
    }
    file.write("}\n");
    return file.flush();
}

bool exportPdf(const QString &fileName)
{
    QString error;
    return PdfExport::write(env->reports->individualPlan().preparedPages(), fileName,
                            QStringLiteral("bench"), &error);
}

bool exportRtf(const QString &fileName)
{
    QString error;
    return RtfExport::write(env->reports->individualPlan().preparedPages(), fileName,
                            QStringLiteral("bench"), &error);
}

void BM_PdfFloor(benchmark::State &state)
{
    const QList<FloorPage> pages = floorPages(env->reports->individualPlan().preparedPages());
    const QString fileName = env->dir.filePath(QStringLiteral("floor.pdf"));
    for (auto _ : state) {
        if (!writePdfFloor(pages, fileName)) {
            state.SkipWithError("cannot write the floor's file");
            break;
        }
    }
    setPageCounters(state);
}

void BM_RtfFloor(benchmark::State &state)
{
    const QString fileName = env->dir.filePath(QStringLiteral("floor.rtf"));
    for (auto _ : state) {
        if (!writeRtfFloor(env->reports->individualPlan().preparedPages(), fileName)) {
            state.SkipWithError("cannot write the floor's file");
            break;
        }
    }
    setPageCounters(state);
}

BENCHMARK(BM_Walk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Prepare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RtfFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportRtf)->Unit(benchmark::kMillisecond);

// Pairs of export and floor for each ratio; of --all and floor.
constexpr int Pairs = 7;
constexpr int AllPairs = 3;

// One run of orventa-cli as a child process.
struct CliRun
{
    bool ok = false;
    QString output; // what it printed
    double peakMiB = 0.0;
    double seconds = 0.0; // wall clock
    double cpuSeconds = 0.0; // user and system, of every thread
    int pages = 0;
    qint64 fileBytes = 0;
};

CliRun runCli(const QStringList &arguments, const QString &outputFile)
{
    CliRun result;
    const QString log = env->dir.filePath(QStringLiteral("cli.log"));
    std::vector<std::string> words;
    for (const QString &argument : arguments)
        words.push_back(argument.toStdString());
    const std::optional<ChildExit> exit = runCliProcess(words, log.toStdString());
    if (!exit)
        return result;
    const rusage &usage = exit->usage;
    result.seconds = exit->seconds;
    result.peakMiB = usage.ru_maxrss / 1024.0; // kilobytes on Linux
    result.cpuSeconds = double(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6
            + double(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
    QFile printed(log);
    if (printed.open(QIODevice::ReadOnly))
        result.output = QString::fromUtf8(printed.readAll()).trimmed();
    const QRegularExpressionMatch pages
            = QRegularExpression(QStringLiteral("страниц: (\\d+)")).match(result.output);
    result.pages = pages.hasMatch() ? pages.captured(1).toInt() : 0;
    result.fileBytes = QFileInfo(outputFile).size();
    result.ok = exit->succeeded && result.pages > 0;
    return result;
}

// Every plan of the bench data.
CliRun runAll(const QString &format, const QString &benchDatabase, const QString &file)
{
    return runCli({QStringLiteral("report"), QStringLiteral("individual-plan"),
                   QStringLiteral("--all"), QStringLiteral("--") + format, file,
                   QStringLiteral("--database"), benchDatabase},
                  file);
}

struct MemoryFigures
{
    CliRun plan; // the 10,000-row plan
    CliRun all; // every plan of the bench data
};

// The 10,000-row plan and every plan of the bench data, written by orventa-cli to `format`.
std::optional<MemoryFigures> measureCli(const QString &format, const QString &planDatabase,
                                        const QString &benchDatabase)
{
    MemoryFigures figures;
    const QString planFile = env->dir.filePath(QStringLiteral("cli-plan.") + format);
    const QString allFile = env->dir.filePath(QStringLiteral("cli-all.") + format);
    figures.plan = runCli({QStringLiteral("report"), QStringLiteral("individual-plan"),
                           QStringLiteral("--teacher"), QString::number(Teacher),
                           QStringLiteral("--") + format, planFile, QStringLiteral("--database"),
                           planDatabase},
                          planFile);
    figures.all = runAll(format, benchDatabase, allFile);
    QFile::remove(planFile);
    QFile::remove(allFile);
    for (const CliRun *run : {&figures.plan, &figures.all}) {
        if (!run->ok) {
            std::fprintf(stderr, "orventa-cli failed: %s\n", qPrintable(run->output));
            return std::nullopt;
        }
    }
    return figures;
}

const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? -1 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A measured against B in turns (A B A B ...), so that a change of the machine's speed touches
// both: the median of the pairs' ratios of the times the clock gives.
struct Paired
{
    double a = -1; // seconds, medians
    double b = -1;
    double ratio = -1;
};

Paired paired(const std::function<bool()> &a, const std::function<bool()> &b, int pairs,
              double (*clock)() = &cpuSeconds)
{
    std::vector<double> as, bs, ratios;
    for (int i = 0; i < pairs; ++i) {
        const double start = clock();
        if (!a())
            return {};
        const double middle = clock();
        if (!b())
            return {};
        const double end = clock();
        as.push_back(middle - start);
        bs.push_back(end - middle);
        ratios.push_back((middle - start) / (end - middle));
    }
    return Paired{median(as), median(bs), median(ratios)};
}

// The title orventa-cli gives a report of the individual plans.
const QString AllPlansTitle = QStringLiteral("Индивидуальный план преподавателя");

// The PDF floor of `--all` (see PdfFloor.h): every plan of the bench data prepared and laid out
// as orventa-cli does it, untimed, each page written by the floor's writer as it comes, timed.
class FloorSink : public PageSink
{
public:
    explicit FloorSink(const QString &fileName)
        : m_writer(fileName, AllPlansTitle, QStringLiteral("Подсистема \"Орвента\""))
    { }

    bool addPages(const PreparedPages &pages) override
    {
        for (const PreparedPage &prepared : pages) {
            const PdfFloor::Page page = m_layout.page(prepared);
            const double start = cpuSeconds();
            m_writer.writePage(page, m_layout.fonts());
            m_writing += cpuSeconds() - start;
            ++m_pages;
        }
        return m_writer.isOpen();
    }
    bool finish() override
    {
        const double start = cpuSeconds();
        const bool written = m_writer.finish(m_layout.fonts());
        m_writing += cpuSeconds() - start;
        return written;
    }
    QString error() const override { return {}; }
    int pageCount() const override { return m_pages; }

    double writingSeconds() const { return m_writing; }
    int unsupported() const { return m_layout.unsupported(); }

private:
    PdfFloor::Layout m_layout;
    PdfFloor::Writer m_writer;
    double m_writing = 0;
    int m_pages = 0;
};

struct AllFloorRun
{
    bool ok = false;
    double writingSeconds = 0; // CPU time of the floor's writer
    double seconds = 0; // CPU time with preparing and laying out
    int pages = 0;
    int unsupported = 0;
};

AllFloorRun writeAllFloor(const QString &benchDatabase, const QString &fileName)
{
    AllFloorRun run;
    const double start = cpuSeconds();
    try {
        DataModule module(benchDatabase, nullptr, DataModule::Opening::AllButCurriculum);
        const ReportSet reports(module);
        Report &plan = reports.individualPlan();
        FloorSink sink(fileName);
        for (const qint64 teacher :
             PlanQueries::teachersWithRows(module.connection->database(), module.year())) {
            PlanQueries::openTeacher(module.curriculum.dataset, teacher);
            if (!plan.prepare(sink))
                return run;
        }
        run.ok = sink.finish();
        run.writingSeconds = sink.writingSeconds();
        run.pages = sink.pageCount();
        run.unsupported = sink.unsupported();
    } catch (const DataError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return run;
    } catch (const ReportError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return run;
    }
    run.seconds = cpuSeconds() - start;
    return run;
}

// The file's bytes with its creation date blanked.
QByteArray withoutCreationDate(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    const QByteArray mark = "/CreationDate (D:";
    const qsizetype at = bytes.lastIndexOf(mark);
    const qsizetype end = at < 0 ? -1 : bytes.indexOf(')', at);
    if (end > at)
        bytes.remove(at + mark.size(), end - at - mark.size());
    return bytes;
}

// One teacher's plan of PlanRows rows over generated data.
// The two databases: one teacher's plan of PlanRows rows, and the bench data.
void createDatabases(const QString &planDatabase, const QString &benchDatabase)
{
    DemoSizes sizes = benchSizes();
    sizes.curriculumRows = PlanRows;
    sizes.teachers = 50;
    createDatabaseFile(planDatabase, &sizes);
    {
        SqliteDatabase db;
        db.open(planDatabase, SqliteDatabase::OpenMode::ReadWriteExisting);
        db.exec(QStringLiteral("UPDATE Uch_plan SET ID_prepoda = %1").arg(Teacher));
    }
    const DemoSizes bench = benchSizes();
    createDatabaseFile(benchDatabase, &bench);
}

// Makes the databases in a child process, so that this one stays small: a child started later
// counts the memory of the process that started it in its own peak.
bool createDatabasesApart(const QString &planDatabase, const QString &benchDatabase)
{
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        int status = 0;
        try {
            createDatabases(planDatabase, benchDatabase);
        } catch (const DataError &error) {
            std::fprintf(stderr, "%s\n", error.what());
            status = 1;
        }
        std::fflush(stderr);
        _exit(status);
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One teacher's plan open and prepared.
void setUp(const QString &fileName)
{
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

    Environment environment;
    env = &environment;
    if (!env->dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString planDatabase = env->dir.filePath(QStringLiteral("DataBase.mdb"));
    const QString benchDatabase = env->dir.filePath(QStringLiteral("Bench.mdb"));
    if (!createDatabasesApart(planDatabase, benchDatabase)) {
        std::fprintf(stderr, "the databases could not be made\n");
        return 1;
    }
    // orventa-cli first, while this process is small (see createDatabasesApart()).
    std::optional<MemoryFigures> pdfRuns
            = measureCli(QStringLiteral("pdf"), planDatabase, benchDatabase);
    std::optional<MemoryFigures> rtfRuns
            = measureCli(QStringLiteral("rtf"), planDatabase, benchDatabase);
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    const double selfPeakMiB = self.ru_maxrss / 1024.0;

    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    installFontSubstitutions();
    try {
        setUp(planDatabase);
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
    const double pdfFloor = reporter.time("BM_PdfFloor");
    const double pdf = reporter.time("BM_ExportPdf");
    const double rtfFloor = reporter.time("BM_RtfFloor");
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
    line("PDF floor: the glyph runs into QPdfWriter", pdfFloor);
    line("export the pages to PDF", pdf);
    line("RTF floor: the texts as RTF text", rtfFloor);
    line("export the pages to RTF", rtf);
    if (read > 0 && prepare > 0) {
        const double ratio = prepare / read;
        std::printf("  prepare / baseline: %.2f   goal < 5   %s\n", ratio, verdict(ratio < 5));
    }
    if (walk > 0 && read > 0)
        std::printf("  baseline / cursor-only walk: %.2f\n", read / walk);

    // The exports against their floors, in pairs.
    const PreparedPages &pages = env->reports->individualPlan().preparedPages();
    const QList<FloorPage> floor = floorPages(pages);
    const QString pdfFile = env->dir.filePath(QStringLiteral("paired.pdf"));
    const QString rtfFile = env->dir.filePath(QStringLiteral("paired.rtf"));
    const QString floorFile = env->dir.filePath(QStringLiteral("paired-floor"));
    const Paired pdfPairs = paired([&] { return exportPdf(pdfFile); },
                                   [&] { return writePdfFloor(floor, floorFile); }, Pairs);
    const Paired rtfPairs = paired([&] { return exportRtf(rtfFile); },
                                   [&] { return writeRtfFloor(pages, floorFile); }, Pairs);
    const double rtfPerPage = double(QFileInfo(rtfFile).size()) / env->pages;
    std::printf("\nExports against their floors, %d pairs (medians; CPU time)\n", Pairs);
    bool sound = pdfPairs.ratio > 0 && rtfPairs.ratio > 0;
    if (sound) {
        std::printf(
                "  PDF %6.0f pages/s, floor %6.0f pages/s: %.2f   goal <= %.2f (before: %.2f)   "
                "%s\n",
                env->pages / pdfPairs.a, env->pages / pdfPairs.b, pdfPairs.ratio, PdfRatioGoal,
                PdfRatioBefore, verdict(pdfPairs.ratio <= PdfRatioGoal));
        std::printf(
                "  RTF %6.0f pages/s, floor %6.0f pages/s: %.2f   goal <= %.2f (before: %.2f)   "
                "%s\n",
                env->pages / rtfPairs.a, env->pages / rtfPairs.b, rtfPairs.ratio, RtfRatioGoal,
                RtfRatioBefore, verdict(rtfPairs.ratio <= RtfRatioGoal));
        std::printf("  RTF %.1f KB a page   goal <= %.0f KB   %s\n", rtfPerPage / 1024,
                    RtfBytesPerPageGoal / 1024, verdict(rtfPerPage <= RtfBytesPerPageGoal));
    }

    // orventa-cli as a user runs it, over the bench data: its memory from the runs above, its
    // speed from runs of --all in turns with the floor, by the clock on the wall (the user waits
    // for the whole run).
    for (const auto &[format, figures] : {std::pair{"pdf", &pdfRuns}, std::pair{"rtf", &rtfRuns}}) {
        if (!*figures) {
            sound = false;
            continue;
        }
        const bool isPdf = std::string(format) == "pdf";
        const CliRun &plan = (*figures)->plan;
        const CliRun &all = (*figures)->all;
        const QString allFile
                = env->dir.filePath(QStringLiteral("paired-all.") + QLatin1String(format));
        const Paired allPairs = paired(
                [&] { return runAll(QString::fromLatin1(format), benchDatabase, allFile).ok; },
                [&] {
                    return isPdf ? writePdfFloor(floor, floorFile)
                                 : writeRtfFloor(pages, floorFile);
                },
                AllPairs, &wallSeconds);
        QFile::remove(allFile);
        std::printf("\norventa-cli report individual-plan to %s (whole process)\n",
                    isPdf ? "PDF" : "RTF");
        std::printf("  --teacher, %6d rows, %5d pages  %7.2f s  peak %6.1f MiB\n", PlanRows,
                    plan.pages, plan.seconds, plan.peakMiB);
        std::printf("  --all,     %6d rows, %5d pages  %7.2f s  peak %6.1f MiB\n",
                    benchSizes().curriculumRows, all.pages, all.seconds, all.peakMiB);
        if (allPairs.ratio > 0) {
            // Pages per second of the whole run over what the floor writes in a second.
            const double rate = double(all.pages) / env->pages / allPairs.ratio;
            const double goal = isPdf ? AllPdfRateGoal : AllRtfRateGoal;
            std::printf("  --all %5.0f pages/s, floor %5.0f pages/s (%d pairs, medians): %.3f   "
                        "goal >= %.3f (before: %.3f)   %s\n",
                        all.pages / allPairs.a, env->pages / allPairs.b, AllPairs, rate, goal,
                        isPdf ? AllPdfRateBefore : AllRtfRateBefore, verdict(rate >= goal));
        } else {
            sound = false;
        }
        const double ratio = all.peakMiB / plan.peakMiB;
        std::printf("  --all peak / one plan's peak: %.2f   goal <= %.2f   %s\n", ratio,
                    MemoryRatioGoal, verdict(ratio <= MemoryRatioGoal));
        if (!isPdf) {
            const double perPage = double(all.fileBytes) / all.pages;
            std::printf("  --all RTF: %.1f MB, %.1f KB a page   goal <= %.0f KB   %s\n",
                        all.fileBytes / 1e6, perPage / 1024, RtfBytesPerPageGoal / 1024,
                        verdict(perPage <= RtfBytesPerPageGoal));
        }
        // A child's peak includes the memory of this process when it was started.
        if (plan.peakMiB <= selfPeakMiB) {
            std::printf("  (this process had %.1f MiB when it started them: not measured)\n",
                        selfPeakMiB);
            sound = false;
        }
    }
    // --all to PDF against the floor writing the same pages (PdfFloor.h), in turns: the CPU
    // time of the whole orventa-cli run against the floor's writer's. The floor must have written
    // orventa-cli's file, else its time tells nothing.
    {
        const QString cliFile = env->dir.filePath(QStringLiteral("floor-cli-all.pdf"));
        const QString floorFile = env->dir.filePath(QStringLiteral("floor-all.pdf"));
        std::vector<double> ours, floors, wholeFloors, ratios;
        bool same = true;
        int pages = 0;
        for (int i = 0; i < AllPairs && sound; ++i) {
            const CliRun cli = runAll(QStringLiteral("pdf"), benchDatabase, cliFile);
            const AllFloorRun floor = writeAllFloor(benchDatabase, floorFile);
            if (!cli.ok || !floor.ok || floor.writingSeconds <= 0) {
                std::fprintf(stderr, "the --all PDF or its floor could not be written\n");
                sound = false;
                break;
            }
            if (i == 0) {
                same = floor.pages == cli.pages
                        && withoutCreationDate(cliFile) == withoutCreationDate(floorFile);
                if (!same)
                    std::printf("\n  the floor's PDF is not orventa-cli's (%d of %d pages, %d "
                                "texts it cannot draw): no ratio\n",
                                floor.pages, cli.pages, floor.unsupported);
            }
            pages = cli.pages;
            ours.push_back(cli.cpuSeconds);
            floors.push_back(floor.writingSeconds);
            wholeFloors.push_back(floor.seconds);
            ratios.push_back(cli.cpuSeconds / floor.writingSeconds);
        }
        QFile::remove(cliFile);
        QFile::remove(floorFile);
        if (sound && same) {
            const double ratio = median(ratios);
            std::printf("\norventa-cli report individual-plan --all to PDF against a writer of the "
                        "same pages (%d pairs, medians; CPU time)\n",
                        AllPairs);
            std::printf("  --all %d pages: %.2f s; the floor's writer %.2f s (the same file; "
                        "%.2f s with preparing and laying out)\n",
                        pages, median(ours), median(floors), median(wholeFloors));
            std::printf("  --all / floor: %.2f   goal <= %.2f   %s\n", ratio, AllPdfFloorRatioGoal,
                        verdict(ratio <= AllPdfFloorRatioGoal));
        } else {
            sound = false;
        }
    }

    // A failed run makes the figures meaningless: that, not a missed goal, fails the bench.
    return sound ? 0 : 1;
}
