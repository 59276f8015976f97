#pragma once

#include "TestDatabase.h"

#include "app/Main.h"
#include "data/DataModule.h"

#include <QString>

#include <memory>

// The main window over the reference data and then moreRows (SQL run before the module opens,
// if any), with the curriculum window it opens, created as start-up creates them. The windows go
// first, then the module, then the file; the program's globals are cleared on the way.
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

    TestDatabase db;
    std::unique_ptr<TDataModule1> module;
    std::unique_ptr<TfrmMain> window;
};
