// orventa-cli copy against what the engines' own tools need to move the same rows, in one run:
//   into a server: copyDatabase from the bench file into an empty server database, against psql
//     restoring a data-only dump of the same rows (pg_dump --data-only of the declared tables)
//     into the schema init makes;
//   into a file: copyDatabase from that server into a new file, against SQLite's
//     INSERT … SELECT from the bench file attached to a new file of init's schema, emptied; and
//     the same copy from the bench file, for comparison.
// Wall-clock time (the server's work is in another process), pairs of floor then ours, the
// median of the ratios. --rows N sizes the data set (100,000 curriculum rows by default, the
// other tables in proportion); --linearity M also copies into a file three times at M rows and
// gives the growth of the median time against the growth of the rows; --keep 1 leaves the bench
// file (and the rest of the bench's folder) for profiling by hand.

#include "BenchDatabase.h"

#include "data/engines/Postgres.h"
#include "data/schema/Schema.h"
#include "data/sql/DataError.h"
#include "data/sql/DatabaseLocation.h"
#include "department/NewDatabase.h"
#include "tests/PostgresCluster.h"
#include "tools/CopyCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

DemoSizes sizesFor(int rows)
{
    DemoSizes sizes = benchSizes();
    const double scale = double(rows) / sizes.curriculumRows;
    const auto scaled = [scale](int n) { return std::max(1, int(n * scale + 0.5)); };
    sizes.specialties = scaled(sizes.specialties);
    sizes.groups = scaled(sizes.groups);
    sizes.disciplines = scaled(sizes.disciplines);
    sizes.teachers = scaled(sizes.teachers);
    sizes.curriculumRows = rows;
    return sizes;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Paired
{
    double floor = -1; // median seconds
    double ours = -1;
    double ratio = -1; // median of ours / floor, pair by pair
    int pairs = 0;
};

// Each side gets a fresh target from prepare (not timed), then runs; cleanup (not timed) after.
struct Side
{
    std::function<void(int)> prepare;
    std::function<void(int)> run;
    std::function<void(int)> cleanup;
};

double timed(const Side &side, int i)
{
    side.prepare(i);
    QElapsedTimer clock;
    clock.start();
    side.run(i);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    side.cleanup(i);
    return seconds;
}

Paired measurePairs(int pairs, const Side &floor, const Side &ours)
{
    std::vector<double> floors, ourTimes, ratios;
    for (int i = 0; i < pairs; ++i) {
        const double f = timed(floor, i);
        const double o = timed(ours, i);
        floors.push_back(f);
        ourTimes.push_back(o);
        ratios.push_back(o / f);
    }
    return {median(floors), median(ourTimes), median(ratios), pairs};
}

void check(sqlite3 *db, int code)
{
    if (code != SQLITE_OK && code != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// SQLite's own copy: every declared table's rows by INSERT … SELECT from the source attached,
// into a new file of init's schema with its starting year and norms removed, in one
// transaction.
void insertSelect(const QString &source, const QString &target)
{
    createDatabaseFile(target, nullptr);
    sqlite3 *db = nullptr;
    check(db,
          sqlite3_open_v2(QFile::encodeName(target).constData(), &db, SQLITE_OPEN_READWRITE,
                          nullptr));
    QByteArray sql = "ATTACH '" + QFile::encodeName(source).replace("'", "''")
            + "' AS source; BEGIN; DELETE FROM LoadNorms; DELETE FROM AcademicYears;";
    for (const TableDecl &table : Schema::tables()) {
        QStringList names;
        for (const ColumnDecl &column : table.columns)
            names.append(u'"' + column.name + u'"');
        const QString columns = names.join(QStringLiteral(", "));
        sql += QStringLiteral(" INSERT INTO main.\"%1\" (%2) SELECT %2 FROM source.\"%1\";")
                       .arg(table.name, columns)
                       .toUtf8();
    }
    sql += " COMMIT;";
    const int code = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error(message);
    }
    sqlite3_close(db);
}

// A program of the server's client tools; its standard output to outFile when given.
void runClient(const QString &program, const QStringList &arguments, const QString &outFile = {})
{
    QProcess process;
    if (!outFile.isEmpty())
        process.setStandardOutputFile(outFile);
    process.start(QStringLiteral("/usr/lib/postgresql/15/bin/") + program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        throw std::runtime_error(QString(program + QStringLiteral(" failed: ")
                                         + QString::fromLocal8Bit(process.readAllStandardError()))
                                         .toStdString());
}

void execOn(const QString &uri, const QString &sql)
{
    PostgresDatabase db;
    db.open(uri, uri);
    db.exec(sql);
}

const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}

void printGoal(const char *what, const Paired &p, double goal)
{
    std::printf("  %-58s %6.2f   goal <= %.2f   %s\n", what, p.ratio, goal,
                verdict(p.ratio >= 0 && p.ratio <= goal));
    std::printf("      ours %.2f s, floor %.2f s, %d pairs\n", p.ours, p.floor, p.pairs);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rows = 100000;
    int linearityRows = 0;
    int pairs = 3;
    bool keep = false;
    const QStringList arguments = app.arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments.at(i) == u"--rows")
            rows = arguments.at(i + 1).toInt();
        else if (arguments.at(i) == u"--linearity")
            linearityRows = arguments.at(i + 1).toInt();
        else if (arguments.at(i) == u"--pairs")
            pairs = arguments.at(i + 1).toInt();
        else if (arguments.at(i) == u"--keep")
            keep = arguments.at(i + 1) == u"1";
    }
    if (rows < 1 || pairs < 1 || linearityRows < 0 || arguments.size() % 2 == 0) {
        std::fprintf(
                stderr,
                "usage: orventa-bench-copy [--rows N] [--pairs K] [--linearity M] [--keep 1]\n");
        return 2;
    }

    // The server's user writes the cluster's folder.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/orventa-bench-copy-XXXXXX"));
    ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
    dir.setAutoRemove(!keep);
    const QString clusterDir = dir.path() + QStringLiteral("/cluster");
    const QString source = dir.filePath(QStringLiteral("DataBase.mdb"));
    const QString dump = dir.filePath(QStringLiteral("data.sql"));
    const auto target = [&dir](const char *what, int i) {
        return dir.filePath(QStringLiteral("%1-%2.mdb").arg(QLatin1String(what)).arg(i));
    };
    const auto noop = [](int) {};
    try {
        QElapsedTimer clock;
        clock.start();
        const DemoSizes sizes = sizesFor(rows);
        createDatabaseFile(source, &sizes);
        std::printf("The bench file: %d curriculum rows, %d teachers, %.1f MB, made in %.1f s\n",
                    rows, sizes.teachers, double(QFileInfo(source).size()) / 1e6,
                    double(clock.elapsed()) / 1000);
        if (keep)
            std::printf("It stays in %s\n", qPrintable(dir.path()));
        PostgresCluster::start(clusterDir);
        const PostgresCluster::StopAtScopeExit stop(clusterDir);
        const PostgresCluster cluster(clusterDir);
        const QString admin = cluster.uri(QStringLiteral("postgres"));
        const auto database = [](const char *what, int i) {
            return QStringLiteral("%1_%2").arg(QLatin1String(what)).arg(i);
        };

        // The rows on the server, once, and their data-only dump.
        execOn(admin, QStringLiteral("CREATE DATABASE copied"));
        const QString copied = cluster.uri(QStringLiteral("copied"));
        copyDatabase(DatabaseLocation::file(source), DatabaseLocation::server(copied));
        QStringList dumpArguments{QStringLiteral("--data-only"), QStringLiteral("--dbname"),
                                  copied};
        for (const TableDecl &table : Schema::tables())
            dumpArguments << QStringLiteral("--table") << u'"' + table.name + u'"';
        runClient(QStringLiteral("pg_dump"), dumpArguments, dump);

        const Side restore{
                [&](int i) {
                    execOn(admin,
                           QStringLiteral("CREATE DATABASE %1 TEMPLATE orventa_template")
                                   .arg(database("restored", i)));
                },
                [&](int i) {
                    runClient(QStringLiteral("psql"),
                              {QStringLiteral("--quiet"), QStringLiteral("--no-psqlrc"),
                               QStringLiteral("--set=ON_ERROR_STOP=1"),
                               QStringLiteral("--single-transaction"), QStringLiteral("--file"),
                               dump, QStringLiteral("--dbname"),
                               cluster.uri(database("restored", i))},
                              QStringLiteral("/dev/null"));
                },
                [&](int i) {
                    execOn(admin, QStringLiteral("DROP DATABASE %1").arg(database("restored", i)));
                }};
        const Side toServer{
                [&](int i) {
                    execOn(admin, QStringLiteral("CREATE DATABASE %1").arg(database("ours", i)));
                },
                [&](int i) {
                    copyDatabase(DatabaseLocation::file(source),
                                 DatabaseLocation::server(cluster.uri(database("ours", i))));
                },
                [&](int i) {
                    execOn(admin, QStringLiteral("DROP DATABASE %1").arg(database("ours", i)));
                }};
        const Paired server = measurePairs(pairs, restore, toServer);

        const Side sqlite{noop, [&](int i) { insertSelect(source, target("floor", i)); },
                          [&](int i) { QFile::remove(target("floor", i)); }};
        const Side fromServer{noop,
                              [&](int i) {
                                  copyDatabase(DatabaseLocation::server(copied),
                                               DatabaseLocation::file(target("ours", i)));
                              },
                              [&](int i) { QFile::remove(target("ours", i)); }};
        const Side fromFile{noop,
                            [&](int i) {
                                copyDatabase(DatabaseLocation::file(source),
                                             DatabaseLocation::file(target("file", i)));
                            },
                            [&](int i) { QFile::remove(target("file", i)); }};
        const Paired file = measurePairs(pairs, sqlite, fromServer);
        const Paired fileToFile = measurePairs(pairs, sqlite, fromFile);

        std::printf("\norventa-cli copy, %d curriculum rows, against the engines' own tools in "
                    "this run (wall time, median of the ratios of pairs: floor, then ours)\n",
                    rows);
        printGoal("copy file -> server / psql restoring a data-only dump", server, 1.2);
        printGoal("copy server -> file / sqlite3 INSERT ... SELECT", file, 1.5);
        std::printf("  %-58s %6.2f\n", "  the same from the file / sqlite3 INSERT ... SELECT",
                    fileToFile.ratio);
        std::printf("      ours %.2f s, floor %.2f s, %d pairs\n", fileToFile.ours,
                    fileToFile.floor, fileToFile.pairs);

        if (linearityRows > 0) {
            // The same copy into a file at another size, the median of three as at the first
            // size: its time should grow as the rows.
            const QString large = dir.filePath(QStringLiteral("Large.mdb"));
            const DemoSizes largeSizes = sizesFor(linearityRows);
            createDatabaseFile(large, &largeSizes);
            execOn(admin, QStringLiteral("CREATE DATABASE large"));
            const QString largeServer = cluster.uri(QStringLiteral("large"));
            clock.start();
            copyDatabase(DatabaseLocation::file(large), DatabaseLocation::server(largeServer));
            const double up = double(clock.nsecsElapsed()) / 1e9;
            std::vector<double> downs;
            for (int i = 0; i < 3; ++i) {
                QFile::remove(large);
                clock.start();
                copyDatabase(DatabaseLocation::server(largeServer), DatabaseLocation::file(large));
                downs.push_back(double(clock.nsecsElapsed()) / 1e9);
            }
            const double down = median(downs);
            const double rowsGrowth = double(linearityRows) / rows;
            const double growth = down / file.ours;
            std::printf("  %-58s %6.2f   goal %.1f ± 15 %%   %s\n",
                        qPrintable(QStringLiteral("copy server -> file, %1 rows / %2 rows")
                                           .arg(linearityRows)
                                           .arg(rows)),
                        growth, rowsGrowth,
                        verdict(growth >= rowsGrowth * 0.85 && growth <= rowsGrowth * 1.15));
            std::printf("      %.2f s against %.2f s; copy file -> server at %d rows %.2f s (%.2f "
                        "the growth of the rows)\n",
                        down, file.ours, linearityRows, up, up / server.ours / rowsGrowth);
        }
    } catch (const DataError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
