#pragma once

#include "reports/PreparedPage.h"
#include "reports/ReportEngine.h"
#include "reports/ReportTemplate.h"

#include <QList>
#include <QString>

#include <functional>

class PageSink;
class ReportDataSource;

// One run of preparing: the pages it appended and the report's title just after it was prepared
// (the title names what that run printed: the teacher of an individual plan). Runs read from a
// saved-report file have no title.
struct ReportRun
{
    int firstPage = 0;
    int pageCount = 0;
    QString title{};

    bool operator==(const ReportRun &) const = default;
};

// A report as the program holds it: its template, the data sources it reads (registered by
// their names, which the template's bands and expressions use) and the pages prepared so far in
// this run.
//
// Preparing never clears: the pages of each run are appended to those of the earlier runs (the
// plans of several teachers in one document), and the new ones start on a new page; a request
// that stands alone clears the pages first, as showReport() does. The data sources are not owned
// and must outlive the report.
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
    // The title of the whole document, for the files it is saved to: title() while the pages
    // hold one run, or runs of one title; otherwise (the plans of several teachers) the title set
    // for a collection of runs ("Индивидуальные планы"), or without one the template's name.
    void setCollectionTitle(const QString &title);
    void setCollectionTitle(TitleSource source);
    QString documentTitle() const;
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
    // The runs the pages came from, in order; together they cover every page.
    const QList<ReportRun> &runs() const { return m_runs; }
    // The pages of one run.
    PreparedPages runPages(const ReportRun &run) const;
    // Replaces the pages, as opening a saved report does. A run is taken to begin on the first
    // page and on every page that holds a report title band or objects outside bands (which only
    // the first page of a run holds); these runs have no title.
    void setPreparedPages(PreparedPages pages);
    void clearPreparedPages();
    // Keeps the first `count` runs and their pages, dropping the rest (a cancelled series of
    // runs is taken back this way).
    void keepRuns(int count);

    // Writes the pages (and the runs) as a spreadsheet to the file: the program's reports get a
    // writer from the layer that knows their data. Returns false with *error set to a sentence
    // for the user, naming the file, when it cannot be written.
    using SpreadsheetWriter
            = std::function<bool(const Report &report, const QString &fileName, QString *error)>;
    void setSpreadsheetWriter(SpreadsheetWriter writer);
    const SpreadsheetWriter &spreadsheetWriter() const { return m_spreadsheetWriter; }

private:
    ReportTemplate m_template;
    TitleSource m_titleSource;
    TitleSource m_collectionTitle;
    QList<ReportDataSource *> m_sources;
    PreparedPages m_pages;
    QList<ReportRun> m_runs;
    SpreadsheetWriter m_spreadsheetWriter;
};
