#include "reports/RunFiles.h"

#include "reports/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>

namespace RunFiles {

QString fileNameOf(const QString &title)
{
    QString name = title;
    for (QChar &c : name) {
        if (c.category() == QChar::Other_Control || QStringView(u"/\\:*?\"<>|").contains(c))
            c = u'_';
    }
    return name.trimmed();
}

QStringList fileNames(const Report &report, const QString &suffix)
{
    QStringList names;
    const QList<ReportRun> &runs = report.runs();
    for (qsizetype i = 0; i < runs.size(); ++i) {
        QString base = fileNameOf(runs.at(i).title);
        if (base.isEmpty())
            base = fileNameOf(QStringLiteral("%1 (%2)").arg(report.title()).arg(i + 1));
        if (base.isEmpty())
            base = QStringLiteral("Отчет %1").arg(i + 1);
        QString name = base + u'.' + suffix;
        for (int n = 2; names.contains(name, Qt::CaseInsensitive); ++n)
            name = QStringLiteral("%1 (%2).%3").arg(base).arg(n).arg(suffix);
        names.append(name);
    }
    return names;
}

bool writeEach(const Report &report, const QString &folder, const QString &suffix, Writer write,
               QStringList *written, QString *error, const ReportProgress &progress)
{
    written->clear();
    error->clear();
    const QDir dir(folder);
    if (!dir.exists()) {
        *error = QStringLiteral("папка «%1» не найдена").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    const QStringList names = fileNames(report, suffix);
    const QList<ReportRun> &runs = report.runs();
    // Each file under a temporary name first: a failure then leaves the folder as it was.
    QStringList temporary;
    const auto removeTemporary = [&temporary] {
        for (const QString &file : std::as_const(temporary))
            QFile::remove(file);
    };
    for (qsizetype i = 0; i < runs.size(); ++i) {
        if (progress && !progress(int(i), int(runs.size()))) {
            removeTemporary();
            return false;
        }
        QString place;
        {
            QTemporaryFile reserved(dir.filePath(QStringLiteral(".orventa-XXXXXX.part")));
            if (!reserved.open()) {
                removeTemporary();
                *error = QStringLiteral("не удалось создать файл в папке «%1»: %2")
                                 .arg(QDir::toNativeSeparators(folder),
                                      openForWritingErrorText(reserved.fileName(), errno,
                                                              reserved.error()));
                return false;
            }
            reserved.setAutoRemove(false);
            place = reserved.fileName();
        }
        temporary.append(place);
        const ReportRun &run = runs.at(i);
        QString reason;
        if (!write(report.runPages(run), place, run.title.isEmpty() ? report.title() : run.title,
                   &reason, {})) {
            removeTemporary();
            if (!reason.isEmpty())
                *error = QStringLiteral("не удалось записать файл «%1»: %2")
                                 .arg(QDir::toNativeSeparators(dir.filePath(names.at(i))), reason);
            return false;
        }
    }
    for (qsizetype i = 0; i < temporary.size(); ++i) {
        const QString target = dir.filePath(names.at(i));
        // rename() puts the complete file in place of an earlier one in one step.
        if (std::rename(QFile::encodeName(temporary.at(i)).constData(),
                        QFile::encodeName(target).constData())
            != 0) {
            const int code = errno;
            temporary = temporary.mid(i);
            removeTemporary();
            *error = QStringLiteral("не удалось записать файл «%1»: %2")
                             .arg(QDir::toNativeSeparators(target), systemErrorText(code));
            return false;
        }
        written->append(target);
    }
    if (progress)
        progress(int(runs.size()), int(runs.size()));
    return true;
}

} // namespace RunFiles
