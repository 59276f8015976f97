/*
 * Turns a template and its data rows into pages of positioned objects. run() opens the sources,
 * compiles the template into bands whose names are resolved to sources, field places and aggregate
 * indexes, then walks the rows of each master band. makeBand() builds a band instance and
 * stretches it to its texts, placeBand() decides whether it needs a new page, and putBand() moves
 * it down to m_y on the last page. A row enters the sums after its band is placed. With a sink,
 * finished pages are handed over and dropped; otherwise they gather in m_pages until the run ends.
 */
#include "reports/ReportEngine.h"

#include "reports/PageSink.h"
#include "reports/ReportDataSource.h"
#include "reports/ReportError.h"
#include "reports/ValueFormat.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>

namespace {

// Bands that fit to within this (a hundredth of a unit) fit: heights written in millimetres and
// turned into units must not lose a row to rounding.
constexpr double FitTolerance = 0.01;

bool isDoubleValue(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::Double || type == QMetaType::Float;
}

// Bool counts as whole, so summing a true/false field counts its true rows.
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
    // An unknown name gives a null pointer, which becomes an error naming the report and the
    // object, so callers need no null check.
    ReportDataSource *source = m_sources.value(name);
    if (!source) {
        throw ReportError(QStringLiteral("Отчет %1, объект %2: нет источника данных \"%3\"")
                                  .arg(m_template.name, objectName, name));
    }
    return source;
}

int ReportEngine::findField(ReportDataSource *source, const QString &sourceName,
                            const QString &field, const QString &objectName) const
{
    const int index = source->fieldIndex(field);
    if (index < 0) {
        throw ReportError(QStringLiteral("Отчет %1, объект %2: нет поля %3.\"%4\"")
                                  .arg(m_template.name, objectName, sourceName, field));
    }
    return index;
}

// Registers a sum and links it both ways: the master band it counts over adds its rows to it, and
// the band that shows it resets it. Returns its index in m_aggregates.
int ReportEngine::aggregateFor(const ExpressionPart &part, int ownerBand, const QString &objectName)
{
    QString bandName = part.band;
    // A sum in a footer may leave out the band and then counts over the footer's master band.
    // Elsewhere an empty name is looked up as it is.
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
    const int field = findField(source, part.dataSource, part.field, objectName);
    // Every use of a sum gets an aggregate of its own, even when two texts add up the same field,
    // so resetting one leaves the other alone.
    m_aggregates << Aggregate{.source = source, .field = field, .band = band, .flags = part.flags};
    const int index = int(m_aggregates.size()) - 1;
    m_bands[band].aggregates << index;
    // Without bit 2 in its flags the sum starts again once its owning band has printed, as a group
    // total does. With the bit, or outside bands (owner -1), it runs on to the end.
    if (!(part.flags & 2) && ownerBand >= 0)
        m_bands[ownerBand].resetAfterPrint << index;
    return index;
}

