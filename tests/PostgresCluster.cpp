/*
 * Builds PostgreSQL clusters with initdb and pg_ctl and hands out databases cloned from two
 * templates in them. start() has to run first: it writes the access rules, starts the server and
 * fills the templates. After that instance() picks the cluster for the process, createDatabase()
 * clones a template and uri() says how to connect. Server programs go through runServerTool() and
 * SQL through execAdmin(), and a failed server program is thrown as std::runtime_error.
 */
#include "PostgresCluster.h"

#include "data/engines/Postgres.h"
#include "data/schema/Schema.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <libpq-fe.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Bin = QStringLiteral("/usr/lib/postgresql/15/bin/");

// Quotes a text for the shell. A single quote cannot stand inside single quotes, so each one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
QString quoted(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

// Runs a program of the server, as the postgres user when this process is root.
void runServerTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // Error output is merged into standard output, so that readAll() below puts the program's own
    // message into the exception.
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (::geteuid() == 0) {
        QString command = quoted(Bin + program);
        for (const QString &argument : arguments)
            command += u' ' + quoted(argument);
        // su hands the shell one command string, not a list, so the program and each argument were
        // quoted above to survive being split again.
        process.start(QStringLiteral("su"),
                      {QStringLiteral("postgres"), QStringLiteral("-s"), QStringLiteral("/bin/sh"),
                       QStringLiteral("-c"), command});
    } else {
        process.start(Bin + program, arguments);
    }
    // Fails on a program that did not start, ran over two minutes, crashed or returned a code
    // other than 0.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        throw std::runtime_error(QString(program + QStringLiteral(" failed: ")
                                         + QString::fromLocal8Bit(process.readAll()))
                                         .toStdString());
}

QString dataDir(const QString &dir)
{
    return dir + QStringLiteral("/data");
}

// Runs the statements one by one, not joined: CREATE DATABASE is refused inside a transaction
// block, and several statements sent as one string can count as one.
void execAdmin(const QString &uri, const QStringList &statements)
{
    PostgresDatabase db;
    db.open(uri, uri);
    for (const QString &statement : statements)
        db.exec(statement);
}

} // namespace

void PostgresCluster::start(const QString &dir)
{
    QDir().mkpath(dir);
    // initdb will run as postgres and has to create the data folder inside dir, so dir must belong
    // to that user.
    if (::geteuid() == 0) {
        QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), dir});
    }
    runServerTool(QStringLiteral("initdb"),
                  {QStringLiteral("-D"), dataDir(dir), QStringLiteral("-U"),
                   QStringLiteral("postgres"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                   QStringLiteral("--locale=C.UTF-8"), QStringLiteral("-A"),
                   QStringLiteral("trust"), QStringLiteral("--no-sync")});
    // One role signs in with a password, the others are trusted on the cluster's own socket.
    if (::geteuid() == 0)
        QProcess::execute(QStringLiteral("chmod"),
                          {QStringLiteral("a+w"), dataDir(dir) + QStringLiteral("/pg_hba.conf")});
    // The server uses the first line that matches a connection, so the line for test_password must
    // stay above the one that trusts all roles.
    QFile hba(dataDir(dir) + QStringLiteral("/pg_hba.conf"));
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || hba.write("local all test_password scram-sha-256\nlocal all all trust\n") < 0)
        throw std::runtime_error("pg_hba.conf cannot be written");
    // Closing writes out what is buffered; the server reads the rules when it starts below.
    hba.close();
    PostgresCluster cluster(dir, false);
    cluster.startServer();
    const QString admin = cluster.uri(QStringLiteral("postgres"));
    execAdmin(admin, {QStringLiteral("CREATE DATABASE orventa_template")});
    // Roles belong to the whole cluster, while tables, functions and the changed cast belong to
    // orventa_template and reach only its clones. The login roles come after roleStatements()
    // because IN ROLE needs the group roles to exist.
    QStringList setup = Schema::createStatements(Database::Engine::PostgreSql);
    setup += Schema::roleStatements();
    setup += {
            QStringLiteral("CREATE ROLE test_editor LOGIN IN ROLE orventa_editor"),
            QStringLiteral("CREATE ROLE test_reader LOGIN IN ROLE orventa_reader"),
            QStringLiteral("CREATE ROLE test_password LOGIN PASSWORD '%1' IN ROLE "
                           "orventa_editor")
                    .arg(QString::fromUtf16(Password)),
            // Fixtures write booleans as 0 and 1, as the file stores them, ask for the type a
            // value is stored as in the file's words, and join texts with group_concat.
            QStringLiteral("UPDATE pg_cast SET castcontext = 'a' WHERE castsource = "
                           "'integer'::regtype AND casttarget = 'boolean'::regtype"),
            QStringLiteral(
                    "CREATE FUNCTION public.typeof(value anyelement) RETURNS text LANGUAGE sql "
                    "IMMUTABLE AS $$ SELECT CASE WHEN $1 IS NULL THEN 'null' "
                    "WHEN pg_typeof($1) IN ('smallint'::regtype, 'integer'::regtype, "
                    "'bigint'::regtype, 'boolean'::regtype) THEN 'integer' "
                    "WHEN pg_typeof($1) IN ('real'::regtype, 'double precision'::regtype, "
                    "'numeric'::regtype) THEN 'real' ELSE 'text' END $$"),
            QStringLiteral(
                    "CREATE FUNCTION public.group_concat_step(list text, value text) RETURNS "
                    "text LANGUAGE sql IMMUTABLE RETURN CASE WHEN value IS NULL THEN list "
                    "WHEN list IS NULL THEN value ELSE list || ',' || value END"),
            QStringLiteral(
                    "CREATE AGGREGATE public.group_concat(text) (SFUNC = public.group_concat_step, "
                    "STYPE = text)")};
    execAdmin(cluster.uri(QStringLiteral("orventa_template")), setup);
    execAdmin(admin, {QStringLiteral("CREATE DATABASE orventa_empty")});
    // As templates the two databases cannot be dropped by accident: DROP DATABASE refuses them
    // until the mark is removed.
    execAdmin(admin,
              {QStringLiteral("UPDATE pg_database SET datistemplate = true WHERE datname "
                              "IN ('orventa_template', 'orventa_empty')")});
}

