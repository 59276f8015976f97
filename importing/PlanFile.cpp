/*
 * Reads a study plan, an XML diffgram saved in UTF-16, into a Plan of lines that hold their
 * semesters and hours. read() loads the file and passes its bytes to parse(), where a Reader
 * decodes them, gathers the rows of the needed tables as plain strings and only then follows the
 * keys from table to table. Lines are built before hours, because each row of hours looks up its
 * line. A malformed number or a broken required link throws DataError, so the caller gets a
 * complete Plan or none. The accessors at the top work on the finished Plan.
 */
#include "importing/PlanFile.h"

#include "data/sql/DataError.h"
#include "files/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <cerrno>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace PlanFile {

// A kind of work without hours in this semester gives 0, so the callers below need no check of
// their own.
double Semester::hoursOf(int kind) const
{
    return hours.value(kind);
}

double Semester::lectures() const
{
    return hoursOf(Kind::Lectures);
}

double Semester::labs() const
{
    return hoursOf(Kind::Labs);
}

double Semester::practicals() const
{
    return hoursOf(Kind::Practicals);
}

double Semester::independentWork() const
{
    return hoursOf(Kind::IndependentWork);
}

double Semester::consultations() const
{
    return hoursOf(Kind::Consultations);
}

// A form recorded with an amount of 0 counts as absent.
bool Semester::has(int form) const
{
    return forms.value(form) > 0;
}

// Adds up `hours` only. The plan's own total, the forms and the other kinds are stored apart while
// reading, so the result can be compared with `total`.
double Semester::sumOfHours() const
{
    double sum = 0;
    for (const double h : hours)
        sum += h;
    return sum;
}

// Lines of other object types are in Plan::lines as well, so code that wants only taught ones has
// to ask.
bool Line::isTaught() const
{
    return objectType == ObjectType::Discipline || objectType == ObjectType::Practice
            || objectType == ObjectType::Control || objectType == ObjectType::FinalAttestation;
}

// `number` counts through the whole plan, not within a course. The pointer leads into this line's
// list and is lost when the list changes or the line goes; null means no hours in that semester.
const Semester *Line::semester(int number) const
{
    for (const Semester &s : semesters)
        if (s.number == number)
            return &s;
    return nullptr;
}

// Codes are not checked for repeats when a plan is read; the first line with the code wins. The
// pointer is good as long as `lines` stays unchanged.
const Line *Plan::line(const QString &code) const
{
    for (const Line &l : lines)
        if (l.code == code)
            return &l;
    return nullptr;
}

QString Plan::workKindName(int code) const
{
    const QString name = workKinds.value(code);
    // A code without an entry and an entry with an empty name get the same substitute.
    return name.isEmpty() ? u"вид работы %1"_s.arg(code) : name;
}

QString Plan::yearName() const
{
    // Accepts just two four-digit years with a hyphen: "2024-2025" becomes "2024/2025", while
    // "2024/25" gives an empty string. That the years follow each other is not checked.
    static const QRegularExpression pattern(u"^([0-9]{4})-([0-9]{4})$"_s);
    const QRegularExpressionMatch match = pattern.match(academicYear);
    return match.hasMatch() ? match.captured(1) + u'/' + match.captured(2) : QString();
}

namespace {

const QString DiffgramNamespace = u"urn:schemas-microsoft-com:xml-diffgram-v1"_s;

// The tables the reader needs; the file's other tables are passed over.
const QSet<QString> &tablesRead()
{
    // Rows of a table not named here do not reach m_rows, so code that looks into another table
    // has to add its name first.
    static const QSet<QString> names{u"Планы"_s,
                                     u"ООП"_s,
                                     u"ПланыСтроки"_s,
                                     u"ПланыНовыеЧасы"_s,
                                     u"ПланыЦиклы"_s,
                                     u"СправочникВидыРабот"_s,
                                     u"СправочникТипаЧасов"_s,
                                     u"Кафедры"_s,
                                     u"ФормаОбучения"_s};
    return names;
}

// One row of a table: its fields as the file writes them, and where it begins.
struct Row
{
    QString table;
    qint64 fileLine = 0;
    QHash<QString, QString> fields;
};

// Holds the state of one parse. byKey() gives out pointers into m_rows, so the list has to be
// complete before the first lookup and must not change after it; readXml() therefore runs first,
// and nothing adds rows later.
class Reader
{
public:
    explicit Reader(const QString &sourceName) : m_source(QDir::toNativeSeparators(sourceName)) { }

