#pragma once

#include "data/Sqlite.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class DataModule;

// A new database file with the program's schema in a temporary folder, with a second connection
// of its own for fixtures and for checking what the program wrote.
class TestDatabase
{
public:
    TestDatabase();

    QString path() const { return m_path; }
    QString dir() const { return m_dir.path(); }
    void exec(const QString &sql);
    // The first column of the first row of a query, as text.
    QString scalar(const QString &sql);
    qint64 count(const QString &table);

    // A small reference data set: two faculties, departments, specialties with groups,
    // disciplines, teachers and curriculum rows (see TestDatabase.cpp).
    void fillReferenceData();

    // A new data module over this file.
    std::unique_ptr<DataModule> openModule();

private:
    QTemporaryDir m_dir;
    QString m_path;
    SqliteDatabase m_db;
};
