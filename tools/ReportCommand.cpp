#include "tools/ReportCommand.h"

#include "common/Fonts.h"
#include "data/datasets/Connection.h"
#include "data/datasets/Dataset.h"
#include "data/schema/UnreadableCells.h"
#include "data/sql/DataError.h"
#include "department/AcademicYears.h"
#include "department/DataModule.h"
#include "department/DepartmentQueries.h"
#include "department/PlanQueries.h"
#include "reporting/DepartmentLoadReport.h"
#include "reporting/DistributedLoad.h"
#include "reporting/DistributedLoadReport.h"
#include "reporting/ReportSet.h"
#include "reports/PageSink.h"
#include "reports/PdfExport.h"
#include "reports/Report.h"
#include "reports/ReportError.h"
#include "reports/RtfExport.h"
#include "reports/RunFiles.h"
#include "tools/Cli.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

enum class Kind {
    SemesterPlan,
    IndividualPlan,
    TeacherCard,
    Teachers,
    DistributedLoad,
    DepartmentLoad
};

struct KindInfo
{
    const char16_t *name;
    Kind kind;
    const char16_t *title; // of the exported document
    QStringList options; // the options of the report besides the output and the database
};

const QList<KindInfo> &kinds()
{
    static const QList<KindInfo> all{
            {u"semester-plan",
             Kind::SemesterPlan,
             u"Учебный план группы за семестр",
             {u"--semester"_s, u"--group"_s}},
            {u"individual-plan",
             Kind::IndividualPlan,
             u"Индивидуальный план преподавателя",
             {u"--teacher"_s, u"--all"_s}},
            {u"teacher-card", Kind::TeacherCard, u"Карточка преподавателя", {u"--teacher"_s}},
            {u"teachers", Kind::Teachers, u"Список преподавателей", {}},
            {u"distributed-load",
             Kind::DistributedLoad,
             u"Индивидуальная распределенная нагрузка",
             {u"--teacher"_s, u"--all"_s}},
            {u"department-load",
             Kind::DepartmentLoad,
             u"Распределение учебной нагрузки кафедры",
             {u"--department"_s}},
    };
    return all;
}

struct Options
{
    const KindInfo *kind = nullptr;
    std::optional<int> semester;
    std::optional<int> group;
    std::optional<int> teacher;
    std::optional<int> department;
    bool all = false;
    QString year; // empty: the current academic year
    QString pdf;
    QString rtf;
    QString xlsx;
    QString pdfDir; // a file per teacher
    QString rtfDir;
    QString database = u"DataBase.mdb"_s;

    // The file or folder written.
    QString output() const
    {
        for (const QString &place : {pdf, rtf, xlsx, pdfDir, rtfDir})
            if (!place.isEmpty())
                return place;
        return {};
    }
    bool toFolder() const { return !pdfDir.isEmpty() || !rtfDir.isEmpty(); }
};

const QStringList Outputs{u"--pdf"_s, u"--rtf"_s, u"--xlsx"_s, u"--pdf-dir"_s, u"--rtf-dir"_s};

const QString NotFound = u"Данные соответствующие запросу не найдены"_s;

// A failure after the arguments were accepted: the message and status 1.
int fail(const QString &text)
{
    Cli::printError(u"orventa-cli report: "_s + text + u'\n');
    return Cli::Failure;
}

int bad(const QString &text)
{
    return Cli::badArguments(u"report: "_s + text);
}

std::optional<int> positiveNumber(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1)
        return std::nullopt;
    return value;
}

