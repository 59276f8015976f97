#pragma once

#include "TestDatabase.h"
#include "TestUtil.h"

#include "app/MainWindow.h"
#include "common/Settings.h"
#include "curriculum/CurriculumWindow.h"
#include "department/DataModule.h"
#include "reporting/ReportSet.h"

#include <QString>

#include <memory>

// The main window over the reference data and then moreRows (SQL run before the module opens,
// if any), with the windows it opens, created as start-up creates them. The windows go first,
// then the reports, then the module, then the file. The settings are the fixture's own, in a
// temporary folder.
class MainWindowFixture
{
public:
    explicit MainWindowFixture(const QString &moreRows = QString());
    ~MainWindowFixture();
    MainWindowFixture(const MainWindowFixture &) = delete;
    MainWindowFixture &operator=(const MainWindowFixture &) = delete;

    // Destroys the windows and the module now, as the destructor would. A fixture that adds
    // members which must outlive the windows (a message recorder) calls it from its destructor.
    void destroyWindows();

    // The curriculum window the main window opened.
    CurriculumWindow &curriculumWindow() const;

    SettingsSandbox settingsSandbox;
    Settings settings;
    TestDatabase db;
    std::unique_ptr<DataModule> module;
    std::unique_ptr<ReportSet> reports;
    std::unique_ptr<MainWindow> window;
};
