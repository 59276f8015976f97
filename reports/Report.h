#pragma once

#include "reports/PreparedPage.h"
#include "reports/ReportEngine.h"
#include "reports/ReportTemplate.h"

#include <QList>
#include <QString>

#include <functional>

class PageSink;
class ReportDataSource;

// A report as the program holds it: its template, the data sources it reads (registered by
// their names, which the template's bands and expressions use) and the pages prepared so far in
// this run.
//
// Preparing never clears: the pages of each run are appended to those of the earlier runs, so a
// report shown again shows its earlier pages first, and the new ones start on a new page. The
// data sources are not owned and must outlive the report.
class Report
{
public:
    Report() = default;
    explicit Report(ReportTemplate reportTemplate);

    // The template's own name, which saved-report files store ("frxIndivid_plan").
    QString name() const { return m_template.name; }

    // The document's title for the user: the report and what it is about, as "Индивидуальный
    // план — Макаров П. П.". Files the report is saved or exported to are proposed under it, and
    // print jobs carry it. It is asked of the title source each time, so that it names what the
    // report printed last; without a source it is the template's name.
    using TitleSource = std::function<QString()>;
    void setTitleSource(TitleSource source);
    QString title() const;
    const ReportTemplate &reportTemplate() const { return m_template; }
    ReportTemplate &reportTemplate() { return m_template; }
    void setReportTemplate(ReportTemplate reportTemplate);

    // Registers a source under source->name(), replacing one of the same name.
    void addDataSource(ReportDataSource *source);
    ReportDataSource *dataSource(const QString &name) const;
    const QList<ReportDataSource *> &dataSources() const { return m_sources; }

    // Prepares a run and appends its pages. Returns false, with the pages unchanged, when
    // progress cancels. Throws ReportError for a fault of the template.
    bool prepare(const ReportProgress &progress = {});
    // Prepares a run into the sink, page by page as each is complete, and keeps none of its
    // pages (see ReportEngine::prepare(PageSink &)): a long report written out as it is made.
    bool prepare(PageSink &sink, const ReportProgress &progress = {});

    const PreparedPages &preparedPages() const { return m_pages; }
    // Replaces the pages, as opening a saved report does.
    void setPreparedPages(PreparedPages pages);
    void clearPreparedPages();

private:
    ReportTemplate m_template;
    TitleSource m_titleSource;
    QList<ReportDataSource *> m_sources;
    PreparedPages m_pages;
};
