#pragma once

// The floor of a PDF of prepared pages: the least a writer of the same file has to do once the
// pages are prepared and their texts laid out into glyphs.
//
// PdfFloor::Layout turns a prepared page into what the program's PDF writer draws, in the order
// it draws it: frame and ruled lines, glyph runs at their positions, the transformations and
// clips of turned, narrowed and overflowing texts. That is preparing and laying out, which the
// floor is given done (it uses the program's TextLayouter and PagePainter::frameLines, and takes
// a font's number in the file as the writer does).
//
// PdfFloor::Writer writes those pages as a PDF file object after object, the same operators with
// the same numbers, each page's content deflated at the same level, and at the end the same font
// objects: the program's FontSubset cuts the same subsets (the one piece of the program it runs,
// subsetting being no cheaper done anew), with the same widths and ToUnicode maps, then the page
// tree and the cross-reference table. Its file is the program's byte for byte but the creation
// date, which the benchmark checks. It writes through a plain buffered file: no check of every
// write, no sync and no rename of a file put in place only when complete.

#include <QByteArray>
#include <QHash>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <cstdio>
#include <vector>

struct PreparedObject;
struct PreparedPage;
class TextLayouter;

namespace PdfFloor {

// One drawing operation of a page, in the coordinates of the transformation set last (the
// page's units at first).
struct Operation
{
    enum class Kind : quint8 { Line, Transform, ResetTransform, Glyphs };

    Kind kind = Kind::Line;
    // Line
    QLineF line;
    double width = 0;
    Qt::PenCapStyle cap = Qt::FlatCap;
    // Transform: into the device space, clipped to clip (in the page's units) unless empty.
    QTransform transform;
    QRectF clip;
    // Glyphs of a font of Layout::fonts() at its pixel size; text[i] is glyph i's character
    // (or none known).
    int font = 0;
    double size = 0;
    QList<quint32> glyphs;
    QList<QPointF> positions;
    QString text;
};

struct Page
{
    QSizeF points; // the paper
    std::vector<Operation> operations;
};

class Layout
{
public:
    Layout();
    ~Layout();
    Layout(const Layout &) = delete;
    Layout &operator=(const Layout &) = delete;

    // The page as the program's PDF writer draws it.
    Page page(const PreparedPage &prepared);
    const QList<QRawFont> &fonts() const { return m_fonts; }
    // Texts the floor cannot draw as the program does (lines of characters the font lacks,
    // fonts without outlines to embed): with any, the files differ.
    int unsupported() const { return m_unsupported; }

    // Report units to the device space of a 1200 dpi printer.
    static QTransform unitTransform();

private:
    void addText(Page &page, const PreparedObject &text);
    int fontIndex(const QRawFont &font);

    TextLayouter *m_layouter;
    QList<QRawFont> m_fonts;
    QHash<QString, int> m_fontsByFace;
    int m_unsupported = 0;
};

class Writer
{
public:
    Writer(const QString &fileName, QString title, QString creator);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    bool isOpen() const { return m_file != nullptr; }
    void writePage(const Page &page, const QList<QRawFont> &fonts);
    // The fonts, the page tree and the cross-reference table; false when a write failed.
    bool finish(const QList<QRawFont> &fonts);

private:
    struct Font
    {
        bool renumbered = false;
        QList<int> widths;
        std::vector<quint16> ids;
        QList<quint32> glyphs;
        QList<char16_t> texts;
    };
    void write(const char *data, size_t size);
    void write(const QByteArray &data) { write(data.constData(), size_t(data.size())); }
    int newObject();
    void writeObject(int number, const QByteArray &body);
    void writeStream(int number, const QByteArray &dictionary, const char *data, size_t size);
    Font &font(int index, const QList<QRawFont> &fonts);
    void writeFonts(const QList<QRawFont> &fonts);

    std::FILE *m_file = nullptr;
    QString m_title;
    QString m_creator;
    bool m_failed = false;
    qint64 m_written = 0;
    std::vector<qint64> m_offsets;
    std::vector<int> m_pages;
    std::vector<Font> m_fonts;
    std::vector<char> m_content;
    std::vector<unsigned char> m_compressed;
    struct Zip;
    Zip *m_zip;
};

} // namespace PdfFloor
