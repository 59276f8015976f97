// The exports of orventa-cli at bench size, each against a floor measured in the same run.
//
//   export Uch_plan --csv   against a plain loop over SQLite's C API that joins the curriculum
//                           with its looked-up tables, calculates the teaching load with the
//                           program's formula (computeTeachingLoad) and writes the same CSV bytes
//                           (the bench checks that they are the same);
//   export Uch_plan --xlsx  against libxlsxwriter in constant-memory mode writing the same cells,
//                           types and number formats from the same loop.
//
// Both sides run as child processes, the export and its floor in turns (export, floor, export,
// ...), so that a machine that speeds up or slows down touches both; the time is the wall clock's
// (the user waits for the whole run) and the figure is the median of the pairs' ratios. Each
// child's peak memory is what the system counts for it (wait4). The goals: each export within
// 1.3 times its floor's time, and at most 64 MiB of memory whatever the number of rows.
//
// ORVENTA_BENCH_ROWS sets the number of curriculum rows (100,000 by default; the teachers, groups,
// disciplines and specialties grow with it: 50,000 teachers at 1,000,000 rows).
// ORVENTA_BENCH_DATABASE names the database file to measure on: the bench data is made there first
// when there is no such file (and kept, to measure an earlier build on the same rows).
// ORVENTA_BENCH_CLI names another orventa-cli to run instead of the one built with this benchmark
// (an earlier build, to measure what it did). ORVENTA_BENCH_KEEP names a folder that keeps the last
// export and floor of each format (export.csv, floor.xlsx, ...), to compare the workbooks cell by
// cell (tests/xlsx_dump.py).

#include "BenchDatabase.h"
#include "CliProcess.h"

#include "data/sql/DataError.h"
#include "department/LoadNorms.h"
#include "department/NewDatabase.h"
#include "department/TeachingLoad.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr double RatioGoal = 1.3;
constexpr double PeakGoalMiB = 64;
constexpr int Pairs = 3;

int benchRows()
{
    const int rows = qEnvironmentVariableIntValue("ORVENTA_BENCH_ROWS");
    return rows > 0 ? rows : 100000;
}

DemoSizes sizesFor(int rows)
{
    DemoSizes sizes = benchSizes();
    const double scale = double(rows) / sizes.curriculumRows;
    if (scale > 1) {
        sizes.specialties = int(sizes.specialties * scale);
        sizes.groups = int(sizes.groups * scale);
        sizes.disciplines = int(sizes.disciplines * scale);
        sizes.teachers = int(sizes.teachers * scale);
    }
    sizes.curriculumRows = rows;
    return sizes;
}

// A child process's run: whether it succeeded, its wall time and its peak memory.
struct Run
{
    bool ok = false;
    double seconds = 0;
    double peakMiB = 0;
};

// What a child's exit tells: nothing when it could not be started or waited for.
Run runOf(const std::optional<ChildExit> &exit)
{
    Run run;
    if (!exit)
        return run;
    run.seconds = exit->seconds;
    run.peakMiB = exit->usage.ru_maxrss / 1024.0; // kilobytes on Linux
    run.ok = exit->succeeded;
    return run;
}

Run runCli(const std::vector<std::string> &arguments, const std::string &log)
{
    return runOf(runCliProcess(arguments, log));
}

// A function run in a child process of its own.
Run runApart(const std::function<bool()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return {};
    if (pid == 0) {
        bool ok = false;
        try {
            ok = work();
        } catch (const DataError &error) {
            std::fprintf(stderr, "%s\n", error.what());
        }
        std::fflush(stderr);
        _exit(ok ? 0 : 1);
    }
    return runOf(waitForChild(pid, start));
}

