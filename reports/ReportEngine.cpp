#include "reports/ReportEngine.h"

#include "reports/ReportDataSource.h"
#include "reports/ReportError.h"
#include "reports/ValueFormat.h"

namespace {

// Bands that fit to within this (a hundredth of a unit) fit: heights written in millimetres and
// turned into units must not lose a row to rounding.
constexpr double FitTolerance = 0.01;

bool isDoubleValue(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::Double || type == QMetaType::Float;
}

bool isWholeValue(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::LongLong
            || type == QMetaType::ULongLong || type == QMetaType::Bool;
}

// An object printed by the band instance `band`, or outside bands when inBand is false.
PreparedObject placedObject(PreparedObject::Kind objectKind, const QString &name,
                            const QString &band, BandKind kind, bool inBand)
{
    PreparedObject object;
    object.kind = objectKind;
    object.band = band;
    object.bandKind = kind;
    object.inBand = inBand;
    object.name = name;
    return object;
}

} // namespace

ReportEngine::ReportEngine(const ReportTemplate &reportTemplate,
                           const QList<ReportDataSource *> &sources)
    : m_template(reportTemplate)
{
    for (ReportDataSource *source : sources)
        m_sources.insert(source->name(), source);
}

ReportDataSource *ReportEngine::findSource(const QString &name, const QString &objectName) const
{
    ReportDataSource *source = m_sources.value(name);
    if (!source) {
        throw ReportError(QStringLiteral("Отчет %1, объект %2: нет источника данных \"%3\"")
                                  .arg(m_template.name, objectName, name));
    }
    return source;
}

int ReportEngine::aggregateFor(const ExpressionPart &part, int ownerBand, const QString &objectName)
{
    QString bandName = part.band;
    if (bandName.isEmpty() && ownerBand >= 0
        && m_bands.at(ownerBand).band->kind == BandKind::Footer)
        bandName = m_bands.at(ownerBand).band->masterBand;
    int band = -1;
    for (int i = 0; i < m_bands.size(); ++i) {
        if (m_bands.at(i).band->name == bandName
            && m_bands.at(i).band->kind == BandKind::MasterData)
            band = i;
    }
    if (band < 0) {
        throw ReportError(QStringLiteral("Отчет %1, объект %2: в [%3] нет бэнда данных \"%4\"")
                                  .arg(m_template.name, objectName, part.text, bandName));
    }
    ReportDataSource *source = findSource(part.dataSource, objectName);
    if (!source->hasField(part.field)) {
        throw ReportError(QStringLiteral("Отчет %1, объект %2: нет поля %3.\"%4\"")
                                  .arg(m_template.name, objectName, part.dataSource, part.field));
    }
    m_aggregates << Aggregate{
            .source = source, .field = part.field, .band = band, .flags = part.flags};
    const int index = int(m_aggregates.size()) - 1;
    m_bands[band].aggregates << index;
    if (!(part.flags & 2) && ownerBand >= 0)
        m_bands[ownerBand].resetAfterPrint << index;
    return index;
}

ReportEngine::CompiledText ReportEngine::compileText(const ReportText &text, int ownerBand)
{
    CompiledText compiled;
    compiled.cell = &text;
    if (text.rotation % 90 != 0) {
        throw ReportError(QStringLiteral("Отчет %1, объект %2: поворот %3° не поддерживается")
                                  .arg(m_template.name, text.name)
                                  .arg(text.rotation));
    }
    try {
        Reports::checkDisplayFormat(text.format);
    } catch (const ReportError &error) {
        throw ReportError(QStringLiteral("Отчет %1, объект %2: %3")
                                  .arg(m_template.name, text.name, error.message()));
    }
    if (text.isBound()) {
        compiled.boundSource = findSource(text.dataSource, text.name);
        if (!compiled.boundSource->hasField(text.dataField)) {
            throw ReportError(
                    QStringLiteral("Отчет %1, объект %2: нет поля %3.\"%4\"")
                            .arg(m_template.name, text.name, text.dataSource, text.dataField));
        }
        return compiled;
    }
    if (!text.allowExpressions) {
        compiled.constant = true;
        compiled.constantText = text.text;
        return compiled;
    }
    try {
        compiled.parts = Reports::parseCellText(text.text);
    } catch (const ReportError &error) {
        throw ReportError(QStringLiteral("Отчет %1, объект %2: %3")
                                  .arg(m_template.name, text.name, error.message()));
    }
    compiled.constant = true;
    for (const ExpressionPart &part : std::as_const(compiled.parts)) {
        ReportDataSource *source = nullptr;
        int aggregate = -1;
        switch (part.kind) {
        case ExpressionPart::Kind::Literal:
            compiled.constantText += part.text;
            break;
        case ExpressionPart::Kind::Field:
            source = findSource(part.dataSource, text.name);
            if (!source->hasField(part.field)) {
                throw ReportError(
                        QStringLiteral("Отчет %1, объект %2: нет поля %3.\"%4\"")
                                .arg(m_template.name, text.name, part.dataSource, part.field));
            }
            compiled.constant = false;
            break;
        case ExpressionPart::Kind::Line:
            compiled.constant = false;
            break;
        case ExpressionPart::Kind::Sum:
            aggregate = aggregateFor(part, ownerBand, text.name);
            compiled.constant = false;
            break;
        }
        compiled.partSources << source;
        compiled.partAggregates << aggregate;
    }
    return compiled;
}

