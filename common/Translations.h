#pragma once

class QCoreApplication;

// The program speaks Russian whatever the system's language: Qt's own texts (the buttons of
// message boxes, the file, print and page-setup dialogs, the command-line help) are loaded from
// Qt's Russian translation, qtbase_ru.qm, which Debian's qt6-translations-l10n installs in Qt's
// translations folder. Returns false, after a warning on standard error, when it is missing: the
// dialogs then speak English.
bool installQtTranslations(QCoreApplication &app);