// The curriculum rows of a year joined with what they look up, by key.
constexpr const char *JoinedRows = R"(
SELECT u.ID, u.Semestr, s.Name_spec, s.Shifr_spec, g.Name_grupi, g.Kolvo_studs, d.Name_discip,
       u.ID_prepoda, p.FIO, u.Lekcii, u.Praktika, u.Lab_rab, u.Samost_rab, u.Forma_kontr,
       u.Kurs_rab, u.Forma_obuch, y.Name_year, u.Needs_review, u.Podgrupp, u.Podgrupp_vsego,
       u.Kurs_proekt, u.Kontr_rab, u.RGR, u.VKR_studs, u.GEK_studs, u.Aspiranty, u.Magistranty,
       u.Uch_praktika, u.Proizv_praktika, u.Konsult_hand, u.Ekzamen_hand, u.Zachet_hand
FROM Uch_plan u
LEFT JOIN Specials s ON s.ID_spec = u.ID_spec
LEFT JOIN Grups g ON g.ID_grupi = u.ID_grupi
LEFT JOIN Disciplins d ON d.ID_discip = u.ID_discip
LEFT JOIN Prepods p ON p.ID_prepoda = u.ID_prepoda
LEFT JOIN AcademicYears y ON y.ID_year = u.ID_year
WHERE u.ID_year = ?1
ORDER BY u.ID)";

enum Column {
    Id,
    Semester,
    SpecialtyName,
    SpecialtyCode,
    GroupName,
    Students,
    DisciplineName,
    TeacherId,
    TeacherName,
    Lectures,
    Practicals,
    Labs,
    Independent,
    AssessmentForm,
    Coursework,
    StudyForm,
    YearName,
    NeedsReview,
    Subgroups,
    StreamSubgroups,
    CourseProject,
    ControlWork,
    CalculationWork,
    ThesisStudents,
    ExamBoardStudents,
    Postgraduates,
    Masters,
    TeachingPractice,
    WorkPractice,
    ConsultationsByHand,
    ExaminationsByHand,
    CreditByHand
};

// The streams of more than one group, every row's: the groups' names by name, ", " between, and
// their students.
constexpr const char *StreamGroups = R"(
SELECT l.ID_plan, g.Name_grupi, g.Kolvo_studs FROM Uch_plan_grups l
LEFT JOIN Grups g ON g.ID_grupi = l.ID_grupi
WHERE l.ID_plan IN (SELECT ID_plan FROM Uch_plan_grups GROUP BY ID_plan HAVING COUNT(*) > 1)
ORDER BY l.ID_plan, g.Name_grupi, l.ID_grupi)";

struct Stream
{
    int groups = 0;
    long long students = 0;
    std::string names;
};

// The export's heading (DatasetSheet's titles of the curriculum's visible fields) and the
// columns' widths in characters (the fields' display widths).
struct HeadingColumn
{
    const char *title;
    double width;
};
constexpr HeadingColumn Heading[] = {
        {"Семестр", 12},
        {"Специальность", 30},
        {"Шифр специальности", 50},
        {"Группа", 24},
        {"Кол-во студ.", 10},
        {"Дисциплина", 24},
        {"Код преподавателя", 10},
        {"Преподаватель", 50},
        {"Лекции", 12},
        {"Практика", 12},
        {"Лаб. работа", 12},
        {"Консультация", 10},
        {"Зачет", 10},
        {"Экзамен", 10},
        {"Курсовые работы", 10},
        {"Самост. работа", 12},
        {"Аудиторные", 10},
        {"ИТОГО", 10},
        {"Форма контроля", 26},
        {"Курсовая работа", 9},
        {"Форма обучения", 23},
        {"Кол-во ставок", 4},
        {"Учебный год", 10},
        {"Проверить", 9},
        {"Группы потока", 24},
        {"Групп в потоке", 8},
        {"Студентов в потоке", 8},
        {"Подгрупп (ведёт)", 8},
        {"Подгрупп в потоке", 8},
        {"Курсовой проект", 9},
        {"Контрольная работа", 9},
        {"РГР", 9},
        {"Студентов ВКР", 8},
        {"Студентов ГЭК", 8},
        {"Аспирантов", 8},
        {"Магистрантов", 8},
        {"Учебная практика", 10},
        {"Производственная практика", 10},
        {"Консультации (вручную)", 10},
        {"Экзамен (вручную)", 10},
        {"Зачет (вручную)", 10},
        {"Зачет с оценкой", 10},
        {"Курсовые проекты", 10},
        {"Контрольные работы", 10},
        {"РГР, часов", 10},
        {"ВКР", 10},
        {"ГЭК", 10},
        {"Руководство аспирантами", 10},
        {"Руководство магистрантами", 10},
};
constexpr int ExportColumns = int(std::size(Heading));
// The heading row's height in points: its longest title wrapped in its column, 15 points a line.
constexpr double HeadingPoints = 60;