// Parses the arguments after the report's kind. Returns an empty text or what is wrong.
QString parseOptions(const QStringList &arguments, Options &options)
{
    QStringList seen;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        Cli::Argument argument = Cli::splitArgument(arguments.at(i));
        const QString &name = argument.name;
        const QString &value = argument.value;
        const bool output = Outputs.contains(name);
        const bool common = name == u"--database" || name == u"--year";
        if (!options.kind->options.contains(name) && !output && !common) {
            if (!name.startsWith(u'-'))
                return u"лишний аргумент «%1»"_s.arg(name);
            return u"%1: неизвестный параметр «%2»"_s.arg(QString::fromUtf16(options.kind->name),
                                                          name);
        }
        const bool secondOutput = output
                && std::any_of(Outputs.begin(), Outputs.end(),
                               [&seen](const QString &other) { return seen.contains(other); });
        if (seen.contains(name) || secondOutput)
            return output ? u"укажите один файл: --pdf, --rtf или --xlsx (или одну папку: "
                            "--pdf-dir или --rtf-dir)"_s
                          : u"параметр %1 указан дважды"_s.arg(name);
        seen << name;

        if (name == u"--all") {
            if (argument.hasValue)
                return u"параметр --all не принимает значения"_s;
            options.all = true;
            continue;
        }
        if (const QString error = Cli::takeValue(arguments, i, argument); !error.isEmpty())
            return error;

        if (name == u"--pdf") {
            options.pdf = value;
        } else if (name == u"--rtf") {
            options.rtf = value;
        } else if (name == u"--xlsx") {
            options.xlsx = value;
        } else if (name == u"--pdf-dir") {
            options.pdfDir = value;
        } else if (name == u"--rtf-dir") {
            options.rtfDir = value;
        } else if (name == u"--database") {
            options.database = value;
        } else if (name == u"--year") {
            if (const QString error = AcademicYears::nameError(value); !error.isEmpty())
                return u"--year: "_s + error;
            options.year = value;
        } else {
            const std::optional<int> number = positiveNumber(value);
            if (!number)
                return u"%1: «%2» — нужно целое положительное число"_s.arg(name, value);
            if (name == u"--semester") {
                if (*number > 10)
                    return u"--semester: семестр — число от 1 до 10, а не %1"_s.arg(value);
                options.semester = number;
            } else if (name == u"--group") {
                options.group = number;
            } else if (name == u"--department") {
                options.department = number;
            } else {
                options.teacher = number;
            }
        }
    }

    if (options.output().isEmpty())
        return u"укажите файл отчета: --pdf ФАЙЛ, --rtf ФАЙЛ или --xlsx ФАЙЛ"_s;
    if (options.toFolder() && !options.all)
        return u"--pdf-dir и --rtf-dir — для individual-plan --all: файл на каждого "
               "преподавателя"_s;
    switch (options.kind->kind) {
    case Kind::SemesterPlan:
        if (!options.semester || !options.group)
            return u"semester-plan: укажите --semester N и --group КОД"_s;
        break;
    case Kind::IndividualPlan:
        if (options.teacher.has_value() == options.all)
            return u"individual-plan: укажите либо --teacher КОД, либо --all"_s;
        break;
    case Kind::TeacherCard:
        if (!options.teacher)
            return u"teacher-card: укажите --teacher КОД"_s;
        break;
    case Kind::Teachers:
        break;
    case Kind::DistributedLoad:
        if (options.teacher.has_value() == options.all)
            return u"distributed-load: укажите либо --teacher КОД, либо --all"_s;
        if (options.toFolder())
            return u"--pdf-dir и --rtf-dir — для individual-plan --all"_s;
        break;
    case Kind::DepartmentLoad:
        break;
    }
    return {};
}

bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo first(a), second(b);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return first.absoluteFilePath() == second.absoluteFilePath();
}

Report &reportOf(const ReportSet &reports, Kind kind)
{
    switch (kind) {
    case Kind::SemesterPlan:
        return reports.semesterPlan();
    case Kind::IndividualPlan:
        return reports.individualPlan();
    case Kind::TeacherCard:
        return reports.teacherCard();
    case Kind::DistributedLoad:
        return reports.distributedLoad().report();
    case Kind::DepartmentLoad:
        return reports.departmentLoad().report();
    case Kind::Teachers:
        break;
    }
    return reports.teachersList();
}

QString writeFailure(const QString &output, const QString &reason)
{
    return u"не удалось записать «%1»: %2"_s.arg(QDir::toNativeSeparators(output), reason);
}

// The teachers of a report by teacher: with --all those `all` lists (none: NotFound), else the
// one of --teacher, which the teachers' dataset is moved to. Returns an empty text or why there
// is nobody to print.
QString chooseTeachers(Dataset &teachers, const Options &options,
                       const std::function<QList<qint64>()> &all, QList<qint64> &ids)
{
    if (options.all) {
        ids = all();
        return ids.isEmpty() ? NotFound : QString();
    }
    if (!teachers.locate(u"ID_prepoda"_s, *options.teacher))
        return u"преподаватель с кодом %1 не найден"_s.arg(*options.teacher);
    ids = {*options.teacher};
    return {};
}

