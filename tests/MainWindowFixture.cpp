/*
 * Builds the database, module, reports and main window in the order they depend on each other, and
 * takes them down in reverse.
 */
#include "MainWindowFixture.h"

#include "curriculum/CurriculumWindow.h"

MainWindowFixture::MainWindowFixture(const QString &moreRows)
{
    db.fillReferenceData();
    if (!moreRows.isEmpty())
        db.exec(moreRows);
    window = std::make_unique<MainWindow>(settings);
    module = db.openModule();
    reports = std::make_unique<ReportSet>(*module);
    window->openWindows(*module, *reports);
}

MainWindowFixture::~MainWindowFixture()
{
    destroyWindows();
}

void MainWindowFixture::destroyWindows()
{
    // Repeating this is harmless, since resetting an empty pointer does nothing; the destructor
    // relies on that after an early call.
    window.reset(); // the windows it opens with it
    reports.reset();
    module.reset();
}

CurriculumWindow &MainWindowFixture::curriculumWindow() const
{
    auto *curriculum = window->findChild<CurriculumWindow *>();
    if (!curriculum)
        qFatal("the main window opened no curriculum window");
    return *curriculum;
}