// What the floors share: the database, the year and its norms, the streams, the rows' statement.
struct Source
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *rows = nullptr;
    LoadNorms norms;
    std::unordered_map<sqlite3_int64, Stream> streams;

    ~Source()
    {
        sqlite3_finalize(rows);
        sqlite3_close(db);
    }

    bool open(const std::string &fileName, const std::string &yearName)
    {
        if (sqlite3_open_v2(fileName.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            return false;
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT ID_year FROM AcademicYears WHERE Name_year = ?1", -1,
                               &statement, nullptr)
            != SQLITE_OK)
            return false;
        sqlite3_bind_text(statement, 1, yearName.c_str(), -1, SQLITE_STATIC);
        const sqlite3_int64 year
                = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
        sqlite3_finalize(statement);
        return readNorms(year) && readStreams()
                && sqlite3_prepare_v2(db, JoinedRows, -1, &rows, nullptr) == SQLITE_OK
                && sqlite3_bind_int64(rows, 1, year) == SQLITE_OK;
    }

    // The year's norms, every one the program stores; a year without a row has the defaults.
    bool readNorms(sqlite3_int64 year)
    {
        std::string sql = "SELECT ";
        const QList<NormDecl> &declared = Norms::declarations();
        for (qsizetype i = 0; i < declared.size(); ++i)
            sql += (i ? ", " : "") + declared.at(i).column.toStdString();
        sql += " FROM LoadNorms WHERE ID_year = ?1";
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            return false;
        sqlite3_bind_int64(statement, 1, year);
        if (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList texts;
            for (int i = 0; i < int(declared.size()); ++i) {
                const auto *text
                        = reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
                texts << (text ? QString::fromUtf8(text).trimmed() : QString());
            }
            norms = Norms::fromTexts(texts);
        }
        sqlite3_finalize(statement);
        return true;
    }

    bool readStreams()
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, StreamGroups, -1, &statement, nullptr) != SQLITE_OK)
            return false;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            Stream &stream = streams[sqlite3_column_int64(statement, 0)];
            ++stream.groups;
            stream.students += sqlite3_column_int64(statement, 2);
            if (!stream.names.empty())
                stream.names += ", ";
            if (const auto *name
                = reinterpret_cast<const char *>(sqlite3_column_text(statement, 1)))
                stream.names += name;
        }
        sqlite3_finalize(statement);
        return true;
    }

    bool isNull(int column) const { return sqlite3_column_type(rows, column) == SQLITE_NULL; }
    int integer(int column) const { return sqlite3_column_int(rows, column); }
    const char *text(int column) const
    {
        return reinterpret_cast<const char *>(sqlite3_column_text(rows, column));
    }
    int bytes(int column) const { return sqlite3_column_bytes(rows, column); }
    const char *yesNo(int column) const
    {
        return isNull(column) ? "" : integer(column) ? "Да" : "Нет";
    }

    const Stream *stream() const
    {
        if (streams.empty())
            return nullptr;
        const auto found = streams.find(sqlite3_column_int64(rows, Id));
        return found == streams.end() ? nullptr : &found->second;
    }

    // Hours set by hand: a text that is not a number is none.
    std::optional<double> byHand(int column) const
    {
        if (isNull(column))
            return std::nullopt;
        const QString text = QString::fromUtf8(this->text(column), bytes(column));
        return text.trimmed().isEmpty() ? std::nullopt : Norms::parseHours(text);
    }

    TeachingLoad load(const Stream *stream) const
    {
        TeachingLoadInput input;
        const QString studyForm = QString::fromUtf8(text(StudyForm), bytes(StudyForm));
        const QString assessment = QString::fromUtf8(text(AssessmentForm), bytes(AssessmentForm));
        const QString coursework = QString::fromUtf8(yesNo(Coursework));
        input.studyForm = studyForm;
        input.assessmentForm = assessment;
        input.hasCoursework = coursework;
        input.lectures = integer(Lectures);
        input.practicals = integer(Practicals);
        input.labs = integer(Labs);
        input.independentWork = integer(Independent);
        input.studentCount = integer(Students);
        if (stream) {
            input.groupCount = stream->groups;
            input.studentCount = int(stream->students);
        }
        input.courseProject = integer(CourseProject) != 0;
        input.controlWork = integer(ControlWork) != 0;
        input.calculationWork = integer(CalculationWork) != 0;
        input.thesisStudents = integer(ThesisStudents);
        input.examBoardStudents = integer(ExamBoardStudents);
        input.postgraduates = integer(Postgraduates);
        input.masters = integer(Masters);
        input.teachingPractice = integer(TeachingPractice);
        input.workPractice = integer(WorkPractice);
        input.consultationsByHand = byHand(ConsultationsByHand);
        input.examinationByHand = byHand(ExaminationsByHand);
        input.creditByHand = byHand(CreditByHand);
        return computeTeachingLoad(input, norms);
    }
};