void ReportEngine::compile()
{
    m_bands.clear();
    m_aggregates.clear();
    m_pageTexts.clear();
    // Bands first, so that sums can name any master band and footers find their masters.
    for (const ReportBand &band : m_template.bands) {
        CompiledBand compiled;
        compiled.band = &band;
        if (band.kind == BandKind::MasterData)
            compiled.source = findSource(band.dataSource, band.name);
        m_bands << compiled;
    }
    for (int i = 0; i < m_bands.size(); ++i) {
        const ReportBand &band = *m_bands.at(i).band;
        if (band.kind != BandKind::Footer)
            continue;
        int master = -1;
        for (int j = 0; j < m_bands.size(); ++j) {
            if (m_bands.at(j).band->name == band.masterBand
                && m_bands.at(j).band->kind == BandKind::MasterData)
                master = j;
        }
        if (master < 0) {
            throw ReportError(QStringLiteral("Отчет %1: у подвала %2 нет бэнда данных \"%3\"")
                                      .arg(m_template.name, band.name, band.masterBand));
        }
        m_bands[master].footers << i;
    }
    for (int i = 0; i < m_bands.size(); ++i) {
        for (const ReportText &text : m_bands.at(i).band->texts) {
            CompiledText compiled = compileText(text, i);
            m_bands[i].texts << compiled;
        }
    }
    for (const ReportText &text : m_template.pageTexts)
        m_pageTexts << compileText(text, -1);
}

QVariant ReportEngine::aggregateValue(const Aggregate &aggregate) const
{
    if (aggregate.isDouble)
        return QVariant(aggregate.sum);
    return QVariant(aggregate.wholeSum);
}

void ReportEngine::addToAggregates(const CompiledBand &band)
{
    for (const int index : band.aggregates) {
        Aggregate &aggregate = m_aggregates[index];
        const QVariant value = aggregate.source->value(aggregate.field);
        if (!value.isValid() || value.isNull())
            continue;
        if (isWholeValue(value) && !aggregate.isDouble) {
            aggregate.wholeSum += value.toLongLong();
            continue;
        }
        double number = 0.0;
        if (isDoubleValue(value) || isWholeValue(value)) {
            number = value.toDouble();
        } else {
            bool ok = false;
            number = value.toString().toDouble(&ok);
            if (!ok)
                number = m_locale.toDouble(value.toString(), &ok);
            if (!ok)
                continue;
        }
        if (!aggregate.isDouble) {
            aggregate.isDouble = true;
            aggregate.sum = double(aggregate.wholeSum);
        }
        aggregate.sum += number;
    }
}

QString ReportEngine::resolve(const CompiledText &text) const
{
    const ReportText &cell = *text.cell;
    if (text.boundSource) {
        if (cell.format.isEmpty())
            return text.boundSource->displayText(cell.dataField);
        return Reports::formattedText(text.boundSource->value(cell.dataField), cell.format,
                                      m_locale);
    }
    if (text.constant)
        return text.constantText;
    QString out;
    for (qsizetype i = 0; i < text.parts.size(); ++i) {
        const ExpressionPart &part = text.parts.at(i);
        switch (part.kind) {
        case ExpressionPart::Kind::Literal:
            out += part.text;
            break;
        case ExpressionPart::Kind::Field:
            out += Reports::formattedText(text.partSources.at(i)->value(part.field), cell.format,
                                          m_locale);
            break;
        case ExpressionPart::Kind::Line:
            out += Reports::formattedText(QVariant(m_line), cell.format, m_locale);
            break;
        case ExpressionPart::Kind::Sum:
            out += Reports::formattedText(
                    aggregateValue(m_aggregates.at(text.partAggregates.at(i))), cell.format,
                    m_locale);
            break;
        }
    }
    return out;
}

PreparedObject ReportEngine::makeText(const CompiledText &text, const QPointF &origin,
                                      const QString &band, BandKind kind, bool inBand) const
{
    const ReportText &cell = *text.cell;
    PreparedObject object = placedObject(PreparedObject::Kind::Text, cell.name, band, kind, inBand);
    object.rect = cell.rect.translated(origin);
    object.text = resolve(text);
    object.font = cell.font;
    object.hAlign = cell.hAlign;
    object.vAlign = cell.vAlign;
    object.frame = cell.frame;
    object.lineWidth = cell.frameWidth;
    object.rotation = ((cell.rotation % 360) + 360) % 360;
    object.wordWrap = cell.wordWrap;
    return object;
}