    Plan read(const QByteArray &bytes);

private:
    // Being [[noreturn]], it lets the code after a failed check use the value as good, without an
    // else branch.
    [[noreturn]] void refuse(const QString &what) const
    {
        throw DataError(u"Файл «%1» не прочитан как учебный план: %2"_s.arg(m_source, what));
    }
    QString decode(const QByteArray &bytes) const;
    void readXml(const QString &text);
    void readRows(QXmlStreamReader &xml);

    QString where(const Row &row) const
    {
        // Taken with value() and not with text(): text() calls where() for a missing field, and
        // the two would call each other without end.
        const QString key = row.fields.value(u"Код"_s);
        return key.isEmpty()
                ? u"строка таблицы «%1» (строка %2 файла)"_s.arg(row.table).arg(row.fileLine)
                : u"строка таблицы «%1» с кодом %2 (строка %3 файла)"_s.arg(row.table, key)
                          .arg(row.fileLine);
    }
    QString text(const Row &row, const QString &field) const
    {
        // A field that is absent is refused, but one that is present and empty is returned as it
        // is.
        const auto it = row.fields.constFind(field);
        if (it == row.fields.constEnd())
            refuse(u"у него нет поля «%1» (%2)."_s.arg(field, where(row)));
        return *it;
    }
    qint64 integer(const Row &row, const QString &field) const
    {
        const QString value = text(row, field);
        bool ok = false;
        // Spaces around the number are allowed: " 12 " is 12, while "12.0" and an empty field are
        // refused.
        const qint64 n = value.trimmed().toLongLong(&ok);
        if (!ok)
            refuse(u"поле «%1» = «%2» — не целое число (%3)."_s.arg(field, value, where(row)));
        return n;
    }
    double number(const Row &row, const QString &field) const
    {
        const QString value = text(row, field);
        bool ok = false;
        const double n = value.trimmed().toDouble(&ok); // the file writes a decimal point
        if (!ok || !std::isfinite(n) || n < 0)
            refuse(u"поле «%1» = «%2» — не число часов (%3)."_s.arg(field, value, where(row)));
        return n;
    }
    [[noreturn]] void unresolved(const Row &row, const QString &field, const QString &value,
                                 const QString &table) const
    {
        refuse(u"ссылка не находит строку: поле «%1» = %2, а в таблице «%3» такой строки нет "
               u"(%4)."_s.arg(field, value, table, where(row)));
    }
    // The rows of a table by their keys (Код), each key once.
    QHash<qint64, const Row *> byKey(const QString &table) const;

