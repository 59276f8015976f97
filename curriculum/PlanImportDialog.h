#pragma once

#include "importing/PlanFile.h"
#include "importing/PlanImport.h"

#include <QDialog>

#include <memory>
#include <optional>

class DataModule;

namespace Ui {
class PlanImportDialog;
}

// "Импорт учебного плана": a working plan file (.plx) into the curriculum of the year the data
// module shows (PlanImport). The user chooses the file, the groups that follow the plan (several
// are a stream: one row each discipline and semester), the semesters (all of the plan at first)
// and the disciplines (the department's own when the file links them to departments, else all);
// the preview below follows every choice: the rows to be made (semester, discipline, hours by
// kind, assessment, works), the disciplines to be added by name, what is not carried and what
// the year has already. «Импортировать» writes it all in one transaction and closes the dialog;
// the data module then reads the curriculum anew.
//
// A file that is refused (not a plan, damaged, references that find no row) is named in a
// warning and leaves the choices empty; a failed import writes nothing and leaves the dialog
// open. Every message goes through Messages.
class PlanImportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PlanImportDialog(DataModule &module, QWidget *parent = nullptr);
    ~PlanImportDialog() override;

    // Reads the file into the choices; false (after a warning) when it is refused.
    bool openFile(const QString &fileName);

    // Handlers: the "Выбрать…" button, Enter in the file's name, «Импортировать».
    void browse();
    void openTypedFile();
    void importPlan();

private:
    void fillChoices();
    // The groups, semesters and disciplines checked, for the year the data module shows.
    PlanImport::Request checkedRequest() const;
    void showPreview();
    void clearPreview(const QString &status);

    std::unique_ptr<Ui::PlanImportDialog> ui;
    DataModule &m_module;
    std::optional<PlanFile::Plan> m_plan;
    bool m_filling = false; // the lists are being filled: no preview for each item
};
