#include "reports/PagePainter.h"

#include <QPainter>

void PagePainter::paint(QPainter &painter, const PreparedPage &page)
{
    for (const PreparedObject &object : page.objects)
        paintObject(painter, object);
}

void PagePainter::paintObject(QPainter &painter, const PreparedObject &object)
{
    if (object.kind == PreparedObject::Kind::Line) {
        painter.save();
        QPen pen(Qt::black, object.lineWidth, Qt::SolidLine, Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(object.line);
        painter.restore();
        return;
    }
    paintText(painter, object);
    paintFrame(painter, object);
}

void PagePainter::paintText(QPainter &painter, const PreparedObject &text)
{
    if (text.text.isEmpty())
        return;
    const TextLayouter::Result layout = m_layouter.layout(text);
    painter.save();
    painter.setClipRect(text.rect, Qt::IntersectClip);
    painter.translate(text.rect.topLeft());
    switch (text.rotation) {
    case 90: // reads upwards: the box's top edge lies along the cell's left side
        painter.translate(0, text.rect.height());
        painter.rotate(-90);
        break;
    case 180:
        painter.translate(text.rect.width(), text.rect.height());
        painter.rotate(180);
        break;
    case 270:
        painter.translate(text.rect.width(), 0);
        painter.rotate(90);
        break;
    default:
        break;
    }
    painter.setFont(m_layouter.font(text.font));
    painter.setPen(Qt::black);
    for (const TextLayouter::Line &line : layout.lines)
        painter.drawText(line.baseline, line.text);
    painter.restore();
}

void PagePainter::paintFrame(QPainter &painter, const PreparedObject &text)
{
    if (!text.frame)
        return;
    painter.save();
    painter.setPen(QPen(Qt::black, text.lineWidth, Qt::SolidLine, Qt::SquareCap));
    const QRectF &r = text.rect;
    if (text.frame & FrameSide::Left)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (text.frame & FrameSide::Top)
        painter.drawLine(r.topLeft(), r.topRight());
    if (text.frame & FrameSide::Right)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (text.frame & FrameSide::Bottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.restore();
}

QImage PagePainter::render(const PreparedPage &page, double dpi)
{
    const double scale = dpi / 96.0;
    const QSizeF size = page.paperSize() * scale;
    QImage image(size.toSize(), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    paint(painter, page);
    painter.end();
    return image;
}