    QString m_source;
    QList<Row> m_rows;
    // Tells a data section without rows from a file that has no such section, which gets a
    // different message.
    bool m_foundData = false;
};

QString Reader::decode(const QByteArray &bytes) const
{
    if (bytes.isEmpty())
        refuse(u"файл пуст."_s);
    // Only little-endian UTF-16 with its byte order mark is accepted. The look at the first bytes
    // below does not change that; it only picks the more helpful of two messages.
    const bool utf16le = bytes.startsWith("\xFF\xFE");
    if (!utf16le) {
        const QByteArray start = bytes.left(256).trimmed();
        if (bytes.startsWith("\xEF\xBB\xBF") || start.startsWith("<?xml") || start.startsWith("<"))
            refuse(u"он записан не в кодировке UTF-16, а (судя по началу) в UTF-8 или другой "
                   u"однобайтовой. Программа планирования сохраняет планы в UTF-16 с меткой "
                   u"порядка байтов; этот файл, видимо, пересохранён другой программой. Сохраните "
                   u"план заново в программе планирования."_s);
        refuse(u"это не документ XML в кодировке UTF-16, какими программа планирования "
               u"сохраняет планы (.plx)."_s);
    }
    // UTF-16 is written in units of two bytes, the mark included, so an odd size means a cut file.
    if (bytes.size() % 2 != 0)
        refuse(u"он обрывается посреди знака: записан не полностью или повреждён."_s);
    QStringDecoder decoder(QStringDecoder::Utf16LE);
    // Skips the two bytes of the mark; the test above has made sure that they are there.
    QString text = decoder.decode(QByteArrayView(bytes).sliced(2));
    if (decoder.hasError())
        refuse(u"в нём есть байты, которые не читаются как текст UTF-16: файл повреждён."_s);
    return text;
}

// Expects the reader on the start tag of the data section and leaves it at the matching end tag.
// Each child element is one row: its name is the table, its attributes are the fields.
void Reader::readRows(QXmlStreamReader &xml)
{
    while (xml.readNextStartElement()) {
        const QString table = xml.name().toString();
        if (tablesRead().contains(table)) {
            Row row{table, xml.lineNumber(), {}};
            // Attributes with a namespace belong to the diffgram's own bookkeeping and are not
            // fields of the row.
            for (const QXmlStreamAttribute &attribute : xml.attributes())
                if (attribute.namespaceUri().isEmpty())
                    row.fields.insert(attribute.name().toString(), attribute.value().toString());
            m_rows.append(std::move(row));
        }
        // Needed for rows that were taken as well: it moves to the row's end tag, without which
        // the loop would go down into its children or stop early.
        xml.skipCurrentElement();
    }
}

void Reader::readXml(const QString &text)
{
    QXmlStreamReader xml(text);
    if (xml.readNextStartElement()) {
        if (xml.name() != u"Документ")
            refuse(u"это документ XML, но не учебный план: его корневой элемент «%1», а не "
                   u"«Документ»."_s.arg(xml.name()));
        while (xml.readNextStartElement()) {
            // Compared by namespace, so the prefix the file uses does not matter.
            if (xml.name() == u"diffgram" && xml.namespaceUri() == DiffgramNamespace) {
                while (xml.readNextStartElement()) {
                    // The current rows; diffgr:before and diffgr:errors hold earlier versions of
                    // changed rows, which are not the plan.
                    if (xml.name() == u"dsMMISDB" && !m_foundData) {
                        // Set before the rows are read, so an empty section still counts as found
                        // and a second one is passed over.
                        m_foundData = true;
                        readRows(xml);
                    } else {
                        xml.skipCurrentElement();
                    }
                }
            } else {
                xml.skipCurrentElement();
            }
        }
    }
    // Reads on to the very end, so that damage behind the data is noticed too. The errors are
    // looked at before m_foundData, and a file cut off early is thus reported as cut off, not as
    // having no plan.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError()) {
        if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            refuse(u"он обрывается (строка %1): записан не полностью или повреждён."_s.arg(
                    xml.lineNumber()));
        refuse(u"это не документ XML или он повреждён: разметка нарушена в строке %1, позиции "
               u"%2."_s.arg(xml.lineNumber())
                       .arg(xml.columnNumber()));
    }
    if (!m_foundData)
        refuse(u"это документ XML, но в нём нет данных плана (раздела diffgr:diffgram с "
               u"таблицами dsMMISDB)."_s);
}

QHash<qint64, const Row *> Reader::byKey(const QString &table) const
{
    QHash<qint64, const Row *> rows;
    for (const Row &row : m_rows) {
        if (row.table != table)
            continue;
        const qint64 key = integer(row, u"Код"_s);
        // A second row with the same key would silently replace the first and redirect all links
        // to it.
        if (rows.contains(key))
            refuse(u"в таблице «%1» код %2 повторяется (строки %3 и %4 файла)."_s.arg(table)
                           .arg(key)
                           .arg(rows.value(key)->fileLine)
                           .arg(row.fileLine));
        rows.insert(key, &row);
    }
    return rows;
}

