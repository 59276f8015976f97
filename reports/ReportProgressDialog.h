#pragma once

#include "reports/ReportEngine.h"

#include <QElapsedTimer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

// Progress of preparing or exporting a long report, with "Отмена". The dialog appears only when
// the work lasts longer than half a second and is updated at most every 50 ms, so short reports
// pay nothing for it.
class ReportProgressDialog
{
public:
    ReportProgressDialog(const QString &label, QWidget *parent);
    ~ReportProgressDialog();

    // The callback for the engine and the exports; returns false once the user cancelled.
    ReportProgress callback();
    bool wasCanceled() const;

private:
    bool update(int done, int total);

    std::unique_ptr<QProgressDialog> m_dialog;
    QElapsedTimer m_sinceUpdate;
};
