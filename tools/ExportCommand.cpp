#include "tools/ExportCommand.h"

#include "data/datasets/Dataset.h"
#include "data/schema/Schema.h"
#include "data/sql/DataError.h"
#include "department/AcademicYears.h"
#include "department/DataModule.h"
#include "exporting/DatasetSheet.h"
#include "spreadsheet/CsvWriter.h"
#include "spreadsheet/XlsxWriter.h"
#include "tools/Cli.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

using Options = Cli::TableFileArguments;

int bad(const QString &text)
{
    return Cli::badArguments(u"export: "_s + text);
}

int fail(const QString &text)
{
    Cli::printError(u"orventa-cli export: "_s + text + u'\n');
    return Cli::Failure;
}

// Takes the names from the schema, so the help and the error messages follow it when a table is
// added.
QString tableList()
{
    QStringList names;
    for (const TableDecl &table : Schema::tables())
        names.append(table.name);
    return names.join(u", "_s);
}

// Returns an empty text or what is wrong with the arguments.
QString parseOptions(const QStringList &arguments, Options &options)
{
    if (const QString error = Cli::parseTableFileArguments(arguments, options); !error.isEmpty())
        return error;
    if (options.table.isEmpty())
        return u"укажите таблицу: %1"_s.arg(tableList());
    if (!Schema::table(options.table))
        return u"нет таблицы «%1»; таблицы: %2"_s.arg(options.table, tableList());
    if (options.xlsx.isEmpty() && options.csv.isEmpty())
        return u"укажите файл: --xlsx ФАЙЛ или --csv ФАЙЛ"_s;
    if (!options.year.isEmpty()) {
        if (Schema::table(options.table)->name != u"Uch_plan")
            return u"--year относится только к таблице Uch_plan"_s;
        if (const QString error = AcademicYears::nameError(options.year); !error.isEmpty())
            return u"--year: "_s + error;
    }
    return {};
}

bool sameFile(const QString &a, const QString &b)
{
    // canonicalFilePath() resolves symbolic links but is empty for a missing file, so two missing
    // files would compare equal. Unless both exist, the absolute paths are compared instead.
    const QFileInfo first(a), second(b);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return first.absoluteFilePath() == second.absoluteFilePath();
}

Dataset *datasetOf(DataModule &module, const QString &table)
{
    for (Dataset *dataset :
         {module.disciplines.dataset, module.groups.dataset, module.faculties.dataset,
          module.departments.dataset, module.specialties.dataset, module.teachers.dataset,
          module.academicYears.dataset, module.loadNorms.dataset, module.curriculum.dataset})
        if (dataset->name().compare(table, Qt::CaseInsensitive) == 0)
            return dataset;
    if (table.compare(u"Stavki", Qt::CaseInsensitive) == 0)
        return module.employments();
    return nullptr;
}

} // namespace

QString exportSynopsis()
{
    return u"  export ТАБЛИЦА (--xlsx ФАЙЛ | --csv ФАЙЛ) [--database ФАЙЛ] [--year ГОД]\n"
           "      записать таблицу в книгу Excel или в CSV (UTF-8, разделитель «;»)\n"
           "      со столбцами, подписанными как в программе; учебный план — одного\n"
           "      учебного года (--year, по умолчанию текущий); ТАБЛИЦА — одна из:\n"
           "      "_s
            + tableList() + u"\n"_s;
}

int runExport(const QStringList &arguments)
{
    if (arguments.size() == 1 && (arguments.first() == u"--help" || arguments.first() == u"-h")) {
        Cli::printOut(u"Использование: orventa-cli\n"_s + exportSynopsis());
        return Cli::Success;
    }
    Options options;
    if (const QString error = parseOptions(arguments, options); !error.isEmpty())
        return bad(error);
    const QString output = options.xlsx.isEmpty() ? options.csv : options.xlsx;
    if (sameFile(output, options.database))
        return bad(u"файл «%1» — это файл базы данных"_s.arg(QDir::toNativeSeparators(output)));

    try {
        // The curriculum, the table that grows, is read a window of rows at a time as the file is
        // written, so that memory holds one window whatever the number of rows: the module does
        // not read it first, and of the tables it looks into only what its lookups read.
        const bool curriculum = Schema::table(options.table)->name == u"Uch_plan";
        DataModule module(options.database, nullptr,
                          curriculum ? DataModule::Opening::CurriculumLookups
                                     : DataModule::Opening::Everything);
        // The curriculum is that of one year, which every row names in its column.
        if (!options.year.isEmpty())
            module.setYear(options.year);
        Dataset *dataset = datasetOf(module, options.table);
        // A stream's groups are exported with their rows (Uch_plan's "Группы потока").
        if (!dataset)
            return fail(u"таблица %1 выгружается вместе с Uch_plan, отдельно её не выгрузить"_s.arg(
                    Schema::table(options.table)->name));
        if (dataset == module.groups.dataset) {
            // The groups dataset holds the groups of the current specialty only: all of them here.
            dataset->setMaster(nullptr, nullptr);
            dataset->close();
            dataset->open();
        }
        const TableDecl *table = Schema::table(options.table);
        const QList<DatasetSheet::ColumnChoice> columns = DatasetSheet::visibleFields(*dataset);
        const auto writeSheet = [&](const Spreadsheet::Sheet &sheet, QString *error) {
            return options.xlsx.isEmpty() ? CsvWriter::write(sheet, options.csv, error)
                                          : XlsxWriter::write({sheet}, options.xlsx, error);
        };
        QString error;
        bool written = false;
        qint64 rows = 0;
        if (curriculum) {
            const DatasetSheet::WindowedSheet sheet(*dataset, columns, table->russianName);
            written = writeSheet(sheet.sheet(), &error);
            rows = sheet.rowCount();
            // Cells that could not be read are written empty: said, as the reports say it, once
            // the rows have been read.
            Cli::warnAboutUnreadableCells(u"export"_s, sheet.unreadableCells());
        } else {
            Cli::warnAboutUnreadableCells(u"export"_s,
                                          DatasetSheet::unreadableCells(*dataset, columns));
            written = writeSheet(DatasetSheet::make(*dataset, columns, table->russianName), &error);
            rows = dataset->recordCount();
        }
        if (!written)
            return fail(error);
        Cli::printOut(u"Таблица %1 («%2») записана в %3, строк: %4\n"_s
                              .arg(table->name, table->russianName,
                                   QDir::toNativeSeparators(QFileInfo(output).absoluteFilePath()))
                              .arg(rows));
    } catch (const DataError &error) {
        return fail(error.message());
    }
    return Cli::Success;
}