Plan Reader::read(const QByteArray &bytes)
{
    readXml(decode(bytes));

    Plan plan;
    // Collected in a list so that no plan and several plans can each be refused with its own
    // message.
    QList<const Row *> plans;
    for (const Row &row : m_rows)
        if (row.table == u"Планы")
            plans.append(&row);
    if (plans.isEmpty())
        refuse(u"в нём нет плана (таблица «Планы» пуста)."_s);
    if (plans.size() > 1)
        refuse(u"в нём %1 плана в таблице «Планы», а программа читает файл одного плана."_s.arg(
                plans.size()));
    const Row &planRow = *plans.first();
    const qint64 planKey = integer(planRow, u"Код"_s);
    plan.academicYear = planRow.fields.value(u"УчебныйГод"_s).trimmed();
    plan.semestersPerCourse = int(integer(planRow, u"СеместровНаКурсе"_s));
    // The number is used below both as the upper bound of a semester within its course and as the
    // factor that numbers semesters through the plan.
    if (plan.semestersPerCourse < 1 || plan.semestersPerCourse > 12)
        refuse(u"число семестров на курсе (поле «СеместровНаКурсе») %1 — не от 1 до 12."_s.arg(
                plan.semestersPerCourse));
    const QHash<qint64, const Row *> forms = byKey(u"ФормаОбучения"_s);
    const QString formKey = text(planRow, u"КодФормыОбучения"_s);
    const Row *form = forms.value(integer(planRow, u"КодФормыОбучения"_s));
    if (!form)
        unresolved(planRow, u"КодФормыОбучения"_s, formKey, u"ФормаОбучения"_s);
    plan.studyForm = text(*form, u"ФормаОбучения"_s).trimmed();
    const QHash<qint64, const Row *> programmes = byKey(u"ООП"_s);
    // This link is optional, unlike the form of study: an absent or unreadable key turns into 0,
    // and when no row matches, the programme's code and name stay empty.
    if (const Row *programme = programmes.value(planRow.fields.value(u"КодООП"_s).toLongLong())) {
        plan.programmeCode = programme->fields.value(u"Шифр"_s).trimmed();
        plan.programmeName = programme->fields.value(u"Название"_s).trimmed();
    }

    const QHash<qint64, const Row *> kinds = byKey(u"СправочникВидыРабот"_s);
    if (kinds.isEmpty())
        refuse(u"в нём нет справочника видов работ (таблица «СправочникВидыРабот»)."_s);
    for (auto it = kinds.constBegin(); it != kinds.constEnd(); ++it)
        plan.workKinds.insert(int(it.key()), it.value()->fields.value(u"Название"_s).trimmed());
    const QHash<qint64, const Row *> hourKinds = byKey(u"СправочникТипаЧасов"_s);
    const QHash<qint64, const Row *> cycles = byKey(u"ПланыЦиклы"_s);
    const QHash<qint64, const Row *> departments = byKey(u"Кафедры"_s);
    // Indexed before the lines are built, because a line's parent may stand later in the file than
    // the line itself.
    const QHash<qint64, const Row *> lineRows = byKey(u"ПланыСтроки"_s);

    // Holds indexes, not pointers, since plan.lines may move its elements as it grows.
    QHash<qint64, qsizetype> lineAt; // key -> index in plan.lines
    for (const Row &row : m_rows) {
        if (row.table != u"ПланыСтроки")
            continue;
        Line line;
        line.key = integer(row, u"Код"_s);
        if (integer(row, u"КодПлана"_s) != planKey)
            unresolved(row, u"КодПлана"_s, text(row, u"КодПлана"_s), u"Планы"_s);
        line.code = text(row, u"ДисциплинаКод"_s).trimmed();
        // Line breaks and runs of spaces inside a name become single spaces; the code above loses
        // only its outer ones.
        line.name = text(row, u"Дисциплина"_s).simplified();
        line.objectType = int(integer(row, u"ТипОбъекта"_s));
        if (line.name.isEmpty())
            refuse(u"у дисциплины нет названия (%1)."_s.arg(where(row)));
        // The block, the parent and the department may each be absent, which leaves the line's
        // field at its default. A key that is given must find its row, or the file is refused.
        if (row.fields.contains(u"КодБлока"_s)) {
            const Row *cycle = cycles.value(integer(row, u"КодБлока"_s));
            if (!cycle)
                unresolved(row, u"КодБлока"_s, text(row, u"КодБлока"_s), u"ПланыЦиклы"_s);
            line.block = cycle->fields.value(u"Идентификатор"_s).trimmed();
        }
        if (row.fields.contains(u"КодРодителя"_s)) {
            line.parentKey = integer(row, u"КодРодителя"_s);
            if (!lineRows.contains(line.parentKey))
                unresolved(row, u"КодРодителя"_s, text(row, u"КодРодителя"_s), u"ПланыСтроки"_s);
        }
        if (row.fields.contains(u"КодКафедры"_s)) {
            const Row *department = departments.value(integer(row, u"КодКафедры"_s));
            if (!department)
                unresolved(row, u"КодКафедры"_s, text(row, u"КодКафедры"_s), u"Кафедры"_s);
            line.department = department->fields.value(u"Название"_s).simplified();
        }
        // The current size is the index the line is about to get. This has to come before the
        // append, which moves `line` away.
        lineAt.insert(line.key, plan.lines.size());
        plan.lines.append(std::move(line));
    }

    for (const Row &row : m_rows) {
        if (row.table != u"ПланыНовыеЧасы")
            continue;
        // Counts all rows of hours, including those whose kind of hours is skipped further down.
        ++plan.hourRows;
        const qint64 object = integer(row, u"КодОбъекта"_s);
        const auto at = lineAt.constFind(object);
        if (at == lineAt.constEnd())
            unresolved(row, u"КодОбъекта"_s, text(row, u"КодОбъекта"_s), u"ПланыСтроки"_s);
        const int kind = int(integer(row, u"КодВидаРаботы"_s));
        if (!kinds.contains(kind))
            unresolved(row, u"КодВидаРаботы"_s, text(row, u"КодВидаРаботы"_s),
                       u"СправочникВидыРабот"_s);
        const qint64 hourKind = integer(row, u"КодТипаЧасов"_s);
        // The kind of hours is checked only when the file has rows for that table; without them
        // any number passes.
        if (!hourKinds.isEmpty() && !hourKinds.contains(hourKind))
            unresolved(row, u"КодТипаЧасов"_s, text(row, u"КодТипаЧасов"_s),
                       u"СправочникТипаЧасов"_s);
        const qint64 course = integer(row, u"Курс"_s);
        const qint64 ofCourse = integer(row, u"Семестр"_s);
        if (course < 1 || course > 12)
            refuse(u"курс %1 — не от 1 до 12 (%2)."_s.arg(course).arg(where(row)));
        if (ofCourse < 1 || ofCourse > plan.semestersPerCourse)
            refuse(u"семестр %1 курса — не от 1 до %2, числа семестров на курсе (%3)."_s
                           .arg(ofCourse)
                           .arg(plan.semestersPerCourse)
                           .arg(where(row)));
        // Read before the kind of hours is looked at, so a bad amount refuses the file even in a
        // row that would be skipped.
        const double amount = number(row, u"Количество"_s);
        // Other kinds of hours (practical training, interactive, per week) measure again part
        // of the hours of kind 1.
        if (hourKind != 1)
            continue;

        Line &line = plan.lines[*at];
        // Numbers the semesters through the whole plan: with 2 per course, semester 1 of course 3
        // is (3 - 1) * 2 + 1 = 5.
        const int number = int((course - 1) * plan.semestersPerCourse + ofCourse);
        auto semester = std::find_if(line.semesters.begin(), line.semesters.end(),
                                     [number](const Semester &s) { return s.number == number; });
        if (semester == line.semesters.end()) {
            Semester s;
            s.number = number;
            s.course = int(course);
            s.ofCourse = int(ofCourse);
            // Inserted in order of number, whatever the order of the file: 4 goes between 3 and 5.
            // insert() returns a new iterator, which is needed because the list may have moved.
            semester = line.semesters.insert(
                    std::lower_bound(line.semesters.begin(), line.semesters.end(), number,
                                     [](const Semester &a, int n) { return a.number < n; }),
                    s);
        }
        // Rows of the same kind and semester add up: 18 and 16 give 34. The total has its own
        // field, and the range of hours ends just below it, so sumOfHours() does not count it a
        // second time. Kinds outside these ranges are kept in `other` and not dropped.
        if (kind == Kind::Total)
            semester->total += amount;
        else if (kind >= 1 && kind <= Kind::LastForm)
            semester->forms[kind] += amount;
        else if (kind >= Kind::FirstHours && kind < Kind::Total)
            semester->hours[kind] += amount;
        else
            semester->other[kind] += amount;
    }
    return plan;
}

} // namespace

