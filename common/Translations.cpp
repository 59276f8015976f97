/*
 * Loads Qt's Russian texts from Qt's translations folder and installs them in the application; if
 * loading fails, it warns on standard error and returns false.
 */
#include "common/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

bool installQtTranslations(QCoreApplication &app)
{
    // Owned by the application, which removes it when it is destroyed.
    auto *translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_ru"), folder)) {
        std::fprintf(stderr,
                     "Перевод Qt на русский язык (qtbase_ru.qm) не найден в папке %s: диалоги "
                     "открытия файлов и печати будут на английском. Установите пакет "
                     "qt6-translations-l10n.\n",
                     folder.toLocal8Bit().constData());
        // Deleted at once, since as a child of the application it would otherwise stay in memory,
        // unused, until exit.
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}
