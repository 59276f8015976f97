// The user manual Manual.chm as built: read back with CHMLib's extract_chmLib, a reader apart
// from the chmcmd that wrote it. Every file of the project is in it byte for byte as its UTF-8
// source turned into windows-1251 (the code page of its language, 0x419, by which viewers decode
// the contents, the index, the title and, in some viewers, the pages), the title is Russian text
// in that code page, and every link of the contents, the index and the pages leads to a page and
// an anchor that are there.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString ManualFile = QStringLiteral(ORVENTA_BIN_DIR "/Manual.chm");
const QString SourceDir = QStringLiteral(ORVENTA_SOURCE_DIR "/manual");
constexpr quint32 Russian = 0x0419;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString sourceText(const QString &name)
{
    return QString::fromUtf8(readFile(SourceDir + u'/' + name));
}

// The value of KEY= in the [OPTIONS] of the project, or the lines of its [FILES].
QString projectOption(const QString &key)
{
    const QStringList lines = sourceText(u"Manual.hhp"_s).split(u'\n');
    for (const QString &line : lines) {
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1).trimmed();
    }
    return {};
}

QStringList projectFiles()
{
    QStringList files;
    bool inFiles = false;
    const QStringList lines = sourceText(u"Manual.hhp"_s).split(u'\n');
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'['))
            inFiles = line == u"[FILES]";
        else if (inFiles && !line.isEmpty())
            files << line;
    }
    return files;
}

