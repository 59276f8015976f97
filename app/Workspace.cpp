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

struct Workspace::Parts
{
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<DataModule> dataModule;
    std::unique_ptr<ReportSet> reports;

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

Workspace::~Workspace() = default;

std::unique_ptr<Workspace::Parts> Workspace::build(const QString &database)
{
    auto parts = std::make_unique<Parts>();
    // A file of an older version is opened only upgraded, and only when the user agrees.
    UpgradeOffer::upgradeIfAgreed(database, mainWindow());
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
    std::swap(m_parts, next);
    next.reset();
    emit mainWindowReplaced(mainWindow());
    return true;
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
