/*
 * Turns the done and total counts of long-running work into a cancellable progress dialog, the
 * callback's return value carrying the user's cancel back to the worker.
 */
#include "reports/ReportProgressDialog.h"

#include <QProgressDialog>

ReportProgressDialog::ReportProgressDialog(const QString &label, QWidget *parent)
    : m_dialog(std::make_unique<QProgressDialog>(label, QStringLiteral("Отмена"), 0, 0, parent))
{
    m_dialog->setWindowTitle(QStringLiteral("Подождите"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(500);
    // Reaching the maximum, say 5 of 5, must neither hide nor reset the dialog, as counting may go
    // on.
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
    m_sinceUpdate.start();
}

ReportProgressDialog::~ReportProgressDialog() = default;

ReportProgress ReportProgressDialog::callback()
{
    // Captures this, so the callback must not outlive the object.
    return [this](int done, int total) { return update(done, total); };
}

bool ReportProgressDialog::wasCanceled() const
{
    return m_dialog->wasCanceled();
}

bool ReportProgressDialog::update(int done, int total)
{
    // The last step is never skipped: 10 of 10 is shown even 5 ms after 9.
    if (done < total && m_sinceUpdate.elapsed() < 50)
        return !m_dialog->wasCanceled();
    m_sinceUpdate.restart();
    if (m_dialog->maximum() != total)
        m_dialog->setMaximum(total);
    // A window-modal dialog runs the event loop here, which is where "Отмена" is taken.
    m_dialog->setValue(std::min(done, total));
    return !m_dialog->wasCanceled();
}