// The current row's cells in the export's columns, handed to a writer of cells.
template<class Cells>
void writeRow(const Source &source, Cells &cells)
{
    const Stream *stream = source.stream();
    const TeachingLoad load = source.load(stream);
    cells.integer(Semester);
    cells.text(SpecialtyName);
    cells.text(SpecialtyCode);
    cells.text(GroupName);
    cells.integer(Students);
    cells.text(DisciplineName);
    cells.integer(TeacherId);
    cells.text(TeacherName);
    for (int column : {Lectures, Practicals, Labs})
        cells.integer(column);
    for (double value : {load.consultations, load.creditTest, load.examination, load.coursework})
        cells.number(value);
    cells.integer(Independent);
    cells.number(load.classroomTotal);
    cells.number(load.total);
    cells.text(AssessmentForm);
    cells.yesNo(Coursework);
    cells.text(StudyForm);
    cells.number(load.staffRates);
    cells.text(YearName);
    cells.yesNo(NeedsReview);
    // The stream's groups, else the row's group: a calculated text, empty where the name is null.
    if (stream)
        cells.string(stream->names);
    else
        cells.calculatedText(GroupName);
    cells.count(stream ? stream->groups : 1);
    cells.count(stream ? stream->students : source.integer(Students));
    cells.integer(Subgroups);
    cells.integer(StreamSubgroups);
    for (int column : {CourseProject, ControlWork, CalculationWork})
        cells.yesNo(column);
    for (int column : {ThesisStudents, ExamBoardStudents, Postgraduates, Masters, TeachingPractice,
                       WorkPractice})
        cells.integer(column);
    for (int column : {ConsultationsByHand, ExaminationsByHand, CreditByHand})
        cells.text(column);
    for (double value :
         {load.gradedCredit, load.courseProject, load.controlWork, load.calculationWork,
          load.thesis, load.examBoard, load.postgraduates, load.masters})
        cells.number(value);
}

