#include "data/engines/IntegrityCheck.h"

#include "data/engines/Sqlite.h"
#include "data/sql/DataError.h"
#include "files/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <sqlite3.h>

#include <cerrno>

namespace IntegrityCheck {

namespace {

QString shown(const QString &fileName)
{
    return QDir::toNativeSeparators(fileName);
}

// An sqlite3 handle closed with its owner.
class Handle
{
public:
    Handle(const QString &fileName, int flags)
    {
        const int code
                = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &m_db, flags, nullptr);
        if (code != SQLITE_OK)
            throwSqliteError(m_db, code,
                             QStringLiteral("Не удалось открыть файл «%1».").arg(shown(fileName)));
        // The program may be reading the file meanwhile.
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~Handle() { sqlite3_close_v2(m_db); }
    // A copied Handle would close the same connection a second time.
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    sqlite3 *get() const { return m_db; }

    // The first column of every row of the statement.
    QStringList texts(const char *sql) const
    {
        sqlite3_stmt *stmt = nullptr;
        int code = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        QStringList rows;
        // code ends up holding either the prepare error or the step result that ended the loop, so
        // the single test for SQLITE_DONE below covers both.
        if (code == SQLITE_OK)
            while ((code = sqlite3_step(stmt)) == SQLITE_ROW)
                rows.append(QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
        // Runs before the test so that the statement is released on the error path too; finalizing
        // a null statement does nothing.
        sqlite3_finalize(stmt);
        if (code != SQLITE_DONE)
            throwSqliteError(m_db, code);
        return rows;
    }

    void exec(const char *sql) const
    {
        const int code = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
        if (code != SQLITE_OK)
            throwSqliteError(m_db, code);
    }

private:
    sqlite3 *m_db = nullptr;
};

Report checkOver(const Handle &db)
{
    // The indexes by name and by the page of their tree's root, which problems in the tree's
    // pages name ("Tree 22 page 22 cell 3: ...").
    QHash<QString, QString> indexByRoot;
    QStringList indexNames;
    for (const QString &row :
         db.texts("SELECT rootpage || ' ' || name FROM sqlite_schema WHERE type = 'index'")) {
        // A row looks like "22 idx_name". It is split at the first space only, since an index name
        // may itself contain spaces.
        const qsizetype space = row.indexOf(u' ');
        indexByRoot.insert(row.left(space), row.mid(space + 1));
        indexNames.append(row.mid(space + 1));
    }
    // The name has to run to the end of the line, as in "row 3 missing from index idx_a".
    static const QRegularExpression inIndex(QStringLiteral("\\bindex (\\S+)$"));
    static const QRegularExpression inTree(QStringLiteral("\\bTree (\\d+) page"));

    Report report;
    for (const QString &line : db.texts("PRAGMA integrity_check")) {
        if (line == u"ok")
            continue;
        // One result row can hold several problems on separate lines, under a heading that starts
        // with "*** in database" and is not a problem itself.
        for (const QString &problem : line.split(u'\n', Qt::SkipEmptyParts)) {
            if (problem.startsWith(u"*** in database"))
                continue;
            report.problems.append(problem);
            QString index;
            // The captured word counts only if it is the name of an index in the schema; otherwise
            // the tree pattern is tried.
            if (const auto match = inIndex.match(problem);
                match.hasMatch() && indexNames.contains(match.captured(1)))
                index = match.captured(1);
            else if (const auto tree = inTree.match(problem); tree.hasMatch())
                index = indexByRoot.value(tree.captured(1));
            // Also reached when the tree's root page belongs to a table: indexByRoot then gives an
            // empty string, and the problem counts against onlyIndexes(), which stops a repair.
            if (index.isEmpty())
                ++report.problemsOutsideIndexes;
            else if (!report.indexes.contains(index))
                report.indexes.append(index);
        }
    }
    return report;
}

// A name beside the file that no file has yet.
QString copyName(const QString &fileName)
{
    const QString base = QFileInfo(fileName).absoluteFilePath() + QStringLiteral(".bak-damaged");
    QString name = base;
    // exists() follows links and reports false for a link whose target is gone, so links are
    // tested separately. If the base name and ".2" are taken, the result ends in ".3".
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + QStringLiteral(".%1").arg(n);
    return name;
}

// Copies the file byte for byte under a read lock of the open connection, so that no writer
// changes it meanwhile; the copy takes its name only complete and on the disk.
void copyDatabase(const Handle &db, const QString &fileName, const QString &copy)
{
    // A plain BEGIN is deferred in SQLite: it takes no lock until the first statement that reads.
    db.exec("BEGIN");
    db.texts("SELECT count(*) FROM sqlite_schema"); // takes the read lock
    QString error;
    const bool saved = saveFile(copy, &error, [&fileName](QIODevice &device, QString *reason) {
        QFile source(fileName);
        // Cleared first so that a value left by an earlier call is not reported as the reason for
        // this failure.
        errno = 0;
        if (!source.open(QIODevice::ReadOnly)) {
            *reason = openForReadingErrorText(fileName, errno, source.error());
            return false;
        }
        while (!source.atEnd()) {
            errno = 0;
            // Reads at most 1 MiB at a time, so memory use does not grow with the size of the
            // database.
            const QByteArray chunk = source.read(1 << 20);
            if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
                *reason = systemErrorText(errno, source.error());
                return false;
            }
            device.write(chunk);
        }
        return true;
    });
    // Called directly so that its result is ignored and a failed copy is still reported below. The
    // transaction has to end here, because repairIndexes starts another on this connection and
    // SQLite does not nest BEGIN.
    sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr);
    if (!saved)
        throw DataError(
                QStringLiteral("Не удалось сохранить копию файла «%1»: %2. Файл не изменён.")
                        .arg(shown(copy), error));
}

} // namespace

