#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Reading exported reports back in tests.

// The text of a PDF file page by page, through `pdftotext -layout`.
struct PdfText
{
    QStringList pages;
    QString error; // empty when the file was read
};
PdfText readPdf(const QString &fileName);

// The text of an RTF document by section, each split into its header, body and footer: \uN
// escapes decoded, cells ending in a tab, rows and lines in a new line, the font and colour tables
// left out. It fails (error set) on anything but 7-bit ASCII, a document that does not start with
// {\rtf1 and unbalanced groups.
struct RtfText
{
    struct Section
    {
        QString header;
        QString body;
        QString footer;

        QString all() const;
    };

    QList<Section> sections;
    QString error;

    QString all() const;
};
RtfText parseRtf(const QByteArray &rtf);

// Compares a prepared-pages dump with the reference file tests/data/<name>.txt, line by line (the
// first differing line is reported). With ORVENTA_UPDATE_REFERENCES set, the file is rewritten
// from the dump first, after a reviewed change of the layout.
void compareWithReference(const QString &dump, const QString &name);