// A number with up to 15 significant digits, no exponent, a decimal comma.
int shownText(double value, char *out)
{
    char digits[40];
    std::snprintf(digits, sizeof digits, "%.15g", value);
    char *e = std::strchr(digits, 'e');
    int n = 0;
    if (!e) {
        for (const char *p = digits; *p; ++p)
            out[n++] = *p == '.' ? ',' : *p;
        return n;
    }
    const int exponent = std::atoi(e + 1);
    *e = 0;
    const char *p = digits;
    if (*p == '-')
        out[n++] = *p++;
    std::string mantissa;
    for (; *p; ++p)
        if (*p != '.')
            mantissa += *p;
    if (exponent < 0) {
        out[n++] = '0';
        out[n++] = ',';
        for (int i = -1; i > exponent; --i)
            out[n++] = '0';
        for (char c : mantissa)
            out[n++] = c;
    } else {
        for (int i = 0; i <= exponent; ++i)
            out[n++] = i < int(mantissa.size()) ? mantissa[i] : '0';
        if (int(mantissa.size()) > exponent + 1) {
            out[n++] = ',';
            for (int i = exponent + 1; i < int(mantissa.size()); ++i)
                out[n++] = mantissa[i];
        }
    }
    return n;
}

// The export's CSV: ";" between the fields of a record, CRLF after it, quotes where needed.
struct CsvCells
{
    const Source &source;
    std::string line;
    bool first = true;

    void separate()
    {
        if (!first)
            line += ';';
        first = false;
    }
    void endRecord()
    {
        line += "\r\n";
        first = true;
    }
    void quoted(const char *text, size_t size)
    {
        if (!text)
            return;
        bool quote = size > 0
                && (text[0] == ' ' || text[0] == '\t' || text[size - 1] == ' '
                    || text[size - 1] == '\t');
        for (size_t i = 0; i < size && !quote; ++i)
            quote = text[i] == ';' || text[i] == '"' || text[i] == '\n' || text[i] == '\r';
        if (!quote) {
            line.append(text, size);
            return;
        }
        line += '"';
        for (size_t i = 0; i < size; ++i) {
            if (text[i] == '"')
                line += '"';
            line += text[i];
        }
        line += '"';
    }
    void count(long long value)
    {
        separate();
        char digits[24];
        line.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    }
    void integer(int column)
    {
        if (source.isNull(column))
            separate();
        else
            count(source.integer(column));
    }
    void text(int column)
    {
        separate();
        quoted(source.text(column), size_t(source.bytes(column)));
    }
    void string(const std::string &text)
    {
        separate();
        quoted(text.data(), text.size());
    }
    void calculatedText(int column) { text(column); }
    void yesNo(int column)
    {
        separate();
        line += source.yesNo(column);
    }
    void number(double value)
    {
        separate();
        char out[400];
        line.append(out, size_t(shownText(value, out)));
    }
};

bool writeCsvFloor(const std::string &database, const std::string &year, const std::string &out)
{
    Source source;
    if (!source.open(database, year))
        return false;
    FILE *file = std::fopen(out.c_str(), "wb");
    if (!file)
        return false;
    CsvCells csv{source, "\xEF\xBB\xBF"};
    for (const HeadingColumn &column : Heading) {
        csv.separate();
        csv.quoted(column.title, std::strlen(column.title));
    }
    csv.endRecord();
    while (sqlite3_step(source.rows) == SQLITE_ROW) {
        writeRow(source, csv);
        csv.endRecord();
        if (csv.line.size() > 64 * 1024) {
            std::fwrite(csv.line.data(), 1, csv.line.size(), file);
            csv.line.clear();
        }
    }
    std::fwrite(csv.line.data(), 1, csv.line.size(), file);
    return std::fclose(file) == 0;
}

// The export's cells: whole numbers as numbers in the format "0", other numbers rounded to what
// they show in the general format, texts in the text format, an empty text a blank in it, a null
// a blank in the general format; every cell framed and centred upright.
struct XlsxCells
{
    const Source &source;
    lxw_worksheet *sheet;
    lxw_format *whole;
    lxw_format *general;
    lxw_format *texts;
    lxw_row_t row = 1;
    lxw_col_t column = 0;