// What the build must have stored for a UTF-8 source: the same text in windows-1251, declaring
// that code page.
QByteArray expectedBytes(const QString &name)
{
    QString text = sourceText(name);
    text.replace(u"charset=utf-8"_s, u"charset=windows-1251"_s);
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

QString decode1251(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1251");
    return decoder.decode(bytes);
}

struct SitemapEntry
{
    QString name;
    QString local;
};

QList<SitemapEntry> sitemapEntries(const QString &text)
{
    static const QRegularExpression object(uR"re(<OBJECT type="text/sitemap">(.*?)</OBJECT>)re"_s,
                                           QRegularExpression::DotMatchesEverythingOption
                                                   | QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression name(uR"re(<param name="Name" value="([^"]*)">)re"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression local(uR"re(<param name="Local" value="([^"]*)">)re"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    QList<SitemapEntry> entries;
    for (auto it = object.globalMatch(text); it.hasNext();) {
        const QString body = it.next().captured(1);
        entries.append({name.match(body).captured(1), local.match(body).captured(1)});
    }
    return entries;
}

} // namespace

class TestManual : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void header();
    void systemFile();
    void everySourcePageIsCompiled();
    void storedAsWritten_data();
    void storedAsWritten();
    void contents();
    void index();
    void pageLinks_data();
    void pageLinks();

private:
    QString extracted(const QString &name) const { return m_dir.filePath(name); }
    // Empty when the link leads to a compiled file and, after '#', to an id in it.
    QString brokenLink(const QString &link, const QString &fromPage) const;

    QTemporaryDir m_dir;
    QByteArray m_chm;
};

void TestManual::initTestCase()
{
    QVERIFY2(QStringDecoder("windows-1251").isValid(), "this Qt cannot decode windows-1251");
    m_chm = readFile(ManualFile);
    QVERIFY2(!m_chm.isEmpty(), qPrintable(ManualFile + u" is missing or empty"_s));

    const QString extract = QStandardPaths::findExecutable(u"extract_chmLib"_s);
    QVERIFY2(!extract.isEmpty(),
             "extract_chmLib not found: install the Debian package libchm-bin (make deps does)");
    QVERIFY(m_dir.isValid());
    QProcess process;
    process.start(extract, {ManualFile, m_dir.path()});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
}

// An ITSF file of version 3 in Russian.
void TestManual::header()
{
    QVERIFY(m_chm.size() > 0x60);
    QCOMPARE(m_chm.left(4), QByteArray("ITSF"));
    QCOMPARE(qFromLittleEndian<quint32>(m_chm.constData() + 4), 3u);
    QCOMPARE(qFromLittleEndian<quint32>(m_chm.constData() + 0x14), Russian);
}

// #SYSTEM, which viewers read for the window title and the first page: records of a 16-bit
// code, a 16-bit length and the data, after a 32-bit version.
void TestManual::systemFile()
{
    const QByteArray system = readFile(extracted(u"#SYSTEM"_s));
    QVERIFY2(system.size() > 4, "#SYSTEM is missing");
    QHash<quint16, QByteArray> records;
    for (qsizetype at = 4; at + 4 <= system.size();) {
        const quint16 code = qFromLittleEndian<quint16>(system.constData() + at);
        const quint16 length = qFromLittleEndian<quint16>(system.constData() + at + 2);
        QVERIFY2(at + 4 + length <= system.size(), "a #SYSTEM record runs past its end");
        records.insert(code, system.mid(at + 4, length));
        at += 4 + length;
    }

    const QString title = projectOption(u"Title"_s);
    QVERIFY(title.contains(u"Руководство пользователя"));
    QStringEncoder encoder("windows-1251");
    QCOMPARE(records.value(3), QByteArray(encoder.encode(title)) + '\0'); // the title
    QCOMPARE(decode1251(records.value(3).chopped(1)), title);

    QCOMPARE(records.value(2), QByteArray("index.html") + '\0'); // the default topic
    QVERIFY(QFile::exists(extracted(u"index.html"_s)));

    const QByteArray locale = records.value(4);
    QVERIFY(locale.size() >= 4);
    QCOMPARE(qFromLittleEndian<quint32>(locale.constData()), Russian);
}

// A page written into manual/ but left out of the project would never reach the user.
void TestManual::everySourcePageIsCompiled()
{
    const QStringList pages = QDir(SourceDir).entryList({u"*.html"_s}, QDir::Files);
    QVERIFY(pages.size() >= 8);
    const QStringList listed = projectFiles();
    for (const QString &page : pages) {
        QVERIFY2(listed.contains(page), qPrintable(page + u" is not in Manual.hhp [FILES]"_s));
        QVERIFY2(QFile::exists(extracted(page)), qPrintable(page + u" is not in Manual.chm"_s));
    }
}

void TestManual::storedAsWritten_data()
{
    QTest::addColumn<QString>("name");
    QStringList names = projectFiles();
    names << projectOption(u"Contents file"_s) << projectOption(u"Index file"_s);
    for (const QString &name : std::as_const(names))
        QTest::newRow(qPrintable(name)) << name;
}

void TestManual::storedAsWritten()
{
    QFETCH(QString, name);
    QVERIFY2(QFile::exists(SourceDir + u'/' + name), "no such source");
    const QByteArray stored = readFile(extracted(name));
    QVERIFY2(!stored.isEmpty(), "not in Manual.chm");
    const QByteArray expected = expectedBytes(name);
    if (stored != expected) {
        qsizetype at = 0;
        while (at < stored.size() && at < expected.size() && stored.at(at) == expected.at(at))
            ++at;
        const auto excerpt = [at](const QByteArray &bytes) {
            return decode1251(bytes.mid(at, 40)).replace(u'\n', u' ');
        };
        QFAIL(qPrintable(
                u"differs from its source at byte %1: stored «%2», expected «%3»"_s.arg(at).arg(
                        excerpt(stored), excerpt(expected))));
    }
    if (name.endsWith(u".html") || name.endsWith(u".hhc") || name.endsWith(u".hhk"))
        QVERIFY(stored.contains("charset=windows-1251"));
}

QString TestManual::brokenLink(const QString &link, const QString &fromPage) const
{
    const qsizetype hash = link.indexOf(u'#');
    const QString file = hash < 0 ? link : link.left(hash);
    const QString page = file.isEmpty() ? fromPage : file;
    const QByteArray bytes = readFile(extracted(page));
    if (bytes.isEmpty())
        return u"%1: no such file in Manual.chm"_s.arg(link);
    if (hash >= 0) {
        const QString id = link.mid(hash + 1);
        if (!decode1251(bytes).contains(u"id=\""_s + id + u'"'))
            return u"%1: no id «%2» in %3"_s.arg(link, id, page);
    }
    return {};
}

void TestManual::contents()
{
    const QList<SitemapEntry> entries
            = sitemapEntries(decode1251(readFile(extracted(projectOption(u"Contents file"_s)))));
    QVERIFY(entries.size() >= 8);
    QCOMPARE(entries.first().name, u"Руководство пользователя"_s);
    QSet<QString> pagesInContents;
    for (const SitemapEntry &entry : entries) {
        QVERIFY2(!entry.name.isEmpty(), qPrintable(entry.local));
        const QString broken = brokenLink(entry.local, {});
        QVERIFY2(broken.isEmpty(), qPrintable(entry.name + u": "_s + broken));
        pagesInContents << entry.local.section(u'#', 0, 0);
    }
    for (const QString &file : projectFiles()) {
        if (file.endsWith(u".html"))
            QVERIFY2(pagesInContents.contains(file),
                     qPrintable(file + u" is not in the table of contents"_s));
    }
}

void TestManual::index()
{
    const QList<SitemapEntry> entries
            = sitemapEntries(decode1251(readFile(extracted(projectOption(u"Index file"_s)))));
    QVERIFY(entries.size() >= 20);
    QStringList names;
    for (const SitemapEntry &entry : entries) {
        QVERIFY2(!entry.name.isEmpty(), qPrintable(entry.local));
        const QString broken = brokenLink(entry.local, {});
        QVERIFY2(broken.isEmpty(), qPrintable(entry.name + u": "_s + broken));
        names << entry.name;
    }
    QVERIFY(names.contains(u"учебная нагрузка"_s));
    QVERIFY(names.contains(u"orventa-cli report"_s));
}

void TestManual::pageLinks_data()
{
    QTest::addColumn<QString>("page");
    for (const QString &file : projectFiles()) {
        if (file.endsWith(u".html"))
            QTest::newRow(qPrintable(file)) << file;
    }
}

void TestManual::pageLinks()
{
    QFETCH(QString, page);
    const QString text = decode1251(readFile(extracted(page)));
    QVERIFY2(!text.isEmpty(), "not in Manual.chm");
    static const QRegularExpression link(uR"re((?:href|src)="([^"]+)")re"_s);
    int links = 0;
    for (auto it = link.globalMatch(text); it.hasNext();) {
        const QString target = it.next().captured(1);
        if (target.contains(u':'))
            continue; // another scheme: nothing to find in the manual
        const QString broken = brokenLink(target, page);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
        ++links;
    }
    QVERIFY2(links > 0, "a page without a link to the style sheet or another page");
}

QTEST_GUILESS_MAIN(TestManual)
#include "tst_manual.moc"
