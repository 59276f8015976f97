#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

// What the program remembers between runs, in the user's settings file
// (~/.config/orventa/orventa.ini on Linux, following XDG_CONFIG_HOME): the database file of the
// last run and the files opened before it, the folder last used for exported and saved reports,
// the choices of the Reports page and the place and size of each window. Every change is written at
// once, so that a program that is killed, or a second one started meanwhile, sees it.
//
// Each object reads the same file; tests point that file elsewhere with QSettings::setPath() for
// QSettings::IniFormat and QSettings::UserScope (or XDG_CONFIG_HOME for a whole process).
class Settings
{
public:
    Settings();
    Settings(const Settings &) = delete;
    Settings &operator=(const Settings &) = delete;

    // How many files the recent list keeps.
    static constexpr int MaxRecentDatabases = 8;

    // The database opened last: a file's absolute path, or a server location as
    // rememberServerDatabase() was given it; empty before the first run.
    QString lastDatabase() const;
    // The databases opened so far, the last one first, each once; at most MaxRecentDatabases.
    QStringList recentDatabases() const;
    // Records a database file that was opened: it becomes the last one and heads the recent list.
    void rememberDatabase(const QString &fileName);
    // The same for a database on a server, kept as given: the caller gives it without a password
    // (DatabaseLocation::displayText), since nothing here knows where one would be.
    void rememberServerDatabase(const QString &location);

    // The folder of the last exported, saved or opened report file or exported list; empty before
    // the first.
    QString lastReportFolder() const;
    void rememberReportFolder(const QString &folder);
    // Where the file dialogs of exports start: that folder while it exists, else the user's
    // documents folder, else the home folder.
    QString exportFolder() const;

    // The choices of the Reports page, valid only for the database file they were made in: keys
    // of another file name other rows, or none.
    struct ReportChoices
    {
        QString database; // absolute path, or a server database's text without its password
        QString semester; // the semester list's text, "1" to "10", empty when none
        QVariant specialty; // keys; invalid when none
        QVariant group;
        QVariant teacher;
        bool allTeachers = false; // "Все преподаватели" chosen in place of a teacher
    };
    ReportChoices reportChoices() const;
    void rememberReportChoices(const ReportChoices &choices);

    // The academic year last chosen in a database file ("2026/2027"), in the curriculum window
    // or on the Reports page; empty when none was chosen in that file. The last
    // MaxRememberedYears files are kept.
    static constexpr int MaxRememberedYears = 32;
    QString academicYear(const QString &database) const;
    void rememberAcademicYear(const QString &database, const QString &year);

    // The curriculum window's filter in a database file (the keys of its criteria, as
    // CurriculumFilter::toMap gives them); empty when none was set there. The last
    // MaxRememberedYears files are kept.
    QVariantMap curriculumFilter(const QString &database) const;
    void rememberCurriculumFilter(const QString &database, const QVariantMap &filter);
    // The curriculum grid's columns the user hid, by field name (the same in every file).
    QStringList hiddenCurriculumColumns() const;
    void rememberHiddenCurriculumColumns(const QStringList &fieldNames);

    // A window's place, size and state as QWidget::saveGeometry() gives them, by the window's
    // object name; empty before the window was first closed.
    QByteArray windowGeometry(const QString &window) const;
    void rememberWindowGeometry(const QString &window, const QByteArray &geometry);

    // The file the settings live in.
    QString fileName() const { return m_settings.fileName(); }

private:
    void remember(const QString &database);

    mutable QSettings m_settings;
};
