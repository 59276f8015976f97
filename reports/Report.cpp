#include "reports/Report.h"

#include "reports/ReportDataSource.h"

Report::Report(ReportTemplate reportTemplate) : m_template(std::move(reportTemplate)) { }

void Report::setTitleSource(TitleSource source)
{
    m_titleSource = std::move(source);
}

QString Report::title() const
{
    const QString title = m_titleSource ? m_titleSource() : QString();
    return title.isEmpty() ? name() : title;
}

void Report::setReportTemplate(ReportTemplate reportTemplate)
{
    m_template = std::move(reportTemplate);
}

void Report::addDataSource(ReportDataSource *source)
{
    for (ReportDataSource *&existing : m_sources) {
        if (existing->name() == source->name()) {
            existing = source;
            return;
        }
    }
    m_sources << source;
}

ReportDataSource *Report::dataSource(const QString &name) const
{
    for (ReportDataSource *source : m_sources) {
        if (source->name() == name)
            return source;
    }
    return nullptr;
}

bool Report::prepare(const ReportProgress &progress)
{
    ReportEngine engine(m_template, m_sources);
    return engine.prepare(m_pages, progress);
}

bool Report::prepare(PageSink &sink, const ReportProgress &progress)
{
    ReportEngine engine(m_template, m_sources);
    return engine.prepare(sink, progress);
}

void Report::setPreparedPages(PreparedPages pages)
{
    m_pages = std::move(pages);
}

void Report::clearPreparedPages()
{
    m_pages.clear();
}
