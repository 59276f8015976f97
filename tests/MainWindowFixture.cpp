#include "MainWindowFixture.h"

#include "curriculum/Uch_plan.h"

MainWindowFixture::MainWindowFixture(const QString &moreRows)
{
    db.fillReferenceData();
    if (!moreRows.isEmpty())
        db.exec(moreRows);
    module = db.openModule();
    window = std::make_unique<TfrmMain>();
    frmMain = window.get();
    window->bindData();
    frmUch_plan = new TfrmUch_plan(window.get());
}

MainWindowFixture::~MainWindowFixture()
{
    destroyWindows();
}

void MainWindowFixture::destroyWindows()
{
    window.reset(); // the curriculum window with it
    frmMain = nullptr;
    frmUch_plan = nullptr;
    module.reset();
    DataModule1 = nullptr;
}