PreparedObject ReportEngine::makeLine(const ReportLine &line, const QPointF &origin,
                                      const QString &band, BandKind kind, bool inBand) const
{
    PreparedObject object = placedObject(PreparedObject::Kind::Line, line.name, band, kind, inBand);
    object.line = line.line.translated(origin);
    object.rect = QRectF(object.line.p1(), object.line.p2()).normalized();
    object.lineWidth = line.width;
    return object;
}

double ReportEngine::pageFooterHeight() const
{
    double height = 0.0;
    for (const CompiledBand &band : m_bands) {
        if (band.band->kind == BandKind::PageFooter)
            height += band.band->height;
    }
    return height;
}

void ReportEngine::printBand(int index)
{
    CompiledBand &compiled = m_bands[index];
    const ReportBand &band = *compiled.band;
    PreparedPage &page = m_pages.last();
    const QPointF origin = m_printable.topLeft() + QPointF(0.0, m_y);
    page.bands << PreparedBand{.name = band.name,
                               .kind = band.kind,
                               .rect = QRectF(origin, QSizeF(m_printable.width(), band.height))};
    for (const CompiledText &text : std::as_const(compiled.texts))
        page.objects << makeText(text, origin, band.name, band.kind, true);
    for (const ReportLine &line : band.lines)
        page.objects << makeLine(line, origin, band.name, band.kind, true);
    m_y += band.height;
    for (const int aggregate : std::as_const(compiled.resetAfterPrint)) {
        m_aggregates[aggregate].isDouble = false;
        m_aggregates[aggregate].wholeSum = 0;
        m_aggregates[aggregate].sum = 0.0;
    }
}

void ReportEngine::printPageObjects()
{
    PreparedPage &page = m_pages.last();
    const QPointF origin = m_printable.topLeft();
    for (const CompiledText &text : std::as_const(m_pageTexts))
        page.objects << makeText(text, origin, QString(), BandKind::MasterData, false);
    for (const ReportLine &line : m_template.pageLines)
        page.objects << makeLine(line, origin, QString(), BandKind::MasterData, false);
}

void ReportEngine::startPage()
{
    const ReportPageSetup &setup = m_template.page;
    m_pages << PreparedPage{
            .paper = setup.paper, .orientation = setup.orientation, .margins = setup.margins};
    m_y = 0.0;
    m_pageHasRows = false;
    if (m_pages.size() == 1) {
        printPageObjects();
        for (int i = 0; i < m_bands.size(); ++i) {
            if (m_bands.at(i).band->kind == BandKind::ReportTitle)
                printBand(i);
        }
    }
    for (int i = 0; i < m_bands.size(); ++i) {
        if (m_bands.at(i).band->kind == BandKind::PageHeader)
            printBand(i);
    }
}

void ReportEngine::finishPage()
{
    m_y = m_printable.height() - m_pageFooterHeight;
    for (int i = 0; i < m_bands.size(); ++i) {
        if (m_bands.at(i).band->kind == BandKind::PageFooter)
            printBand(i);
    }
}

void ReportEngine::placeBand(int index)
{
    const double freeBottom = m_printable.height() - m_pageFooterHeight;
    // A band taller than a whole page prints on its own page and runs over its end.
    if (m_pageHasRows && m_y + m_bands.at(index).band->height > freeBottom + FitTolerance) {
        finishPage();
        startPage();
    }
    printBand(index);
    m_pageHasRows = true;
}

bool ReportEngine::prepare(PreparedPages &pages, const ReportProgress &progress)
{
    for (ReportDataSource *source : std::as_const(m_sources))
        source->openIfClosed();
    compile();
    m_printable = PreparedPage{.paper = m_template.page.paper,
                               .orientation = m_template.page.orientation,
                               .margins = m_template.page.margins}
                          .printableRect();
    m_pageFooterHeight = pageFooterHeight();
    m_pages.clear();
    m_line = 0;

    int total = 0;
    for (const CompiledBand &band : std::as_const(m_bands)) {
        if (band.band->kind == BandKind::MasterData)
            total += band.source->recordCount();
    }
    int done = 0;
    if (progress && !progress(done, total))
        return false;

    startPage();
    for (int i = 0; i < m_bands.size(); ++i) {
        if (m_bands.at(i).band->kind != BandKind::MasterData)
            continue;
        ReportDataSource *source = m_bands.at(i).source;
        m_line = 0;
        source->first();
        while (!source->eof()) {
            ++m_line;
            placeBand(i);
            addToAggregates(m_bands.at(i));
            source->next();
            ++done;
            if (progress && !progress(done, std::max(total, done)))
                return false;
        }
        for (const int footer : std::as_const(m_bands.at(i).footers))
            placeBand(footer);
    }
    finishPage();
    pages += m_pages;
    m_pages.clear();
    return true;
}
