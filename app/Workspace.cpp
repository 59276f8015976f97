/*
 * Keeps one set of main window, data module and reports and swaps it whole for another. build()
 * makes a set, open() stores the first one, and switchTo() replaces it only after the new one is
 * complete; the menu handlers and the index repair all end in switchTo(). After a switch a worker
 * thread checks the file, and its result comes back through the event loop to integrityChecked(),
 * which may refuse writes on the current connection.
 */
#include "app/Workspace.h"

#include "app/ContextHelp.h"
#include "app/DatabaseFiles.h"
#include "app/MainWindow.h"
#include "app/ServerDialog.h"
#include "app/UpgradeOffer.h"
#include "common/Messages.h"
#include "common/Settings.h"
#include "data/sql/DataError.h"
#include "department/DataModule.h"
#include "reporting/ReportSet.h"

#include <QDir>
#include <QPointer>
#include <QThread>

struct Workspace::Parts
{
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<DataModule> dataModule;
    std::unique_ptr<ReportSet> reports;

    // Written out because members are destroyed in reverse order of declaration, which would take
    // the reports and the module away while the windows still exist.
    ~Parts()
    {
        mainWindow.reset(); // the windows it opens with it
        reports.reset();
        dataModule.reset();
    }
};

Workspace::Workspace(Settings &settings, DatabaseFiles &files, ContextHelp &help,
                     Connection::PasswordProvider askPassword)
    : m_settings(settings), m_files(files), m_help(help), m_askPassword(std::move(askPassword))
{ }

Workspace::~Workspace()
{
    // Destroying a QThread that still runs aborts the program, so the check is waited for.
    if (m_integrityCheck)
        m_integrityCheck->wait();
}

// An exception on the way destroys the partly filled set through ~Parts() and leaves m_parts as it
// was.
std::unique_ptr<Workspace::Parts> Workspace::build(const QString &database)
{
    auto parts = std::make_unique<Parts>();
    // A file of an older version is opened only upgraded, and only when the user agrees.
    UpgradeOffer::upgradeIfAgreed(database, mainWindow());
    // The window is made before the module, and openWindows() comes last because it needs both the
    // module and the reports.
    parts->mainWindow = std::make_unique<MainWindow>(m_settings);
    parts->dataModule
            = std::make_unique<DataModule>(DatabaseLocation::parse(database), m_askPassword);
    parts->reports = std::make_unique<ReportSet>(*parts->dataModule);
    parts->mainWindow->openWindows(*parts->dataModule, *parts->reports);

    // Queued: each of these ends in destroying the window whose menu sent it.
    MainWindow *window = parts->mainWindow.get();
    connect(window, &MainWindow::databaseChosen, this, &Workspace::switchTo, Qt::QueuedConnection);
    connect(window, &MainWindow::openDatabaseRequested, this, &Workspace::openOtherFile,
            Qt::QueuedConnection);
    connect(window, &MainWindow::createDatabaseRequested, this, &Workspace::createFile,
            Qt::QueuedConnection);
    connect(window, &MainWindow::serverDatabaseRequested, this, &Workspace::connectToServer,
            Qt::QueuedConnection);
    connect(window, &MainWindow::manualRequested, &m_help, &ContextHelp::showContents);
    return parts;
}

void Workspace::open(const QString &database)
{
    // Both lines depend on build() not throwing: a database that failed is neither stored nor
    // remembered.
    m_parts = build(database);
    remember(database);
}

void Workspace::remember(const QString &database)
{
    const DatabaseLocation location = DatabaseLocation::parse(database);
    if (location.isServer())
        m_settings.rememberServerDatabase(location.displayText());
    else
        m_settings.rememberDatabase(location.fileName());
}

MainWindow *Workspace::mainWindow() const
{
    // Null until open() has stored the first set, so an upgrade question asked during open() has
    // no owner window.
    return m_parts ? m_parts->mainWindow.get() : nullptr;
}

DataModule *Workspace::dataModule() const
{
    return m_parts ? m_parts->dataModule.get() : nullptr;
}

