#include "ReportReadBack.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

#include <cctype>

PdfText readPdf(const QString &fileName)
{
    PdfText result;
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                   fileName, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        result.error = QStringLiteral("pdftotext failed: ")
                + QString::fromUtf8(process.readAllStandardError()) + process.errorString();
        return result;
    }
    // Every page ends with a form feed.
    result.pages = QString::fromUtf8(process.readAllStandardOutput()).split(u'\f');
    if (!result.pages.isEmpty() && result.pages.last().trimmed().isEmpty())
        result.pages.removeLast();
    return result;
}

QString RtfText::Section::all() const
{
    return header + u'\n' + body + u'\n' + footer;
}

QString RtfText::all() const
{
    QStringList parts;
    for (const Section &section : sections)
        parts << section.all();
    return parts.join(u'\n');
}

namespace {

enum class Destination { Body, Header, Footer, Skip };

struct Group
{
    Destination destination = Destination::Body;
    int unicodeSkip = 1;
    bool first = true; // no control word read in this group yet
};

} // namespace

RtfText parseRtf(const QByteArray &rtf)
{
    RtfText out;
    if (!rtf.startsWith("{\\rtf1")) {
        out.error = QStringLiteral("does not start with {\\rtf1");
        return out;
    }
    out.sections << RtfText::Section{};
    QList<Group> stack;
    int pendingSkip = 0;
    auto append = [&](const QString &text) {
        if (stack.isEmpty()) {
            return;
        }
        RtfText::Section &section = out.sections.last();
        switch (stack.last().destination) {
        case Destination::Body:
            section.body += text;
            break;
        case Destination::Header:
            section.header += text;
            break;
        case Destination::Footer:
            section.footer += text;
            break;
        case Destination::Skip:
            break;
        }
    };

    const qsizetype size = rtf.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = rtf.at(i);
        if (uchar(c) > 127) {
            out.error = QStringLiteral("byte %1 is not ASCII").arg(i);
            return out;
        }
        if (c == '{') {
            stack << (stack.isEmpty() ? Group{} : stack.last());
            stack.last().first = true;
            pendingSkip = 0;
            continue;
        }
        if (c == '}') {
            if (stack.isEmpty()) {
                out.error = QStringLiteral("unbalanced } at %1").arg(i);
                return out;
            }
            stack.removeLast();
            if (stack.isEmpty() && i + 1 < size && !rtf.mid(i + 1).trimmed().isEmpty()) {
                out.error = QStringLiteral("text after the document's end");
                return out;
            }
            continue;
        }
        if (c == '\r' || c == '\n')
            continue;
        if (c != '\\') {
            if (pendingSkip > 0) {
                --pendingSkip;
                continue;
            }
            append(QString(QLatin1Char(c)));
            continue;
        }
        // A control symbol or word.
        if (i + 1 >= size) {
            out.error = QStringLiteral("backslash at the end");
            return out;
        }
        const char next = rtf.at(i + 1);
        if (next == '\\' || next == '{' || next == '}') {
            append(QString(QLatin1Char(next)));
            ++i;
            continue;
        }
        if (next == '\'') {
            append(QString(QChar(char16_t(rtf.mid(i + 2, 2).toInt(nullptr, 16)))));
            i += 3;
            continue;
        }
        if (next == '*') {
            if (!stack.isEmpty())
                stack.last().destination = Destination::Skip;
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < size && std::isalpha(uchar(rtf.at(j))))
            ++j;
        const QByteArray word = rtf.mid(i + 1, j - i - 1);
        qsizetype k = j;
        if (k < size && (rtf.at(k) == '-' || std::isdigit(uchar(rtf.at(k)))))
            ++k;
        while (k < size && std::isdigit(uchar(rtf.at(k))))
            ++k;
        const QByteArray parameter = rtf.mid(j, k - j);
        if (k < size && rtf.at(k) == ' ')
            ++k;
        i = k - 1;
        if (word.isEmpty()) {
            // Another control symbol (\~, \-, \_): one character.
            i = j;
            continue;
        }
        if (stack.isEmpty()) {
            out.error = QStringLiteral("control word outside the document");
            return out;
        }
        Group &group = stack.last();
        const bool first = group.first;
        group.first = false;
        if (first
            && (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info"))
            group.destination = Destination::Skip;
        else if (first && word.startsWith("header"))
            group.destination = Destination::Header;
        else if (first && word.startsWith("footer"))
            group.destination = Destination::Footer;
        else if (word == "uc")
            group.unicodeSkip = parameter.toInt();
        else if (word == "u") {
            int code = parameter.toInt();
            if (code < 0)
                code += 65536;
            append(QString(QChar(char16_t(code))));
            pendingSkip = group.unicodeSkip;
        } else if (word == "sect")
            out.sections << RtfText::Section{};
        else if (word == "line" || word == "par" || word == "row")
            append(QStringLiteral("\n"));
        else if (word == "cell" || word == "tab")
            append(QStringLiteral("\t"));
    }
    if (!stack.isEmpty())
        out.error = QStringLiteral("%1 groups left open").arg(stack.size());
    return out;
}

void compareWithReference(const QString &dump, const QString &name)
{
    const QString referencePath
            = QStringLiteral(ORVENTA_SOURCE_DIR "/tests/data/") + name + QStringLiteral(".txt");
    if (qEnvironmentVariableIsSet("ORVENTA_UPDATE_REFERENCES")) {
        QFile out(referencePath);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Text));
        out.write(dump.toUtf8());
    }
    QFile reference(referencePath);
    QVERIFY2(reference.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(referencePath));
    const QStringList expected = QString::fromUtf8(reference.readAll()).split(u'\n');
    const QStringList actual = dump.split(u'\n');
    for (qsizetype i = 0; i < std::min(expected.size(), actual.size()); ++i)
        QCOMPARE(actual.at(i), expected.at(i));
    QCOMPARE(actual.size(), expected.size());
}
