/*
 * Keeps the user's choices between runs in one INI file: databases, report choices, academic
 * years, curriculum filters, hidden columns and window geometry. Each remember method writes its
 * keys and syncs at once, so the values reach the file without waiting for the object's end.
 * Database names go through absolute() both when stored and when looked up, since entries are
 * matched by comparing text. The lists keep the newest entry first and are cut at the end to a
 * fixed length.
 */
#include "common/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Keys are the integer IDs of their tables; the settings file holds them as text.
QVariant keyFrom(const QVariant &stored)
{
    // A missing or non-numeric value gives an invalid QVariant, so "no choice" stays distinct from
    // key 0: "12" becomes 12, "abc" and an absent key become invalid.
    bool ok = false;
    const int key = stored.toInt(&ok);
    return ok ? QVariant(key) : QVariant();
}

// A database on a server is named by its connection text (a postgresql:// URI or "host=… dbname=…",
// never with its password), kept as it is; only a file's name is made absolute.
QString absolute(const QString &fileName)
{
    // An empty name stays empty, so that remember() can recognise it and leave the settings alone.
    if (fileName.isEmpty())
        return QString();
    if (fileName.contains(u"://") || fileName.contains(u'='))
        return fileName;
    // Relative names are resolved against the current directory: "a.db" opened in /home/u is kept
    // as "/home/u/a.db" and is found again when the program starts elsewhere.
    return QFileInfo(fileName).absoluteFilePath();
}

} // namespace

// The file is named after the program's command, not its Russian title: orventa/orventa.ini.
Settings::Settings()
    : m_settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("orventa"),
                 QStringLiteral("orventa"))
{ }

QString Settings::lastDatabase() const
{
    return m_settings.value(QStringLiteral("database/last")).toString();
}

QStringList Settings::recentDatabases() const
{
    QStringList files = m_settings.value(QStringLiteral("database/recent")).toStringList();
    // Blanks and duplicates go before the cut below, so they don't take up places in the list.
    files.removeAll(QString());
    files.removeDuplicates();
    return files.mid(0, MaxRecentDatabases);
}

void Settings::rememberDatabase(const QString &fileName)
{
    remember(absolute(fileName));
}

void Settings::rememberServerDatabase(const QString &location)
{
    // A connection text skips absolute() and only loses its outer blanks; otherwise the same text
    // typed with a trailing space would become a second entry.
    remember(location.trimmed());
}

void Settings::remember(const QString &database)
{
    if (database.isEmpty())
        return;
    QStringList databases = recentDatabases();
    // Removing before prepending moves a known database to the front instead of listing it twice:
    // remembering C in [A, B, C] gives [C, A, B].
    databases.removeAll(database);
    databases.prepend(database);
    m_settings.setValue(QStringLiteral("database/last"), database);
    // The list may have grown one past the limit by the prepend, so it is cut again; the least
    // recently used database drops out.
    m_settings.setValue(QStringLiteral("database/recent"), databases.mid(0, MaxRecentDatabases));
    m_settings.sync();
}

QString Settings::lastReportFolder() const
{
    return m_settings.value(QStringLiteral("reports/folder")).toString();
}

void Settings::rememberReportFolder(const QString &folder)
{
    if (folder.isEmpty())
        return;
    m_settings.setValue(QStringLiteral("reports/folder"), absolute(folder));
    m_settings.sync();
}

Settings::ReportChoices Settings::reportChoices() const
{
    ReportChoices choices;
    // The group prefixes every key until endGroup(). Both calls must stay paired, or later reads
    // and writes through the same m_settings would land under "reportChoices/".
    m_settings.beginGroup(QStringLiteral("reportChoices"));
    choices.database = m_settings.value(QStringLiteral("database")).toString();
    choices.semester = m_settings.value(QStringLiteral("semester")).toString();
    choices.specialty = keyFrom(m_settings.value(QStringLiteral("specialty")));
    choices.group = keyFrom(m_settings.value(QStringLiteral("group")));
    choices.teacher = keyFrom(m_settings.value(QStringLiteral("teacher")));
    choices.allTeachers = m_settings.value(QStringLiteral("allTeachers"), false).toBool();
    m_settings.endGroup();
    return choices;
}

