// orventa-test-cluster start|stop DIR: the suite's PostgreSQL server, started before the tests
// that need it and stopped after them (CTest's fixtures), even when a test failed or crashed.
#include "PostgresCluster.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3 || (arguments.at(1) != u"start" && arguments.at(1) != u"stop")) {
        std::fprintf(stderr, "usage: orventa-test-cluster start|stop DIR\n");
        return 2;
    }
    const QString dir = arguments.at(2);
    try {
        if (arguments.at(1) == u"stop") {
            PostgresCluster::stop(dir);
            QDir(dir).removeRecursively();
            return 0;
        }
        // What an earlier run left behind, a server perhaps still running in it.
        if (QDir(dir).exists()) {
            try {
                PostgresCluster::stop(dir);
            } catch (const std::exception &) { }
            QDir(dir).removeRecursively();
        }
        PostgresCluster::start(dir);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "orventa-test-cluster: %s\n", error.what());
        return 1;
    }
    return 0;
}