// Prepares the report as the program shows it: `run` prepares one run of it (into the output
// or into the report's pages) and returns an empty text or why the output could not be written.
// Returns an empty text, or why nothing can be printed or the output not be written.
QString prepare(DataModule &module, const ReportSet &reports, const Options &options,
                const std::function<QString()> &run)
{
    Dataset *teachers = module.teachers.dataset;
    switch (options.kind->kind) {
    case Kind::SemesterPlan:
        if (!PlanQueries::groupExists(module.connection->database(), *options.group))
            return u"группа с кодом %1 не найдена"_s.arg(*options.group);
        PlanQueries::openGroupSemester(module.curriculum.dataset, *options.semester,
                                       *options.group);
        if (module.curriculum.dataset->isEmpty())
            return NotFound;
        return run();
    case Kind::IndividualPlan: {
        const auto withRows = [&] {
            return PlanQueries::teachersWithRows(module.connection->database(), module.year());
        };
        QList<qint64> ids;
        if (const QString error = chooseTeachers(*teachers, options, withRows, ids);
            !error.isEmpty())
            return error;
        // One plan after another, each on pages of its own, written as they are made (to a file,
        // or a file each): memory holds one page, whatever the number of plans. A workbook holds
        // the plans' pages until its sheets are made.
        for (const qint64 id : std::as_const(ids)) {
            PlanQueries::openTeacher(module.curriculum.dataset, id);
            if (module.curriculum.dataset->isEmpty())
                return NotFound;
            if (const QString error = run(); !error.isEmpty())
                return error;
        }
        return {};
    }
    case Kind::TeacherCard:
        if (!teachers->locate(u"ID_prepoda"_s, *options.teacher))
            return u"преподаватель с кодом %1 не найден"_s.arg(*options.teacher);
        return run();
    case Kind::Teachers:
        if (teachers->isEmpty())
            return u"Нет записей в таблице для отчета"_s;
        return run();
    case Kind::DistributedLoad: {
        const auto ofYear = [&] {
            return DepartmentQueries::teachersOfYear(module.connection->database(), module.year());
        };
        QList<qint64> ids;
        if (const QString error = chooseTeachers(*teachers, options, ofYear, ids); !error.isEmpty())
            return error;
        for (const qint64 id : std::as_const(ids)) {
            reports.distributedLoad().setTeacher(DistributedLoad::read(module, id));
            if (const QString error = run(); !error.isEmpty())
                return error;
        }
        return {};
    }
    case Kind::DepartmentLoad: {
        Database &db = module.connection->database();
        QList<qint64> ids;
        if (options.department) {
            if (!DepartmentQueries::departmentExists(db, *options.department))
                return u"кафедра с кодом %1 не найдена"_s.arg(*options.department);
            ids << *options.department;
        } else {
            ids = DepartmentQueries::departments(db);
            if (ids.isEmpty())
                return u"Нет записей в таблице для отчета"_s;
        }
        for (const qint64 id : std::as_const(ids)) {
            reports.departmentLoad().setDepartment(id);
            if (const QString error = run(); !error.isEmpty())
                return error;
        }
        return {};
    }
    }
    return {};
}

// The output file, opened when the first page comes and put in place by finish(); for a folder,
// a file per run, named after the run's title, put in place when every one is complete.
std::unique_ptr<PageSink> outputSink(const Options &options, const QString &title,
                                     const Report &report)
{
    const QStringList fonts = RtfExport::fontFamilies(report.reportTemplate());
    if (options.toFolder()) {
        const bool pdf = !options.pdfDir.isEmpty();
        RunFiles::FolderSink::MakeSink file
                = [pdf, fonts, &report](const QString &fileName) -> std::unique_ptr<PageSink> {
            if (pdf)
                return std::make_unique<PdfExport::FileSink>(fileName, report.title());
            return std::make_unique<RtfExport::FileSink>(fileName, report.title(), fonts);
        };
        return std::make_unique<RunFiles::FolderSink>(pdf ? options.pdfDir : options.rtfDir,
                                                      pdf ? u"pdf"_s : u"rtf"_s, std::move(file),
                                                      [&report] { return report.title(); });
    }
    if (!options.rtf.isEmpty())
        return std::make_unique<RtfExport::FileSink>(options.rtf, title, fonts);
    return std::make_unique<PdfExport::FileSink>(options.pdf, title);
}

} // namespace

QString reportSynopsis()
{
    return u"  report semester-plan --semester N --group КОД ВЫВОД\n"
           "  report individual-plan (--teacher КОД | --all) ВЫВОД\n"
           "  report teacher-card --teacher КОД ВЫВОД\n"
           "  report teachers ВЫВОД\n"
           "  report distributed-load (--teacher КОД | --all) ВЫВОД\n"
           "  report department-load [--department КОД] ВЫВОД\n"
           "      записать отчет программы в файл; ВЫВОД: --pdf ФАЙЛ, --rtf ФАЙЛ или\n"
           "      --xlsx ФАЙЛ (книга Excel: лист на каждый план)\n"
           "      [--database ФАЙЛ]  база данных (по умолчанию DataBase.mdb в текущем каталоге)\n"
           "      [--year ГОД]  учебный год планов, например 2026/2027 (по умолчанию текущий,\n"
           "             а если его нет в базе, последний начавшийся)\n"
           "      --all  индивидуальные планы всех преподавателей, у которых есть строки\n"
           "             учебного плана, один за другим в одном файле, или с --pdf-dir ПАПКА,\n"
           "             --rtf-dir ПАПКА каждый в свой файл в папке, названный по преподавателю\n"
           "      distributed-load  индивидуальная распределенная нагрузка за год: строки по\n"
           "             семестрам и ставкам, итоги, плановые часы и разница; --all — всех\n"
           "             преподавателей со строками учебного плана\n"
           "      department-load  распределение учебной нагрузки кафедры за год: строка на\n"
           "             преподавателя и вид занятости, итоги кафедры, доля лекций докторов и\n"
           "             кандидатов наук; без --department — каждой кафедры по очереди\n"_s;
}

