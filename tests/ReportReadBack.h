#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include "reports/PreparedPage.h"

// Reading exported reports back in tests.

// The texts of prepared pages that do not show whole where they print, one line each saying
// where: a line that does not fit its cell, characters cut off at a side, a text that lies
// outside the band that printed it. Blanks where lines are broken do not count.
QStringList cutOffTexts(const PreparedPages &pages);
// The text without its blanks and line breaks, to compare texts broken into lines.
QString withoutBlanks(QString text);

// The text of a PDF file page by page, through `pdftotext -layout`.
struct PdfText
{
    QStringList pages;
    QString error; // empty when the file was read
};
PdfText readPdf(const QString &fileName);

// The words of a PDF file with their boxes, through `pdftotext -bbox`: in points from the top
// left corner of their page (page from 0).
struct PdfWord
{
    int page = 0;
    QRectF box;
    QString text;
};
struct PdfWords
{
    QList<PdfWord> words;
    QString error; // empty when the file was read
};
PdfWords readPdfWords(const QString &fileName);

// A page of a PDF file (page from 0) drawn by `pdftoppm` at the resolution, on white; a null
// image with *error set when it cannot be drawn.
QImage renderPdfPage(const QString &fileName, int page, int dpi, QString *error);

// How two drawings of one page differ beyond anti-aliasing: the inked pixels (darker than mid
// grey) of either that have no inked pixel within one pixel of them in the other, out of all
// the inked pixels of both. Drawings of different sizes are compared where they overlap.
struct InkDifference
{
    int differing = 0;
    int inked = 0;
};
InkDifference inkDifference(const QImage &a, const QImage &b);

// The size of every text a PDF file shows, in points as printed: the size its font is set to
// (Tf) under the text and page transforms, one for each text object (BT … ET) of the pages'
// contents, in the order of the file. Reads page contents uncompressed or Flate-compressed, as
// Qt writes them.
struct PdfFontSizes
{
    QList<double> sizes;
    QString error; // empty when the file was read
};
PdfFontSizes readPdfFontSizes(const QString &fileName);

// An RTF document read back in one pass: its control words in order, and its text by section,
// each split into its header, body and footer, and the table rows of each part.
//
// As word processors show them, a section without a header (footer) of its own shows the one of
// the section before it: that header's text, hidden text and rows are the section's too. A table
// row has the row properties in effect when it ends (\row): those set since the last \trowd, so
// that a row without a definition of its own has the one of the row before it.
//
// Text: \uN decoded (the \ucN characters after it, the fallback for older readers, left out),
// \'hh taken as Latin-1, cells and tabs ending in a tab, rows, paragraphs and lines in a new line.
// Hidden text (\v, until \v0 or \plain) is gathered apart, and kept where it stands in the texts
// "with hidden"; the font and colour tables, the style sheet, the document information and \*
// destinations give no text.
//
// Reading fails (error set, the rest of the document not read) on a document that does not start
// with {\rtf1, on anything but 7-bit ASCII, on unbalanced groups and on text after the end.
struct RtfDocument
{
    // Where a control word or text stands; Other for the groups that give no text.
    enum class Part { Body, Header, Footer, Other };

    struct Word
    {
        QByteArray word;
        int parameter = 0;
        bool hasParameter = false;
        int depth = 0; // open groups, 1 in the document's own
        Part part = Part::Body;
        bool hidden = false; // hidden text is on once the word has taken effect
        int section = 0;
    };

    // A table row: its height as \trrh gives it (below 0 for an exact height), its cells, and
    // the control words of its cells' definitions (merges, borders, turned text, \cellx), each
    // cell's ending in a new line: "clvmgf clbrdrt brdrs brdrw15 cellx567\n".
    struct Row
    {
        int height = 0;
        int cells = 0;
        QByteArray cellWords;

        bool operator==(const Row &) const = default;
    };

    struct Section
    {
        // The visible text of each part.
        QString header;
        QString body;
        QString footer;
        // The hidden text of the three parts.
        QString hidden;
        // Each part's text with its hidden text where it stands.
        QString headerWithHidden;
        QString bodyWithHidden;
        QString footerWithHidden;
        // The header and footer came with the section, not from the one before it.
        bool ownHeader = false;
        bool ownFooter = false;
        QList<Row> headerRows;
        QList<Row> bodyRows;
        QList<Row> footerRows;
        // The hidden text of each part.
        QString headerHidden;
        QString bodyHidden;
        QString footerHidden;

        // Header, body and footer, each on lines of its own.
        QString all() const;
        QString allWithHidden() const;
    };

    QList<Word> words;
    QList<Section> sections;
    QString error; // empty when the document was read

    // Every section's header, body and footer.
    QString all() const;
    QString allWithHidden() const;
    // One part of every section, each section's text on lines of its own (none for Other).
    // Sections without text in that part add no line.
    QString text(Part part) const;
    QString hiddenText() const;
    // The rows of one part of every section, in order.
    QList<Row> rows(Part part) const;
    // The control words of this name, anywhere or in one part.
    QList<Word> find(const QByteArray &word) const;
    QList<Word> find(const QByteArray &word, Part part) const;
};
RtfDocument parseRtf(const QByteArray &rtf);

// Compares a prepared-pages dump with the reference file tests/data/<name>.txt, line by line (the
// first differing line is reported). With ORVENTA_UPDATE_REFERENCES set, the file is rewritten
// from the dump first, after a reviewed change of the layout: make update-references runs the
// tests that compare so; make test, .ci/run and the suite's own run under ctest refuse it.
void compareWithReference(const QString &dump, const QString &name);