    void endRecord()
    {
        ++row;
        column = 0;
    }
    void blank(lxw_format *format) { worksheet_write_blank(sheet, row, column++, format); }
    void string(const char *value, lxw_format *format)
    {
        if (!value)
            blank(general);
        else if (!*value)
            blank(format);
        else
            worksheet_write_string(sheet, row, column++, value, format);
    }
    void count(long long value)
    {
        worksheet_write_number(sheet, row, column++, double(value), whole);
    }
    void integer(int c)
    {
        if (source.isNull(c))
            blank(general);
        else
            count(source.integer(c));
    }
    void text(int c) { string(source.text(c), texts); }
    void string(const std::string &value) { string(value.c_str(), texts); }
    void calculatedText(int c)
    {
        const char *value = source.text(c);
        string(value ? value : "", texts);
    }
    void yesNo(int c) { string(source.isNull(c) ? nullptr : source.yesNo(c), texts); }
    void number(double value)
    {
        char digits[40];
        std::snprintf(digits, sizeof digits, "%.15g", value);
        worksheet_write_number(sheet, row, column++, std::strtod(digits, nullptr), general);
    }
};

bool writeXlsxFloor(const std::string &database, const std::string &year, const std::string &out,
                    const std::string &folder)
{
    Source source;
    if (!source.open(database, year))
        return false;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char *>(folder.c_str());
    lxw_workbook *book = workbook_new_opt(out.c_str(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Учебный план");
    const auto cellFormat = [&](const char *numbers) {
        lxw_format *f = workbook_add_format(book);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        format_set_border(f, LXW_BORDER_THIN);
        if (numbers)
            format_set_num_format(f, numbers);
        return f;
    };
    lxw_format *heading = cellFormat("@");
    format_set_bold(heading);
    format_set_align(heading, LXW_ALIGN_CENTER);
    format_set_text_wrap(heading);
    XlsxCells cells{source, sheet, cellFormat("0"), cellFormat(nullptr), cellFormat("@")};
    worksheet_set_row(sheet, 0, HeadingPoints, nullptr);
    for (int c = 0; c < ExportColumns; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), Heading[c].title, heading);
    while (sqlite3_step(source.rows) == SQLITE_ROW) {
        writeRow(source, cells);
        cells.endRecord();
    }
    for (int c = 0; c < ExportColumns; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), Heading[c].width, nullptr);
    worksheet_freeze_panes(sheet, 1, 0);
    worksheet_set_paper(sheet, 9);
    worksheet_set_landscape(sheet);
    const double margin = 10 / 25.4;
    worksheet_set_margins(sheet, margin, margin, margin, margin);
    worksheet_fit_to_pages(sheet, 1, 0);
    worksheet_repeat_rows(sheet, 0, 0);
    return workbook_close(book) == LXW_NO_ERROR;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? -1 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Compared a piece at a time: this process must stay small (see main()).
bool sameBytes(const std::string &a, const std::string &b)
{
    QFile first(QString::fromStdString(a)), second(QString::fromStdString(b));
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly)
        || first.size() != second.size())
        return false;
    while (!first.atEnd()) {
        if (first.read(1 << 20) != second.read(1 << 20))
            return false;
    }
    return true;
}