ReportEngine::CompiledText ReportEngine::compileText(const ReportText &text, int ownerBand)
{
    CompiledText compiled;
    // Points into the template, which must therefore not change while the compiled form is in use.
    compiled.cell = &text;
    // Only quarter turns pass: 90, -90 and 450 are accepted here and brought into 0 to 359 by
    // makeText(), while 45 throws.
    if (text.rotation % 90 != 0) {
        throw ReportError(QStringLiteral("Отчет %1, объект %2: поворот %3° не поддерживается")
                                  .arg(m_template.name, text.name)
                                  .arg(text.rotation));
    }
    // Checked before any page is made, so a bad format does not stop a report halfway. The error
    // is thrown again to add the names of the report and the object.
    try {
        Reports::checkDisplayFormat(text.format);
    } catch (const ReportError &error) {
        throw ReportError(QStringLiteral("Отчет %1, объект %2: %3")
                                  .arg(m_template.name, text.name, error.message()));
    }
    // A bound cell takes its whole content from the field; its own text is not parsed, and
    // resolve() tests boundSource first.
    if (text.isBound()) {
        compiled.boundSource = findSource(text.dataSource, text.name);
        compiled.boundField
                = findField(compiled.boundSource, text.dataSource, text.dataField, text.name);
        return compiled;
    }
    // Without expressions the text prints as it stands, brackets included.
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
    // Taken as constant until a part needs data. Literals are joined into constantText here, so a
    // text of literals alone is not put together again for each row.
    compiled.constant = true;
    for (const ExpressionPart &part : std::as_const(compiled.parts)) {
        ReportDataSource *source = nullptr;
        int field = -1;
        int aggregate = -1;
        switch (part.kind) {
        case ExpressionPart::Kind::Literal:
            compiled.constantText += part.text;
            break;
        case ExpressionPart::Kind::Field:
            source = findSource(part.dataSource, text.name);
            field = findField(source, part.dataSource, part.field, text.name);
            compiled.constant = false;
            break;
        case ExpressionPart::Kind::Line:
            // Needs nothing looked up: the number comes from m_line when the band is made.
            compiled.constant = false;
            break;
        case ExpressionPart::Kind::Sum:
            aggregate = aggregateFor(part, ownerBand, text.name);
            compiled.constant = false;
            break;
        }
        // These three lists run parallel to parts, with null or -1 where a part has no such thing,
        // because resolve() reads them all by the same index.
        compiled.partSources << source;
        compiled.partFields << field;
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
        // Only master bands walk rows, so only they must name an existing source.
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
        // Kept in template order, which is the order in which run() prints them after the master's
        // last row.
        m_bands[master].footers << i;
    }
    for (int i = 0; i < m_bands.size(); ++i) {
        for (const ReportText &text : m_bands.at(i).band->texts) {
            CompiledText compiled = compileText(text, i);
            m_bands[i].texts << compiled;
        }
    }
    // The owner -1 stands for no band: a sum here has to name its band, and no printing resets it.
    for (const ReportText &text : m_template.pageTexts)
        m_pageTexts << compileText(text, -1);
}

QVariant ReportEngine::aggregateValue(const Aggregate &aggregate) const
{
    // A sum of whole numbers stays whole, so it is formatted as 5 would be and not as 5.0.
    if (aggregate.isDouble)
        return QVariant(aggregate.sum);
    return QVariant(aggregate.wholeSum);
}

