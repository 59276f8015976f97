#pragma once

#include <QByteArray>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <memory>

class QIODevice;

// A PDF file written object after object as it is made: each page's content stream, deflated, and
// its page object go to the device as soon as the page is complete; what only the end can tell
// (the fonts with the glyphs used, the page tree, the cross-reference table) is written by
// finish(). Text is written as glyph ids of embedded font subsets (Identity-H, with the glyphs'
// widths and a ToUnicode map, so the text can be searched and copied out).
class PdfDocument
{
public:
    PdfDocument(QIODevice &device, QString title, QString creator);
    ~PdfDocument();
    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;

    // The content of one page. It is written in the device space of a 1200 dpi printer with
    // the origin at the paper's top-left corner, y downwards; what is drawn is given in the
    // coordinates of the current transformation into that space, which starts as the page's
    // units (see begin()). Glyphs are placed at 1/64 of a unit of those coordinates, cut
    // towards zero, and lines of glyphs of one font that follow one another make one text
    // object, as QPainter draws them: a text lands where the preview shows it.
    class Page
    {
    public:
        // From the page's units to the device space.
        QTransform unitTransform() const { return m_unit; }
        // Draws what follows through the transformation (into the device space), clipped to
        // clip (in the page's units) unless it is empty.
        void setTransform(const QTransform &transform, const QRectF &clip = QRectF());
        // Back to the page's units, without a clip.
        void resetTransform();
        void strokeLine(const QLineF &line, double width, Qt::PenCapStyle cap);
        // Draws glyphs of the font (its pixel size is the size in the current coordinates) at
        // the positions of their origins. text[i] is the character glyph i stands for, for the
        // document's text (the null character, or an empty text, when none is known).
        void drawGlyphs(const QRawFont &font, const QList<quint32> &glyphs,
                        const QList<QPointF> &positions, const QString &text);
        // Draws the image scaled into the rectangle (in the current coordinates), on white
        // where it is transparent. The image is written to the device at once.
        void drawImage(const QImage &image, const QRectF &rect);

    private:
        friend class PdfDocument;
        Page(PdfDocument &document, const QTransform &unit) : m_document(document), m_unit(unit) { }
        void endText();

        PdfDocument &m_document;
        QTransform m_unit;
        bool m_transformed = false;
        QByteArray m_content;
        bool m_inText = false;
        int m_font = -1;
        double m_fontSize = 0.0;
        QPointF m_last; // where the glyph drawn last is, in the text object
        Qt::PenCapStyle m_cap = Qt::MPenCapStyle; // not set yet
        double m_lineWidth = -1.0;
    };

    // Starts a page of the size in points; unitsPerInch tells the size of the unit its
    // content is given in.
    Page &begin(const QSizeF &sizePoints, double unitsPerInch);
    // Writes the page begun last. Returns false once a write to the device failed.
    bool end();
    // Writes what is left and the cross-reference table. Returns false once a write failed.
    bool finish();
    bool failed() const;
    int pageCount() const;

private:
    struct Font;
    // The font's number in the document; -1 for a font that cannot be embedded (no outlines in
    // its tables).
    int fontIndex(const QRawFont &font);
    // The number in the document of a glyph of the font, which stands for the character text
    // (the null character when not known).
    quint32 glyphId(int font, quint32 glyph, QChar text);
    // The number of the image among the document's, written as an image object now; -1 when
    // the device refused it.
    int imageIndex(const QImage &image);
    int newObject();
    bool writeObject(int number, const QByteArray &body);
    bool writeStream(int number, const QByteArray &dictionary, const QByteArray &data,
                     bool deflate);
    bool write(const QByteArray &data);
    bool writeFonts();

    struct State;
    std::unique_ptr<State> d;
    std::unique_ptr<Page> m_page;
};