Report check(const QString &fileName)
{
    const Handle db(fileName, SQLITE_OPEN_READONLY);
    return checkOver(db);
}

QString damageMessage(const QString &fileName, const Report &report)
{
    // Both values go into one arg() call, so a "%1" or "%2" inside the file name is not taken for
    // a place to fill.
    QString text
            = QStringLiteral("Файл базы данных «%1» повреждён: %2.")
                      .arg(shown(fileName), report.problems.mid(0, 5).join(QStringLiteral("; ")));
    // With 7 problems, 5 are listed and the sentence says that 2 more exist.
    if (report.problems.size() > 5)
        text += QStringLiteral(" И ещё %1 неполадок.").arg(report.problems.size() - 5);
    if (report.onlyIndexes())
        text += QStringLiteral("\nПовреждены только индексы (%1): по ним программа находила бы "
                               "не те строки. Их можно построить заново по строкам таблиц "
                               "(«orventa-cli repair»), сохранив копию файла.")
                        .arg(report.indexes.join(QStringLiteral(", ")));
    else
        text += QStringLiteral("\nВосстановите файл из резервной копии.");
    return text;
}

QString repairIndexes(const QString &fileName)
{
    const Handle db(fileName, SQLITE_OPEN_READWRITE);
    const Report before = checkOver(db);
    if (!before.damaged())
        throw DataError(QStringLiteral("Файл базы данных «%1» не повреждён: восстанавливать "
                                       "нечего.")
                                .arg(shown(fileName)));
    // REINDEX builds indexes from the tables' rows, so it cannot mend the tables themselves; the
    // refusal comes before any copy is made.
    if (!before.onlyIndexes())
        throw DataError(damageMessage(fileName, before)
                        + QStringLiteral(" Повреждены не только индексы: REINDEX этого не "
                                         "исправит. Файл не изменён."));
    const QString copy = copyName(fileName);
    copyDatabase(db, fileName, copy);
    try {
        // IMMEDIATE takes the write lock at the start, so a competing writer is met here and not
        // in the middle of the rebuilding.
        db.exec("BEGIN IMMEDIATE");
        db.exec("REINDEX");
        db.exec("COMMIT");
    } catch (const DataError &error) {
        // Called directly because SQLite may already have rolled back by itself; the ROLLBACK then
        // fails, and throwing for that would hide the first error.
        sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw DataError(QStringLiteral("Не удалось построить индексы файла «%1» заново: %2 Копия "
                                       "файла: «%3».")
                                .arg(shown(fileName), error.message(), shown(copy)),
                        error.sqliteCode());
    }
    // Runs after the COMMIT, so damage found now does not undo the rebuilt indexes; the message
    // therefore names the copy made before them.
    const Report after = checkOver(db);
    if (after.damaged())
        throw DataError(damageMessage(fileName, after)
                        + QStringLiteral(" Индексы построены заново, но файл всё ещё повреждён. "
                                         "Копия файла до исправления: «%1».")
                                  .arg(shown(copy)));
    return copy;
}

} // namespace IntegrityCheck