// Does not touch the disk: `sourceName` appears only in the messages.
Plan parse(const QByteArray &bytes, const QString &sourceName)
{
    return Reader(sourceName).read(bytes);
}

Plan read(const QString &fileName)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    QFile file(fileName);
    // Cleared so that the message cannot show an error left over from an earlier call.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(u"Файл плана «%1» не открыт: %2."_s.arg(
                shown, openForReadingErrorText(fileName, errno, file.error())));
    // A plan is about a megabyte; a file hundreds of times larger is not one.
    constexpr qint64 Largest = 256LL * 1024 * 1024;
    // Checked before readAll(), so a file that is too large is refused without being loaded; one
    // of exactly 268435456 bytes still passes.
    if (file.size() > Largest)
        throw DataError(u"Файл «%1» не прочитан как учебный план: он больше 256 МБ, а файлы "
                        u"планов занимают около мегабайта."_s.arg(shown));
    errno = 0;
    const QByteArray bytes = file.readAll();
    // readAll() reports a failure only through error(). Without this check a partly read file
    // would go to parse() and be called damaged.
    if (file.error() != QFileDevice::NoError)
        throw DataError(u"Файл плана «%1» не прочитан: %2."_s.arg(
                shown, systemErrorText(errno, file.error())));
    return parse(bytes, fileName);
}

} // namespace PlanFile
