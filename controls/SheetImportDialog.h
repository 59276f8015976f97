#pragma once

#include <QDialog>

#include <memory>

namespace SheetImport {
struct Plan;
}
namespace Ui {
class SheetImportDialog;
}

// What a spreadsheet would do to a list before anything is written: how many rows would be
// added, changed and left alone, the columns ignored, each row to be added and each change.
// "Загрузить" accepts; with nothing to write it is disabled and the dialog only tells so.
class SheetImportDialog : public QDialog
{
    Q_OBJECT

public:
    SheetImportDialog(const SheetImport::Plan &plan, const QString &fileName,
                      QWidget *parent = nullptr);
    ~SheetImportDialog() override;

private:
    std::unique_ptr<Ui::SheetImportDialog> ui;
};