int runReport(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return bad(u"не указан отчет"_s);
    const QString &kindName = arguments.first();
    if (kindName == u"--help" || kindName == u"-h") {
        Cli::printOut(u"Использование: orventa-cli\n"_s + reportSynopsis());
        return Cli::Success;
    }
    Options options;
    for (const KindInfo &kind : kinds()) {
        if (kindName == QString::fromUtf16(kind.name))
            options.kind = &kind;
    }
    if (!options.kind)
        return bad(u"неизвестный отчет «%1»"_s.arg(kindName));
    if (const QString error = parseOptions(arguments.mid(1), options); !error.isEmpty())
        return bad(error);
    const QString output = options.output();
    if (!options.toFolder() && sameFile(output, options.database))
        return bad(
                u"файл отчета «%1» — это файл базы данных"_s.arg(QDir::toNativeSeparators(output)));
    // Fonts and PDF need the GUI application object (main() makes one, offscreen if need be).
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return fail(u"отчеты требуют QGuiApplication"_s);
    installFontSubstitutions();

    try {
        // Every teacher's plan reads the curriculum rows of one teacher after another: the
        // module does not read all of them first, so that memory holds one plan's rows, whatever
        // the number of plans. The cells it cannot read are then those of the plans' rows.
        const bool plans = options.kind->kind == Kind::IndividualPlan && options.all;
        DataModule module(options.database, nullptr,
                          plans ? DataModule::Opening::AllButCurriculum
                                : DataModule::Opening::Everything);
        // Without --year the module stands on the current year (the latest begun when the
        // current one is not stored).
        if (!options.year.isEmpty())
            module.setYear(options.year);
        // Cells the datasets could not read print empty: said once, and the report is written.
        // For plans, once their rows have been read.
        const auto noteUnreadableCells = [&] {
            Cli::warnAboutUnreadableCells(u"report"_s, module.connection->unreadableCells());
        };
        if (!plans)
            noteUnreadableCells();
        const ReportSet reports(module);
        Report &report = reportOf(reports, options.kind->kind);
        const QString shownOutput = QDir::toNativeSeparators(QFileInfo(output).absoluteFilePath());
        if (!options.xlsx.isEmpty()) {
            // The workbook's sheets are made of the prepared pages, a sheet per run.
            const QString error = prepare(module, reports, options, [&report]() -> QString {
                report.prepare();
                return {};
            });
            if (plans)
                noteUnreadableCells();
            if (!error.isEmpty())
                return fail(error);
            QString reason;
            if (!report.spreadsheetWriter()(report, options.xlsx, &reason))
                return fail(reason);
            Cli::printOut(u"Отчет записан в %1, листов: %2\n"_s.arg(shownOutput)
                                  .arg(report.runs().size()));
            return Cli::Success;
        }
        // A file not finished (a failure, an error of the data) is dropped with the sink, and an
        // earlier file of its name stays as it was; a folder keeps none of the new files.
        const std::unique_ptr<PageSink> sink
                = outputSink(options, QString::fromUtf16(options.kind->title), report);
        const auto failure = [&](const QString &reason) {
            return options.toFolder() ? reason : writeFailure(output, reason);
        };
        const QString error = prepare(module, reports, options, [&]() -> QString {
            if (!report.prepare(*sink))
                return failure(sink->error());
            return {};
        });
        if (plans)
            noteUnreadableCells();
        if (!error.isEmpty())
            return fail(error);
        if (!sink->finish())
            return fail(failure(sink->error()));
        if (const auto *folder = dynamic_cast<const RunFiles::FolderSink *>(sink.get())) {
            QString text
                    = u"Отчеты записаны в папку %1, файлов: %2, страниц: %3\n"_s.arg(shownOutput)
                              .arg(folder->written().size())
                              .arg(sink->pageCount());
            for (const QString &file : folder->written())
                text += u"  "_s + QFileInfo(file).fileName() + u'\n';
            Cli::printOut(text);
            return Cli::Success;
        }
        Cli::printOut(
                u"Отчет записан в %1, страниц: %2\n"_s.arg(shownOutput).arg(sink->pageCount()));
    } catch (const DataError &error) {
        return fail(error.message());
    } catch (const ReportError &error) {
        return fail(error.message());
    }
    return Cli::Success;
}
