#include "teachers/TeacherReport.h"

#include "controls/Messages.h"

// FIXME(reports): the preview's showReport() is not in reports/ yet. Until it is, this function
// says so instead of showing anything; it is the only place to change when the preview lands.
void showTeacherReport(Report *report, QWidget *owner)
{
    if (!report) {
        Messages::platformError(owner, QStringLiteral("Шаблон отчета не загружен"));
        return;
    }
    Messages::platformError(owner, QStringLiteral("Просмотр отчетов пока недоступен"));
}