void PostgresCluster::stop(const QString &dir)
{
    // An immediate stop skips the shutdown checkpoint. pg_ctl fails when no server runs in the
    // folder, so this throws then.
    runServerTool(QStringLiteral("pg_ctl"),
                  {QStringLiteral("-D"), dataDir(dir), QStringLiteral("-m"),
                   QStringLiteral("immediate"), QStringLiteral("stop")});
}

PostgresCluster::StopAtScopeExit::~StopAtScopeExit()
{
    // An exception that left a destructor would end the process through std::terminate.
    try {
        stop(m_dir);
    } catch (...) { }
}

PostgresCluster::PostgresCluster(QString dir, bool owned)
    : m_dir(std::move(dir)), m_owned(owned) { }

PostgresCluster::PostgresCluster(QString dir) : PostgresCluster(std::move(dir), false) { }

const PostgresCluster &PostgresCluster::instance()
{
    // The static is set up once per process, on the first call; later calls return the same
    // cluster.
    static const std::unique_ptr<PostgresCluster> cluster = [] {
        const QString shared = qEnvironmentVariable("ORVENTA_TEST_PG_DIR");
        // The socket file shows that a server was started there. Without it the variable is passed
        // over and the process starts a cluster of its own.
        if (!shared.isEmpty() && QFile::exists(shared + QStringLiteral("/.s.PGSQL.5432")))
            return std::unique_ptr<PostgresCluster>(new PostgresCluster(shared, false));
        // Run by hand: a cluster of this process, in /tmp where the postgres user may write.
        static QTemporaryDir own(QDir::tempPath() + QStringLiteral("/orventa-pg-XXXXXX"));
        ::chmod(QFile::encodeName(own.path()).constData(), 0777);
        // Static because the exit handler below captures nothing and still needs the path.
        static QString dir;
        dir = own.path() + QStringLiteral("/cluster");
        start(dir);
        // Exit handlers and destructors of statics run in reverse order of registration.
        // Registered after own was made, this one stops the server before own removes its folder.
        std::atexit([] {
            try {
                stop(dir);
            } catch (...) { }
        });
        return std::unique_ptr<PostgresCluster>(new PostgresCluster(dir, true));
    }();
    return *cluster;
}

QString PostgresCluster::uri(const QString &database, const QString &user) const
{
    return QStringLiteral("postgresql://%1@/%2?host=%3&port=%4")
            .arg(user, database, m_dir)
            .arg(Port);
}

QString PostgresCluster::createDatabase(bool withSchema) const
{
    static QAtomicInt serial;
    // The process id keeps apart test processes that share a cluster, the serial the databases of
    // one process: process 4711 makes t_4711_0, then t_4711_1.
    const QString name
            = QStringLiteral("t_%1_%2").arg(::getpid()).arg(serial.fetchAndAddRelaxed(1));
    // Connects to the postgres database, because the server refuses to clone a template while
    // another session is connected to it.
    execAdmin(uri(QStringLiteral("postgres")),
              {QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY WAL_LOG")
                       .arg(name,
                            withSchema ? QStringLiteral("orventa_template")
                                       : QStringLiteral("orventa_empty"))});
    return name;
}

// Unlike stop(), a fast shutdown rolls back open transactions, disconnects the clients and writes
// a checkpoint, so that startServer() finds the data complete.
void PostgresCluster::stopServer() const
{
    runServerTool(QStringLiteral("pg_ctl"),
                  {QStringLiteral("-D"), dataDir(m_dir), QStringLiteral("-m"),
                   QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
}

// With no TCP address the port only names the socket file, so clusters in different folders can
// share it. Turning off fsync and its kin trades survival of a system crash for speed. With -w the
// call returns once the server takes connections.
void PostgresCluster::startServer() const
{
    runServerTool(QStringLiteral("pg_ctl"),
                  {QStringLiteral("-D"), dataDir(m_dir), QStringLiteral("-l"),
                   m_dir + QStringLiteral("/server.log"), QStringLiteral("-o"),
                   QStringLiteral("-k %1 -p %2 -c listen_addresses='' -c fsync=off "
                                  "-c synchronous_commit=off -c full_page_writes=off "
                                  "-c max_connections=200")
                           .arg(m_dir)
                           .arg(Port),
                   QStringLiteral("-w"), QStringLiteral("start")});
}