QByteArray fileBytes(const std::string &fileName)
{
    QFile file(QString::fromStdString(fileName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}

} // namespace

int main()
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const int rows = benchRows();
    const std::string folder = dir.path().toStdString();
    const QString given = qEnvironmentVariable("ORVENTA_BENCH_DATABASE");
    const std::string database = given.isEmpty() ? folder + "/Bench.mdb" : given.toStdString();
    // Made in a child process, so that this one stays small: a child started later counts the
    // memory of the process that started it in its own peak.
    const Run made
            = QFile::exists(QString::fromStdString(database)) ? Run{true, 0, 0} : runApart([&] {
                  const DemoSizes sizes = sizesFor(rows);
                  createDatabaseFile(QString::fromStdString(database), &sizes);
                  return true;
              });
    if (!made.ok) {
        std::fprintf(stderr, "the database could not be made\n");
        return 1;
    }
    std::string year;
    int yearRows = 0;
    {
        sqlite3 *db = nullptr;
        sqlite3_stmt *statement = nullptr;
        sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(db,
                           "SELECT Name_year, count(*) FROM AcademicYears y JOIN Uch_plan u "
                           "ON u.ID_year = y.ID_year GROUP BY y.ID_year ORDER BY count(*) DESC "
                           "LIMIT 1",
                           -1, &statement, nullptr);
        if (sqlite3_step(statement) == SQLITE_ROW) {
            year = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
            yearRows = sqlite3_column_int(statement, 1);
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }
    std::printf("orventa-cli export Uch_plan, %d curriculum rows of %s (%.1f MB), %d pairs\n",
                yearRows, year.c_str(), QFile(QString::fromStdString(database)).size() / 1e6,
                Pairs);

    const QString keep = qEnvironmentVariable("ORVENTA_BENCH_KEEP");
    bool sound = true;
    for (const char *format : {"csv", "xlsx"}) {
        const bool csv = std::strcmp(format, "csv") == 0;
        const std::string exported = folder + "/export." + format;
        const std::string floorFile = folder + "/floor." + format;
        const std::string log = folder + "/cli.log";
        std::vector<double> ratios, exportTimes, floorTimes;
        double exportPeak = 0, floorPeak = 0;
        for (int pair = 0; pair < Pairs; ++pair) {
            const Run run = runCli({"export", "Uch_plan", std::string("--") + format, exported,
                                    "--database", database, "--year", year},
                                   log);
            const Run floor = runApart([&] {
                return csv ? writeCsvFloor(database, year, floorFile)
                           : writeXlsxFloor(database, year, floorFile, folder);
            });
            if (!run.ok || !floor.ok) {
                std::fprintf(stderr, "%s failed: %s\n", run.ok ? "the floor" : "orventa-cli",
                             fileBytes(log).constData());
                sound = false;
                break;
            }
            exportTimes.push_back(run.seconds);
            floorTimes.push_back(floor.seconds);
            ratios.push_back(run.seconds / floor.seconds);
            exportPeak = std::max(exportPeak, run.peakMiB);
            floorPeak = std::max(floorPeak, floor.peakMiB);
        }
        if (ratios.empty())
            continue;
        std::printf("\n%s\n", csv ? "CSV" : "XLSX");
        if (csv) {
            const bool same = sameBytes(exported, floorFile);
            std::printf("  floor's bytes the export's: %s\n", same ? "yes" : "NO");
            sound = sound && same;
        }
        const double ratio = median(ratios);
        std::printf("  export %7.2f s, floor %7.2f s (medians): %.2f   goal <= %.1f   %s\n",
                    median(exportTimes), median(floorTimes), ratio, RatioGoal,
                    verdict(ratio <= RatioGoal));
        std::printf("  export's peak memory %6.1f MiB   goal <= %.0f MiB   %s   (floor's %.1f "
                    "MiB)\n",
                    exportPeak, PeakGoalMiB, verdict(exportPeak <= PeakGoalMiB), floorPeak);
        if (keep.isEmpty()) {
            std::remove(exported.c_str());
            std::remove(floorFile.c_str());
        } else {
            for (const std::string &file : {exported, floorFile}) {
                const QString name = QString::fromStdString(file);
                const QString kept = keep + u'/' + QFileInfo(name).fileName();
                QFile::remove(kept);
                QFile::rename(name, kept);
            }
        }
    }
    // A failed run or a floor of other bytes makes the figures meaningless: that, not a missed
    // goal, fails the bench.
    return sound ? 0 : 1;
}
