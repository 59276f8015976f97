#pragma once

class QWidget;
class Report;

// The one place where the teacher windows start a report preview. A missing template (null) is
// reported to the user instead of being shown.
void showTeacherReport(Report *report, QWidget *owner);