void ReportEngine::addToAggregates(const CompiledBand &band)
{
    // Must be called while the source still stands on the row just printed, before next().
    for (const int index : band.aggregates) {
        Aggregate &aggregate = m_aggregates[index];
        const QVariant value = aggregate.source->value(aggregate.field);
        // Nulls leave the sum as it is, including whether it is whole or double.
        if (!value.isValid() || value.isNull())
            continue;
        // Whole values add up exactly in 64 bits until the first other number comes. For 2, 3 and
        // 0.5 the whole sum reaches 5, is carried over to 5.0 and ends at 5.5.
        if (isWholeValue(value) && !aggregate.isDouble) {
            aggregate.wholeSum += value.toLongLong();
            continue;
        }
        double number = 0.0;
        if (isDoubleValue(value) || isWholeValue(value)) {
            number = value.toDouble();
        } else {
            // Other types are read through their text, first with a decimal point, then in the
            // engine's locale. What is a number in neither form is left out of the sum.
            bool ok = false;
            number = value.toString().toDouble(&ok);
            if (!ok)
                number = m_locale.toDouble(value.toString(), &ok);
            if (!ok)
                continue;
        }
        // Happens once per sum: from here on whole values also go to the double, and wholeSum is
        // no longer read until a reset.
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
        // Without a format the source's own display text is used; with one the raw value is
        // formatted here.
        if (cell.format.isEmpty())
            return text.boundSource->displayText(text.boundField);
        return Reports::formattedText(text.boundSource->value(text.boundField), cell.format,
                                      m_locale);
    }
    if (text.constant)
        return text.constantText;
    QString out;
    for (qsizetype i = 0; i < text.parts.size(); ++i) {
        // The cell has a single format, applied to each value in it but not to the literals
        // between them.
        const ExpressionPart &part = text.parts.at(i);
        switch (part.kind) {
        case ExpressionPart::Kind::Literal:
            out += part.text;
            break;
        case ExpressionPart::Kind::Field:
            out += Reports::formattedText(text.partSources.at(i)->value(text.partFields.at(i)),
                                          cell.format, m_locale);
            break;
        case ExpressionPart::Kind::Line:
            out += Reports::formattedText(QVariant(m_line), cell.format, m_locale);
            break;
        case ExpressionPart::Kind::Sum:
            // Gives the sum as it stands at this moment, so the same band built earlier or later
            // can show another value and need another height.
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
    // Template positions count from the band's corner. This moves them to the corner of the
    // printable area, and putBand() later adds the distance down the page.
    object.rect = cell.rect.translated(origin);
    object.text = resolve(text);
    object.font = cell.font;
    object.hAlign = cell.hAlign;
    object.vAlign = cell.vAlign;
    object.frame = cell.frame;
    object.lineWidth = cell.frameWidth;
    // In C++ the remainder of a negative number is negative, hence the added 360: -90 becomes 270,
    // and 450 becomes 90.
    object.rotation = ((cell.rotation % 360) + 360) % 360;
    object.wordWrap = cell.wordWrap;
    return object;
}

PreparedObject ReportEngine::makeLine(const ReportLine &line, const QPointF &origin,
                                      const QString &band, BandKind kind, bool inBand) const
{
    PreparedObject object = placedObject(PreparedObject::Kind::Line, line.name, band, kind, inBand);
    object.line = line.line.translated(origin);
    // A line may run leftwards or upwards, which would give a rectangle of negative size without
    // normalized().
    object.rect = QRectF(object.line.p1(), object.line.p2()).normalized();
    object.lineWidth = line.width;
    return object;
}

PreparedObject ReportEngine::makePicture(const ReportPicture &picture, const QPointF &origin,
                                         const QString &band, BandKind kind) const
{
    PreparedObject object
            = placedObject(PreparedObject::Kind::Picture, picture.name, band, kind, true);
    object.rect = picture.rect.translated(origin);
    // Looked up each time the band is made, unlike the fields of texts, so a wrong name throws
    // here and not in compile().
    ReportDataSource *source = findSource(picture.dataSource, picture.name);
    const QVariant value
            = source->value(findField(source, picture.dataSource, picture.dataField, picture.name));
    // Bytes are taken over unchanged and an image is encoded as PNG. A value of another type
    // leaves the picture empty, and makeBand() then leaves the object out.
    if (value.typeId() == QMetaType::QByteArray) {
        object.picture = value.toByteArray();
    } else if (value.typeId() == QMetaType::QImage) {
        const QImage image = value.value<QImage>();
        QBuffer buffer(&object.picture);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    // Kept in its proportions, at the rectangle's top left.
    const QSize pixels = QImage::fromData(object.picture, "PNG").size();
    // An image of 400 x 200 in a rectangle of 100 x 100 gets 100 x 50. Bytes that do not decode as
    // PNG have an empty size and keep the template's rectangle.
    if (!pixels.isEmpty())
        object.rect.setSize(QSizeF(pixels).scaled(object.rect.size(), Qt::KeepAspectRatio));
    return object;
}

// Grows texts to the height they need and shifts what lies below. It moves shared horizontal edges
// instead of single cells, so cells that were level stay level. Returns the new band height; a
// negative bandHeight means objects without a band and comes back unchanged.
double ReportEngine::stretch(QList<PreparedObject> &objects, double bandTop, double bandHeight)
{
    // Parallel to objects. Lines, pictures and empty texts stay at 0 and so ask for no room.
    QList<double> needed(objects.size(), 0.0);
    bool grows = false;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const PreparedObject &o = objects.at(i);
        if (o.kind != PreparedObject::Kind::Text || o.text.isEmpty())
            continue;
        needed[i] = m_layouter.heightNeeded(o);
        grows = grows || needed.at(i) > o.rect.height() + FitTolerance;
    }
    // When every text fits, the objects keep their exact template positions.
    if (!grows)
        return bandHeight;

    // The edges across the band: its top and bottom, the cells' tops and bottoms.
    QList<double> edges{bandTop};
    if (bandHeight >= 0)
        edges << bandTop + bandHeight;
    for (const PreparedObject &o : std::as_const(objects)) {
        if (o.kind == PreparedObject::Kind::Text)
            edges << o.rect.top() << o.rect.bottom();
    }
    std::sort(edges.begin(), edges.end());
    QList<double> distinct;
    for (const double edge : std::as_const(edges)) {
        // Edges closer than the tolerance merge into one, so cells meeting at 20.000 and 20.004
        // still move together.
        if (distinct.isEmpty() || edge > distinct.last() + FitTolerance)
            distinct << edge;
    }
    // The edge at y, or the last one above it.
    const auto edgeOf = [&distinct](double y) {
        // With edges at 0, 20 and 40, both 19.995 and 30 find the edge at 20. A position above the
        // first edge is given the first one.
        const auto it = std::upper_bound(distinct.cbegin(), distinct.cend(), y + FitTolerance);
        return std::max(qsizetype(0), qsizetype(it - distinct.cbegin()) - 1);
    };

    // Every cell keeps at least its height, or takes the height its text needs. Top down, each
    // edge goes down as far as the cells ending on it need, stays below the edge above and
    // never goes up. So a growing cell takes up the room that nothing fills below it (down to
    // the next cell, or the band's bottom) before it pushes anything.
    const qsizetype count = distinct.size();
    QList<QList<std::pair<qsizetype, double>>> endingAt(count); // the cells' tops and heights
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const PreparedObject &o = objects.at(i);
        if (o.kind != PreparedObject::Kind::Text)
            continue;
        const qsizetype top = edgeOf(o.rect.top());
        const qsizetype bottom = edgeOf(o.rect.bottom());
        // Filed under the bottom edge, since that is the one the cell pushes down; its top edge is
        // settled by the time the loop below gets there.
        endingAt[bottom] << std::pair{
                top, std::max(distinct.at(bottom) - distinct.at(top), needed.at(i))};
    }
    QList<double> moved(count);
    moved[0] = distinct.at(0);
    // Example: a cell from 0 to 20 needs 35, the next lies from 30 to 40, and the band is 40 high.
    // The edges 0, 20, 30, 40 move to 0, 35, 35, 45: the gap of 10 is used up first, and the band
    // grows by only 5.
    for (qsizetype k = 1; k < count; ++k) {
        double y = std::max(distinct.at(k), moved.at(k - 1));
        for (const auto &[top, height] : std::as_const(endingAt.at(k)))
            y = std::max(y, moved.at(top) + height);
        moved[k] = y;
    }

    // Cells take their edges' places; a line moves with the edge at or above it, so that a rule
    // under a caption stays under it.
    for (PreparedObject &o : objects) {
        if (o.kind == PreparedObject::Kind::Text) {
            o.rect = QRectF(QPointF(o.rect.left(), moved.at(edgeOf(o.rect.top()))),
                            QPointF(o.rect.right(), moved.at(edgeOf(o.rect.bottom()))));
            continue;
        }
        // Keeps the distance to the edge above. The two ends of a line are shifted separately, so
        // an upright line beside a growing cell gets longer with it.
        const auto shifted = [&](double y) {
            const qsizetype k = edgeOf(y);
            return y + moved.at(k) - distinct.at(k);
        };
        // A picture moves but keeps its size, and with it its proportions.
        if (o.kind == PreparedObject::Kind::Picture) {
            o.rect.moveTop(shifted(o.rect.top()));
            continue;
        }
        o.line.setLine(o.line.x1(), shifted(o.line.y1()), o.line.x2(), shifted(o.line.y2()));
        o.rect = QRectF(o.line.p1(), o.line.p2()).normalized();
    }
    // The band's bottom was entered as an edge of its own, so its new place gives the height.
    return bandHeight >= 0 ? moved.at(edgeOf(bandTop + bandHeight)) - bandTop : bandHeight;
}

// Builds the band as if it stood at the top of the printable area. It adds nothing to a page and
// resets no sum, so it also serves to measure a band before its place is known.
ReportEngine::BandInstance ReportEngine::makeBand(int index)
{
    const CompiledBand &compiled = m_bands.at(index);
    const ReportBand &band = *compiled.band;
    const QPointF origin = m_printable.topLeft();
    BandInstance instance;
    for (const CompiledText &text : std::as_const(compiled.texts))
        instance.objects << makeText(text, origin, band.name, band.kind, true);
    for (const ReportLine &line : band.lines)
        instance.objects << makeLine(line, origin, band.name, band.kind, true);
    // A band of pictures alone ends as far below them as it did below their rectangles.
    double unused = band.pictures.isEmpty() || !band.texts.isEmpty() || !band.lines.isEmpty()
            ? 0.0
            : band.height;
    for (const ReportPicture &picture : band.pictures) {
        PreparedObject object = makePicture(picture, origin, band.name, band.kind);
        // The picture that shrank least decides. In a band 100 high, a rectangle of 80 filled to
        // 50 leaves 30 unused, and the band becomes 70. With texts or lines in the band the value
        // starts at 0 and the height is kept.
        unused = std::min(unused, picture.rect.height() - object.rect.height());
        // An empty picture is not printed, but its rectangle was counted above at full size, so
        // the band does not close up.
        if (!object.picture.isEmpty())
            instance.objects << object;
    }
    instance.height = stretch(instance.objects, origin.y(), band.height - unused);
    return instance;
}

void ReportEngine::putBand(int index, BandInstance instance)
{
    CompiledBand &compiled = m_bands[index];
    const ReportBand &band = *compiled.band;
    // Needs a page begun by startPage(); with a sink, m_pages is empty between finishPage() and
    // the next start.
    PreparedPage &page = m_pages.last();
    const QPointF offset(0.0, m_y);
    page.bands << PreparedBand{.name = band.name,
                               .kind = band.kind,
                               .rect = QRectF(m_printable.topLeft() + offset,
                                              QSizeF(m_printable.width(), instance.height))};
    for (PreparedObject &object : instance.objects) {
        // Both are moved whatever the kind, because a line object keeps its ends in line and its
        // bounds in rect.
        object.rect.translate(offset);
        object.line.translate(offset);
        page.objects << std::move(object);
    }
    m_y += instance.height;
    // Done on printing and not in makeBand(), so measuring a band does not lose its totals. The
    // sum also goes back to being whole.
    for (const int aggregate : std::as_const(compiled.resetAfterPrint)) {
        m_aggregates[aggregate].isDouble = false;
        m_aggregates[aggregate].wholeSum = 0;
        m_aggregates[aggregate].sum = 0.0;
    }
}

void ReportEngine::printBand(int index)
{
    putBand(index, makeBand(index));
}

double ReportEngine::pageFooterHeight()
{
    double height = 0.0;
    for (int i = 0; i < m_bands.size(); ++i) {
        // Built only for its height; the footers are made again when the page is finished, with
        // the values of that time.
        if (m_bands.at(i).band->kind == BandKind::PageFooter)
            height += makeBand(i).height;
    }
    return height;
}

void ReportEngine::printPageObjects()
{
    PreparedPage &page = m_pages.last();
    const QPointF origin = m_printable.topLeft();
    QList<PreparedObject> objects;
    // With inBand false the band kind passed here is only a filler. These objects do not move m_y,
    // so bands print over the same area.
    for (const CompiledText &text : std::as_const(m_pageTexts))
        objects << makeText(text, origin, QString(), BandKind::MasterData, false);
    for (const ReportLine &line : m_template.pageLines)
        objects << makeLine(line, origin, QString(), BandKind::MasterData, false);
    // The negative height says there is no band bottom to keep or to push down.
    stretch(objects, origin.y(), -1.0);
    page.objects << objects;
}

void ReportEngine::startPage()
{
    const ReportPageSetup &setup = m_template.page;
    m_pages << PreparedPage{
            .paper = setup.paper, .orientation = setup.orientation, .margins = setup.margins};
    // Counted apart from m_pages, whose size starts again from nothing each time a sink takes the
    // pages.
    ++m_pageNumber;
    m_y = 0.0;
    // Title and page headers do not count as rows, so the first band placed after them stays on
    // this page even if it is too tall.
    m_pageHasRows = false;
    // The room kept for the page footers, as they print with what is known now.
    m_pageFooterHeight = pageFooterHeight();
    // On the first page the title comes above the page headers; later pages start with the
    // headers.
    if (m_pageNumber == 1) {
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
    // The page footers end on the bottom margin.
    QList<std::pair<int, BandInstance>> footers;
    double height = 0.0;
    for (int i = 0; i < m_bands.size(); ++i) {
        if (m_bands.at(i).band->kind == BandKind::PageFooter) {
            footers << std::pair{i, makeBand(i)};
            height += footers.last().second.height;
        }
    }
    // All footers are built before one is placed, as their total height sets where the first
    // begins: at 700 high, footers of 30 and 20 start at 650 and 680.
    m_y = m_printable.height() - height;
    for (auto &[index, instance] : footers)
        putBand(index, std::move(instance));
    // Nothing changes on a finished page.
    if (m_sink && !m_sinkFailed) {
        // A refusal is remembered, and run() stops after the current row. The pages are dropped
        // either way, so a long report does not pile up in memory.
        m_sinkFailed = !m_sink->addPages(m_pages);
        m_pages.clear();
    }
}

void ReportEngine::placeBand(int index)
{
    const double freeBottom = m_printable.height() - m_pageFooterHeight;
    // Made before the page is chosen. Its objects stand at the top of the printable area, so the
    // same instance fits either page without being built again.
    BandInstance instance = makeBand(index);
    // A band taller than a whole page prints on its own page and runs over its end.
    if (m_pageHasRows && m_y + instance.height > freeBottom + FitTolerance) {
        // Finishing comes first, so that the footers land on the old page. For example, with 700
        // printable, 50 kept for footers and m_y at 640, a band of 20 would end at 660, past 650,
        // and moves on.
        finishPage();
        startPage();
    }
    putBand(index, std::move(instance));
    m_pageHasRows = true;
}

bool ReportEngine::prepare(PreparedPages &pages, const ReportProgress &progress)
{
    m_sink = nullptr;
    if (!run(progress))
        return false;
    // Appended only after a complete run, so a cancelled one leaves the caller's pages as they
    // were.
    pages += m_pages;
    m_pages.clear();
    return true;
}

bool ReportEngine::prepare(PageSink &sink, const ReportProgress &progress)
{
    m_sink = &sink;
    m_sinkFailed = false;
    const bool done = run(progress);
    m_sink = nullptr;
    m_pages.clear();
    // finishRun() is called only when the run completed and the sink took each page; its own
    // result then decides.
    return done && !m_sinkFailed && sink.finishRun();
}

bool ReportEngine::run(const ReportProgress &progress)
{
    // Comes before compile(), which asks the sources for the places of their fields.
    for (ReportDataSource *source : std::as_const(m_sources))
        source->openIfClosed();
    compile();
    // A page made just for its geometry, so the engine lays out in the same rectangle that the
    // finished pages report.
    m_printable = PreparedPage{.paper = m_template.page.paper,
                               .orientation = m_template.page.orientation,
                               .margins = m_template.page.margins}
                          .printableRect();
    m_pages.clear();
    m_pageNumber = 0;
    m_line = 0;

    int total = 0;
    for (const CompiledBand &band : std::as_const(m_bands)) {
        if (band.band->kind == BandKind::MasterData)
            total += band.source->recordCount();
    }
    int done = 0;
    // Called once before the first page, so progress can cancel before any page is made.
    if (progress && !progress(done, total))
        return false;

    // Begun before any row is read, so a report without rows still gets a page with its title,
    // headers and page footers.
    startPage();
    for (int i = 0; i < m_bands.size(); ++i) {
        if (m_bands.at(i).band->kind != BandKind::MasterData)
            continue;
        ReportDataSource *source = m_bands.at(i).source;
        // Each master band numbers its rows from 1.
        m_line = 0;
        source->first();
        while (!source->eof()) {
            ++m_line;
            // The band prints before its row is added to the sums, and the row must be added
            // before next() leaves it. A page break caused by this row therefore prints page
            // footers whose sums lack it.
            placeBand(i);
            addToAggregates(m_bands.at(i));
            source->next();
            ++done;
            // The total is raised when a source yields more rows than it announced: the 11th row
            // of 10 is reported as 11 of 11.
            if (m_sinkFailed || (progress && !progress(done, std::max(total, done))))
                return false;
        }
        // Printed after the last row, and also when the band had no rows. Footers go through
        // placeBand() as rows do and can move to a new page.
        for (const int footer : std::as_const(m_bands.at(i).footers))
            placeBand(footer);
    }
    // The last page still needs its footers and its way to the sink, which may refuse it, so the
    // flag is looked at again after this.
    finishPage();
    return !m_sinkFailed;
}
