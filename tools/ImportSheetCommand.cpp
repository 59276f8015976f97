/*
 * Loads a spreadsheet into one table of the database in two steps: SheetImport::prepare works out
 * a plan from the sheet and the table's dataset, and SheetImport::apply writes that plan. Before
 * that the arguments are checked, the sheet is read into memory and a DataModule is opened on the
 * database. The plan is printed between the two steps, and a dry run stops there.
 */
#include "tools/ImportSheetCommand.h"

#include "data/datasets/Dataset.h"
#include "data/schema/Schema.h"
#include "data/sql/DataError.h"
#include "department/AcademicYears.h"
#include "department/DataModule.h"
#include "importing/SheetImport.h"
#include "spreadsheet/SheetReader.h"
#include "tools/Cli.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Extends the arguments of the shared parser, so that Cli::parseTableFileArguments can fill the
// base part while this command adds its own switch.
struct Options : Cli::TableFileArguments
{
    bool dryRun = false;
};

// The tables a list window edits, as export names them.
const QStringList &importedTables()
{
    // These spellings are the ones the rest of the file compares with, and their order is that of
    // the help and the error texts.
    static const QStringList tables{u"Fakultets"_s,  u"Kafedri"_s, u"Specials"_s, u"Grups"_s,
                                    u"Disciplins"_s, u"Prepods"_s, u"Uch_plan"_s};
    return tables;
}

// Finds the table whatever the case of the letters and returns its listed spelling: "grups" gives
// "Grups". An empty result means that the table cannot be imported.
QString tableName(const QString &given)
{
    for (const QString &table : importedTables()) {
        if (table.compare(given, Qt::CaseInsensitive) == 0)
            return table;
    }
    return {};
}

QString parseOptions(const QStringList &arguments, Options &options)
{
    // The callback is offered arguments and answers true for the one it takes as its own.
    // "--dry-run=1" has a value, so it is declined.
    const QString error
            = Cli::parseTableFileArguments(arguments, options, [&](const Cli::Argument &argument) {
                  if (argument.name != u"--dry-run" || argument.hasValue)
                      return false;
                  options.dryRun = true;
                  return true;
              });
    if (!error.isEmpty())
        return error;
    const QString tables = importedTables().join(u", "_s);
    if (options.table.isEmpty())
        return u"укажите таблицу: %1"_s.arg(tables);
    if (tableName(options.table).isEmpty())
        return u"в таблицу «%1» загрузить нельзя; таблицы: %2"_s.arg(options.table, tables);
    // From here on the name has the listed spelling, so the exact comparison with "Uch_plan" below
    // also holds for a user who typed "uch_plan".
    options.table = tableName(options.table);
    if (options.xlsx.isEmpty() && options.csv.isEmpty())
        return u"укажите файл: --xlsx ФАЙЛ или --csv ФАЙЛ"_s;
    if (!options.year.isEmpty()) {
        if (options.table != u"Uch_plan")
            return u"--year относится только к таблице Uch_plan"_s;
        if (const QString error = AcademicYears::nameError(options.year); !error.isEmpty())
            return u"--year: "_s + error;
    }
    return {};
}

// Picks the module's dataset whose name matches the table, ignoring case; the pointer is to the
// module's own dataset, and nullptr means that none matched.
Dataset *datasetOf(DataModule &module, const QString &table)
{
    for (Dataset *dataset :
         {module.disciplines.dataset, module.groups.dataset, module.faculties.dataset,
          module.departments.dataset, module.specialties.dataset, module.teachers.dataset,
          module.curriculum.dataset})
        if (dataset->name().compare(table, Qt::CaseInsensitive) == 0)
            return dataset;
    return nullptr;
}

} // namespace

QString importSheetSynopsis()
{
    return u"  import ТАБЛИЦА (--xlsx ФАЙЛ | --csv ФАЙЛ) [--year ГОД] [--dry-run]\n"
           "              [--database ФАЙЛ|URI]\n"
           "      загрузить в таблицу книгу Excel или CSV в столбцах выгрузки (export):\n"
           "      строки с кодом изменяют свою строку, без кода добавляются; сначала\n"
           "      печатается, что будет добавлено и изменено, затем все записывается\n"
           "      одной транзакцией; --dry-run  только напечатать; ТАБЛИЦА — одна из:\n"
           "      "_s
            + importedTables().join(u", "_s) + u"\n"_s;
}

int runImportSheet(const QStringList &arguments)
{
    if (arguments.size() == 1 && (arguments.first() == u"--help" || arguments.first() == u"-h")) {
        Cli::printOut(u"Использование: orventa-cli\n"_s + importSheetSynopsis());
        return Cli::Success;
    }
    Options options;
    if (const QString error = parseOptions(arguments, options); !error.isEmpty())
        return Cli::badArguments(u"import: "_s + error);
    // Shared by the two ways to fail after the arguments are accepted: an unreadable sheet,
    // reported through a text, and a DataError, reported by exception.
    const auto fail = [](const QString &text) {
        Cli::printError(u"orventa-cli import: "_s + text + u'\n');
        return Cli::Failure;
    };
    // The file first: one that cannot be read opens no database.
    SheetReader::Table sheet;
    QString error;
    // An empty xlsx name means CSV was asked for, since parseOptions has made sure that one of the
    // two is given.
    const bool read = options.xlsx.isEmpty() ? SheetReader::readCsv(options.csv, &sheet, &error)
                                             : SheetReader::readXlsx(options.xlsx, &sheet, &error);
    if (!read)
        return fail(error);
    try {
        DataModule module(options.database);
        // Must come before prepare, which is handed module.year(). Without --year the module keeps
        // the year it chose itself.
        if (!options.year.isEmpty())
            module.setYear(options.year);
        Dataset *dataset = datasetOf(module, options.table);
        if (dataset == module.groups.dataset) {
            // The groups dataset holds the groups of the current specialty only: all of them here.
            dataset->setMaster(nullptr, nullptr);
            // Closed and opened again so that the rows are read anew without the master; prepare
            // below works on this dataset.
            dataset->close();
            dataset->open();
        }
        // Only works out the plan; the writing is left to apply, so the description can be printed
        // first.
        const SheetImport::Plan plan = SheetImport::prepare(*dataset, sheet, {}, module.year());
        Cli::printOut(SheetImport::describe(plan));
        if (options.dryRun) {
            Cli::printOut(u"Ничего не записано (--dry-run).\n"_s);
            return Cli::Success;
        }
        // Gets the very plan that was printed, so what the user has read is what is being applied.
        SheetImport::apply(*dataset, plan);
        // The counts come from the plan and are printed only after apply has returned; a DataError
        // from it skips this line.
        Cli::printOut(u"Записано: добавлено строк %1, изменено %2.\n"_s
                              .arg(plan.count(SheetImport::Outcome::Added))
                              .arg(plan.count(SheetImport::Outcome::Changed)));
    } catch (const DataError &dataError) {
        return fail(dataError.message());
    }
    return Cli::Success;
}