void Settings::rememberReportChoices(const ReportChoices &choices)
{
    m_settings.beginGroup(QStringLiteral("reportChoices"));
    m_settings.setValue(QStringLiteral("database"), absolute(choices.database));
    m_settings.setValue(QStringLiteral("semester"), choices.semester);
    // An unset key is removed rather than left alone, so that a choice from an earlier report
    // doesn't come back; reportChoices() then reads it as an invalid QVariant.
    const auto store = [this](const QString &key, const QVariant &value) {
        if (value.isValid() && !value.isNull())
            m_settings.setValue(key, value);
        else
            m_settings.remove(key);
    };
    store(QStringLiteral("specialty"), choices.specialty);
    store(QStringLiteral("group"), choices.group);
    store(QStringLiteral("teacher"), choices.teacher);
    // Only true is stored; an absent key reads as false through the default in reportChoices().
    if (choices.allTeachers)
        m_settings.setValue(QStringLiteral("allTeachers"), true);
    else
        m_settings.remove(QStringLiteral("allTeachers"));
    m_settings.endGroup();
    m_settings.sync();
}

// Each entry is "YEAR|FILE" (a year's name has no '|'), the last chosen first.
QString Settings::academicYear(const QString &database) const
{
    const QString file = absolute(database);
    for (const QString &entry : m_settings.value(QStringLiteral("academicYears")).toStringList())
        if (entry.section(u'|', 1) == file)
            return entry.section(u'|', 0, 0);
    return {};
}

void Settings::rememberAcademicYear(const QString &database, const QString &year)
{
    const QString file = absolute(database);
    QStringList entries = m_settings.value(QStringLiteral("academicYears")).toStringList();
    // Drops the database's former year first, so each database has one entry and academicYear()
    // finds the current one.
    entries.removeIf([&file](const QString &entry) { return entry.section(u'|', 1) == file; });
    entries.prepend(year + u'|' + file);
    // The entries at the end are those chosen longest ago. The loop also shortens a stored list
    // that is over the limit by more than one.
    while (entries.size() > MaxRememberedYears)
        entries.removeLast();
    m_settings.setValue(QStringLiteral("academicYears"), entries);
    m_settings.sync();
}

QVariantMap Settings::curriculumFilter(const QString &database) const
{
    const QString file = absolute(database);
    for (const QVariant &entry : m_settings.value(QStringLiteral("curriculumFilters")).toList()) {
        // An entry that is not a map turns into an empty one here. When no entry matches, the
        // caller gets an empty filter.
        const QVariantMap map = entry.toMap();
        if (map.value(QStringLiteral("database")).toString() == file)
            return map.value(QStringLiteral("filter")).toMap();
    }
    return {};
}

void Settings::rememberCurriculumFilter(const QString &database, const QVariantMap &filter)
{
    const QString file = absolute(database);
    QVariantList entries = m_settings.value(QStringLiteral("curriculumFilters")).toList();
    // Works as for the academic years: the old filter of this database is replaced whole, not
    // merged with the new one. The length limit is the same constant, but the two lists are cut
    // separately.
    entries.removeIf([&file](const QVariant &entry) {
        return entry.toMap().value(QStringLiteral("database")).toString() == file;
    });
    entries.prepend(
            QVariantMap{{QStringLiteral("database"), file}, {QStringLiteral("filter"), filter}});
    while (entries.size() > MaxRememberedYears)
        entries.removeLast();
    m_settings.setValue(QStringLiteral("curriculumFilters"), entries);
    m_settings.sync();
}

QStringList Settings::hiddenCurriculumColumns() const
{
    return m_settings.value(QStringLiteral("curriculumHiddenColumns")).toStringList();
}

void Settings::rememberHiddenCurriculumColumns(const QStringList &fieldNames)
{
    m_settings.setValue(QStringLiteral("curriculumHiddenColumns"), fieldNames);
    m_settings.sync();
}

QString Settings::exportFolder() const
{
    const QString last = lastReportFolder();
    // The remembered folder may have been deleted or its drive unmounted since, so it is checked
    // on each call. Next comes the documents folder if it exists, and the home directory last.
    if (!last.isEmpty() && QDir(last).exists())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

QByteArray Settings::windowGeometry(const QString &window) const
{
    // Gives an empty array for a window with nothing stored.
    return m_settings.value(QStringLiteral("windows/") + window).toByteArray();
}

void Settings::rememberWindowGeometry(const QString &window, const QByteArray &geometry)
{
    // An empty geometry would overwrite a good one, and an empty window name would leave the key
    // without its last part.
    if (window.isEmpty() || geometry.isEmpty())
        return;
    m_settings.setValue(QStringLiteral("windows/") + window, geometry);
    m_settings.sync();
}
