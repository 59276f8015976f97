#pragma once

#include "data/datasets/Connection.h"
#include "data/engines/IntegrityCheck.h"

#include <QObject>
#include <QString>

#include <memory>

class ContextHelp;
class DatabaseFiles;
class DataModule;
class MainWindow;
class QThread;
class ReportSet;
class Settings;

// The program over one database file: the main window, the data module over the file, the
// reports and the windows the main window opens, created in start-up's order (main window, data
// module, reports, the other windows) and destroyed in the order that leaves no control without
// its data (windows, reports, module).
//
// The main window's database menu opens another file in its place: a new set over that file is
// made first, and only when it opened does it replace the current one, its main window at the
// same place on the screen. Every database opened is remembered in the settings, a server's
// without its password (DatabaseLocation::displayText).
//
// A database is named as the user names it: a file, or a server database (DatabaseLocation::parse).
// A server that wants a password none of libpq's sources gives is asked through askPassword.
//
// A file's full integrity check (IntegrityCheck, which takes a tenth of a second or more on a
// large file) runs beside the windows, in a thread of its own over a read-only connection of its
// own, once the main window is shown. When it finds damage, every write is refused from then on
// (Connection::refuseWrites) and the user is told; damage only in indexes is offered to be
// mended (REINDEX, a copy of the file kept first), and the file is then opened again.
class Workspace : public QObject
{
    Q_OBJECT

public:
    // Everything given must outlive the workspace.
    Workspace(Settings &settings, DatabaseFiles &files, ContextHelp &help,
              Connection::PasswordProvider askPassword = {});
    ~Workspace() override;

    // Opens the program over the database, its main window hidden. Throws DataError, leaving
    // nothing open, when it cannot be opened. Call once, before the rest.
    void open(const QString &database);

    MainWindow *mainWindow() const;
    DataModule *dataModule() const;

    // Opens the program over another database in place of the current one and shows its main
    // window. One that cannot be opened is refused with its message, owned by the current main
    // window, which stays. Returns whether it was opened.
    bool switchTo(const QString &database);

    // Starts the full check of the open file (not of a server database) in the background; its
    // result is handled in this thread's event loop. switchTo() starts it itself.
    void checkIntegrity();
    // Whether a check is running: tests wait for it.
    bool isCheckingIntegrity() const;

    // The database menu's "open another file" and "create a file": the file dialog, then
    // switchTo() the file chosen.
    void openOtherFile();
    void createFile(bool withDemoData);
    // The database menu's "connect to a server": the server dialog, then switchTo() the database.
    void connectToServer();

signals:
    // A new main window has taken the place of the one before.
    void mainWindowReplaced(MainWindow *window);

private:
    struct Parts;
    struct IntegrityRun;
    std::unique_ptr<Parts> build(const QString &database);
    void remember(const QString &database);
    void integrityChecked(MainWindow *window, const QString &fileName, const QString &failure,
                          const IntegrityCheck::Report &report);

    Settings &m_settings;
    DatabaseFiles &m_files;
    ContextHelp &m_help;
    Connection::PasswordProvider m_askPassword;
    std::unique_ptr<Parts> m_parts;
    std::unique_ptr<QThread> m_integrityCheck;
};
