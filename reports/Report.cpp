/*
 * Collects prepared pages over several runs and remembers which run made which pages. Each
 * prepare() builds a fresh engine from the template and the sources; the variant without a sink
 * appends to m_pages and records the first page, the page count and the title in m_runs. The two
 * lists must change together, because the document title and the page ranges are worked out from
 * the runs.
 */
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

void Report::setCollectionTitle(const QString &title)
{
    // The fixed text is wrapped in a function, so documentTitle() has one kind of source to ask.
    m_collectionTitle = [title] { return title; };
}

void Report::setCollectionTitle(TitleSource source)
{
    m_collectionTitle = std::move(source);
}

QString Report::documentTitle() const
{
    // Stays true when there are no runs, so an empty document takes title(); constFirst() is
    // reached only with a run in the list.
    bool oneTitle = true;
    for (const ReportRun &run : m_runs)
        oneTitle = oneTitle && run.title == m_runs.constFirst().title;
    if (oneTitle)
        return title();
    const QString collection = m_collectionTitle ? m_collectionTitle() : QString();
    return collection.isEmpty() ? name() : collection;
}

void Report::setReportTemplate(ReportTemplate reportTemplate)
{
    m_template = std::move(reportTemplate);
}

void Report::addDataSource(ReportDataSource *source)
{
    for (ReportDataSource *&existing : m_sources) {
        // The pointer is replaced in its old slot, so the source keeps its position in the list.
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
    const int before = int(m_pages.size());
    if (!engine.prepare(m_pages, progress))
        return false;
    // The title is asked after the engine has run. With 3 pages held before and 2 added, the run
    // is recorded as first page 3, count 2.
    m_runs.append(ReportRun{before, int(m_pages.size()) - before, title()});
    return true;
}

bool Report::prepare(PageSink &sink, const ReportProgress &progress)
{
    ReportEngine engine(m_template, m_sources);
    return engine.prepare(sink, progress);
}

PreparedPages Report::runPages(const ReportRun &run) const
{
    return m_pages.mid(run.firstPage, run.pageCount);
}

namespace {

bool startsRun(const PreparedPage &page)
{
    for (const PreparedBand &band : page.bands)
        if (band.kind == BandKind::ReportTitle)
            return true;
    for (const PreparedObject &object : page.objects)
        if (!object.inBand)
            return true;
    return false;
}

} // namespace

void Report::setPreparedPages(PreparedPages pages)
{
    m_pages = std::move(pages);
    m_runs.clear();
    for (int i = 0; i < int(m_pages.size()); ++i) {
        // The first page opens a run whatever it holds, so last() below has an entry to count in.
        if (m_runs.isEmpty() || startsRun(m_pages.at(i)))
            m_runs.append(ReportRun{i, 0, {}});
        ++m_runs.last().pageCount;
    }
}

void Report::clearPreparedPages()
{
    m_pages.clear();
    m_runs.clear();
}

void Report::keepRuns(int count)
{
    if (count < 0 || count >= int(m_runs.size()))
        return;
    // The pages are cut first, while m_runs still tells where the last kept run ends: with runs of
    // 3 and 2 pages, keepRuns(1) leaves 3 pages.
    m_pages.resize(count == 0 ? 0
                              : m_runs.at(count - 1).firstPage + m_runs.at(count - 1).pageCount);
    m_runs.resize(count);
}

void Report::setSpreadsheetWriter(SpreadsheetWriter writer)
{
    m_spreadsheetWriter = std::move(writer);
}