bool Workspace::switchTo(const QString &database)
{
    MainWindow *current = mainWindow();
    // The windows over the file in use settle their pending edits first.
    if (current && !current->closeWindows())
        return false;
    std::unique_ptr<Parts> next;
    try {
        // A declined upgrade arrives here as a DataError too; m_parts is untouched and the current
        // set stays in use.
        next = build(database);
    } catch (const DataError &error) {
        Messages::platformError(current, error.message());
        return false;
    }
    remember(database);
    if (current)
        next->mainWindow->move(current->pos());
    // The new window first: with none shown in between, the program does not end.
    next->mainWindow->show();
    // After the swap next holds the old set, so mainWindow() and dataModule() already give the new
    // one while the old windows are destroyed.
    std::swap(m_parts, next);
    next.reset();
    emit mainWindowReplaced(mainWindow());
    checkIntegrity();
    return true;
}

void Workspace::checkIntegrity()
{
    DataModule *module = dataModule();
    if (!module || module->connection->location().isServer())
        return;
    // The reset below destroys the previous thread object, which must have finished first.
    if (m_integrityCheck)
        m_integrityCheck->wait();
    const QString fileName = module->connection->fileName();
    struct Outcome
    {
        IntegrityCheck::Report report;
        QString failure;
    };
    // Shared by the worker and the handler: the worker fills it before finished is emitted, and
    // the handler reads it afterwards, so no lock is needed.
    auto outcome = std::make_shared<Outcome>();
    m_integrityCheck.reset(QThread::create([fileName, outcome] {
        try {
            outcome->report = IntegrityCheck::check(fileName);
        } catch (const DataError &error) {
            outcome->failure = error.message();
        }
    }));
    // The window it was started for: gone or replaced, the result is of no use.
    const QPointer<MainWindow> window = mainWindow();
    // With this as context the handler runs in the workspace's thread, where message boxes and the
    // connection may be used.
    connect(m_integrityCheck.get(), &QThread::finished, this, [this, window, fileName, outcome] {
        if (window && window == mainWindow())
            integrityChecked(window, fileName, outcome->failure, outcome->report);
    });
    m_integrityCheck->start(QThread::LowPriority);
}

bool Workspace::isCheckingIntegrity() const
{
    return m_integrityCheck && !m_integrityCheck->isFinished();
}

void Workspace::integrityChecked(MainWindow *window, const QString &fileName,
                                 const QString &failure, const IntegrityCheck::Report &report)
{
    if (failure.isEmpty() && !report.damaged())
        return;
    const QString damage
            = failure.isEmpty() ? IntegrityCheck::damageMessage(fileName, report) : failure;
    // A check that ended in an error is treated like damage. Writes are refused before any box is
    // shown, so nothing can be saved through this connection while the user is deciding.
    dataModule()->connection->refuseWrites(
            damage + QStringLiteral("\nИзменения в этом файле не сохраняются."));
    if (!report.onlyIndexes()) {
        Messages::platformError(window,
                                damage
                                        + QStringLiteral("\nИзменения в этом файле не "
                                                         "сохраняются: данные можно только "
                                                         "смотреть и печатать."));
        return;
    }
    // Declining leaves the file open with writes still refused.
    if (!Messages::confirm(window,
                           damage
                                   + QStringLiteral("\n\nПостроить индексы заново сейчас? "
                                                    "Сначала рядом будет сохранена копия файла. "
                                                    "«Отмена» — оставить файл как есть; "
                                                    "изменения в нём не сохраняются.")))
        return;
    QString copy;
    try {
        copy = IntegrityCheck::repairIndexes(fileName);
    } catch (const DataError &error) {
        Messages::platformError(window, error.message());
        return;
    }
    Messages::information(
            window,
            QStringLiteral("Индексы файла «%1» построены заново, файл "
                           "исправен. Копия файла до исправления: «%2».")
                    .arg(QDir::toNativeSeparators(fileName), QDir::toNativeSeparators(copy)));
    // Opened again: with writes allowed and every window reading the mended file.
    switchTo(fileName);
}

void Workspace::openOtherFile()
{
    const QString fileName = m_files.askToOpen(mainWindow());
    if (!fileName.isEmpty())
        switchTo(fileName);
}

void Workspace::createFile(bool withDemoData)
{
    const QString fileName = m_files.askToCreate(mainWindow(), withDemoData);
    if (!fileName.isEmpty())
        switchTo(fileName);
}

void Workspace::connectToServer()
{
    // Stays empty on cancel; an accepted dialog gives at least host, port and dbname.
    QString location;
    {
        // Gone before the switch destroys the window that owns it.
        ServerDialog dialog(mainWindow());
        if (dialog.exec() == QDialog::Accepted)
            location = dialog.connectionString();
    }
    if (!location.isEmpty())
        switchTo(location);
}
