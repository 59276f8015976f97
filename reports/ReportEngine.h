#pragma once

#include "reports/PreparedPage.h"
#include "reports/ReportExpression.h"
#include "reports/ReportTemplate.h"
#include "reports/TextLayout.h"

#include <QHash>
#include <QList>
#include <QLocale>

#include <functional>

class PageSink;
class ReportDataSource;

// Called while a report is prepared or exported: rows (or pages) done and the total expected.
// Returning false cancels.
using ReportProgress = std::function<bool(int done, int total)>;

// Prepares one run of a template over its data sources.
//
// Every data source is opened if closed and never closed. The report title prints at the top of
// page 1, the page headers at the top of every page, the objects outside bands once on page 1.
// Each master band moves its data source to the first row and prints once per row up to the
// last, and its footers follow the last row; the data source stays on its last row. A band that
// does not fit above the page footers starts a new page: the page footers print at the bottom of
// the page, the page headers at the top of the next. A cell that reads a data source that no band
// walks shows that source's current row.
//
// No printed text is cut off at a cell's bottom. A text with more lines than its cell holds
// takes the room left free below it first (down to the next object, or to the band's bottom);
// where that is not enough, the band grows and what lies below moves down (a band "stretches").
// Cells that shared an edge keep sharing it, so the cells of a table's row grow together and
// their frames stay joined. Pages are filled with the bands as they have grown: a row that no
// longer fits goes to the next page. The objects outside bands stretch the same way, on the
// page. Turned texts keep their cells' sizes; a text that does not wrap keeps its lines whole
// and is cut at the cell's sides.
//
// One engine runs once; it holds pointers into the template and the sources, which must outlive
// it. The values are written with the locale that is the default when the engine is made.
class ReportEngine
{
public:
    ReportEngine(const ReportTemplate &reportTemplate, const QList<ReportDataSource *> &sources);

    // Appends the new pages to `pages`. Returns false, with `pages` unchanged, when progress
    // cancels. Throws ReportError for a fault of the template; errors of the data sources pass
    // through.
    bool prepare(PreparedPages &pages, const ReportProgress &progress = {});
    // Hands each page to the sink as soon as it is complete, and ends the run with
    // sink.finishRun(): only the page being filled is held. Returns false when progress cancels
    // or the sink refuses pages (sink.error() then says why); the sink may have taken some pages
    // by then. Throws as the other prepare().
    bool prepare(PageSink &sink, const ReportProgress &progress = {});

private:
    struct CompiledText
    {
        const ReportText *cell = nullptr;
        QList<ExpressionPart> parts{};
        // Per part: the data source of a field and the field's place in it, the aggregate of a
        // sum. The fields are looked up once, when the run starts, not for every row.
        QList<ReportDataSource *> partSources{};
        QList<int> partFields{};
        QList<int> partAggregates{};
        ReportDataSource *boundSource = nullptr;
        int boundField = -1;
        // The text when it holds no expression.
        bool constant = false;
        QString constantText{};
    };

    struct CompiledBand
    {
        const ReportBand *band = nullptr;
        QList<CompiledText> texts{};
        ReportDataSource *source = nullptr; // master data
        QList<int> footers{}; // master data: indexes of its footer bands
        QList<int> aggregates{}; // master data: sums over its rows
        QList<int> resetAfterPrint{}; // sums shown by this band that restart after it
    };

    struct Aggregate
    {
        ReportDataSource *source = nullptr;
        int field = -1; // its place in the source
        int band = -1;
        int flags = 0;
        bool isDouble = false;
        qint64 wholeSum = 0;
        double sum = 0.0;
    };

    bool run(const ReportProgress &progress);
    void compile();
    CompiledText compileText(const ReportText &text, int ownerBand);
    ReportDataSource *findSource(const QString &name, const QString &objectName) const;
    // The field's place in the source; throws ReportError when the source has no such field.
    int findField(ReportDataSource *source, const QString &sourceName, const QString &field,
                  const QString &objectName) const;
    int aggregateFor(const ExpressionPart &part, int ownerBand, const QString &objectName);

    // A band printed for the row at hand, its cells stretched to their texts, at the top of the
    // printable area.
    struct BandInstance
    {
        double height = 0.0;
        QList<PreparedObject> objects{};
    };

    void startPage();
    void finishPage();
    BandInstance makeBand(int index);
    // Puts the band on the page at m_y and moves m_y past it.
    void putBand(int index, BandInstance instance);
    void printBand(int index);
    void placeBand(int index);
    void printPageObjects();
    // Grows the cells of one band instance (bandHeight below 0: the objects outside bands) to
    // their texts; returns the band's height.
    double stretch(QList<PreparedObject> &objects, double bandTop, double bandHeight);
    void addToAggregates(const CompiledBand &band);
    QVariant aggregateValue(const Aggregate &aggregate) const;
    QString resolve(const CompiledText &text) const;
    PreparedObject makeText(const CompiledText &text, const QPointF &origin, const QString &band,
                            BandKind kind, bool inBand) const;
    // A picture of the band, from its source's current row; without a picture when the value is
    // none.
    PreparedObject makePicture(const ReportPicture &picture, const QPointF &origin,
                               const QString &band, BandKind kind) const;
    PreparedObject makeLine(const ReportLine &line, const QPointF &origin, const QString &band,
                            BandKind kind, bool inBand) const;
    double pageFooterHeight();

    const ReportTemplate &m_template;
    QHash<QString, ReportDataSource *> m_sources;
    QLocale m_locale;

    QList<CompiledBand> m_bands;
    QList<CompiledText> m_pageTexts;
    QList<Aggregate> m_aggregates;
    TextLayouter m_layouter;

    // The pages of this run not handed over yet: all of them, or with a sink the one being
    // filled.
    PreparedPages m_pages;
    PageSink *m_sink = nullptr;
    bool m_sinkFailed = false;
    int m_pageNumber = 0; // of the page being filled, in this run from 1
    QRectF m_printable; // of every page, in units from the paper's corner
    double m_pageFooterHeight = 0.0; // of the page being filled
    double m_y = 0.0; // the next band's top, relative to the printable area
    bool m_pageHasRows = false; // a band besides the title and the page headers is on the page
    int m_line = 0;
};
