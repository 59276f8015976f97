#include "teachers/TeacherReport.h"

#include "common/Messages.h"
#include "reports/ReportPreview.h"

void showTeacherReport(Report *report, QWidget *owner)
{
    if (!report) {
        Messages::platformError(owner, QStringLiteral("Шаблон отчета не загружен"));
        return;
    }
    // Earlier pages of this report stay: the preview shows them first.
    showReport(*report, owner);
}
