/*
 * Carries a year's load norms between decimal texts as typed, a row of the LoadNorms table and the
 * LoadNorms struct of numbers. One ordered table of declarations drives it all: a position in it
 * ties a text in a list to a selected column and to a struct member, so the lists passed around
 * carry no names. Stored rows come out as texts with gaps filled by defaults, and fromTexts makes
 * numbers of them. On the way in, write checks the texts with the same parser but stores the texts
 * themselves. Reading tolerates gaps and bad values, writing refuses them.
 */
#include "department/LoadNorms.h"

#include "data/sql/DataError.h"
#include "data/sql/Database.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace Norms {

// The order is a contract: text lists are matched to it by index alone. A column name goes into
// the SQL as it is and also serves as the parameter name in write, so it must be a plain
// identifier that the table has. A new norm needs an entry here, that column, and a struct member
// whose initialiser equals the default text.
const QList<NormDecl> &declarations()
{
    // Built once, on the first call; the reference stays valid afterwards, so callers may hold it
    // while they index.
    static const QList<NormDecl> all{
            {QStringLiteral("Consult_full_time"),
             QStringLiteral("Консультации на час лекций, очная форма"), QStringLiteral("0,05"),
             &LoadNorms::consultationFullTime},
            {QStringLiteral("Consult_other"), QStringLiteral("Консультации на час лекций, заочная"),
             QStringLiteral("0,15"), &LoadNorms::consultationOther},
            {QStringLiteral("Exam_consult"), QStringLiteral("Консультация перед экзаменом, часов"),
             QStringLiteral("2"), &LoadNorms::examConsultation},
            {QStringLiteral("Test_per_student"), QStringLiteral("Зачёт, часов на студента"),
             QStringLiteral("0,25"), &LoadNorms::testPerStudent},
            {QStringLiteral("Exam_per_student"), QStringLiteral("Экзамен, часов на студента"),
             QStringLiteral("0,5"), &LoadNorms::examPerStudent},
            {QStringLiteral("Coursework_per_student"),
             QStringLiteral("Курсовая работа, часов на студента"), QStringLiteral("1"),
             &LoadNorms::courseworkPerStudent},
            {QStringLiteral("Hours_per_rate"), QStringLiteral("Часов на ставку"),
             QStringLiteral("900"), &LoadNorms::hoursPerRate},
            {QStringLiteral("Consult_part_time"),
             QStringLiteral("Консультации на час лекций, очно-заочная"), QStringLiteral("0,15"),
             &LoadNorms::consultationPartTime},
            {QStringLiteral("Graded_test_per_student"),
             QStringLiteral("Зачёт с оценкой, часов на студента"), QStringLiteral("0,25"),
             &LoadNorms::gradedTestPerStudent},
            {QStringLiteral("Course_project_per_student"),
             QStringLiteral("Курсовой проект, часов на студента"), QStringLiteral("1"),
             &LoadNorms::courseProjectPerStudent},
            {QStringLiteral("Control_work_per_student"),
             QStringLiteral("Контрольная работа, часов на студента"), QStringLiteral("0,25"),
             &LoadNorms::controlWorkPerStudent},
            {QStringLiteral("Calc_work_per_student"), QStringLiteral("РГР, часов на студента"),
             QStringLiteral("0,25"), &LoadNorms::calculationWorkPerStudent},
            {QStringLiteral("Thesis_per_student"), QStringLiteral("ВКР, часов на студента"),
             QStringLiteral("20"), &LoadNorms::thesisPerStudent},
            {QStringLiteral("Exam_board_per_student"), QStringLiteral("ГЭК, часов на студента"),
             QStringLiteral("0,5"), &LoadNorms::examBoardPerStudent},
            {QStringLiteral("Per_postgraduate"), QStringLiteral("Руководство аспирантом, часов"),
             QStringLiteral("50"), &LoadNorms::perPostgraduate},
            {QStringLiteral("Per_master"), QStringLiteral("Руководство магистрантом, часов"),
             QStringLiteral("20"), &LoadNorms::perMaster},
            {QStringLiteral("Hours_per_rate_assistant"),
             QStringLiteral("Часов на ставку: ассистент"), QStringLiteral("900"),
             &LoadNorms::hoursPerRateAssistant},
            {QStringLiteral("Hours_per_rate_lecturer"),
             QStringLiteral("Часов на ставку: преподаватель"), QStringLiteral("900"),
             &LoadNorms::hoursPerRateLecturer},
            {QStringLiteral("Hours_per_rate_senior_lecturer"),
             QStringLiteral("Часов на ставку: старший преподаватель"), QStringLiteral("900"),
             &LoadNorms::hoursPerRateSeniorLecturer},
            {QStringLiteral("Hours_per_rate_docent"), QStringLiteral("Часов на ставку: доцент"),
             QStringLiteral("900"), &LoadNorms::hoursPerRateDocent},
            {QStringLiteral("Hours_per_rate_professor"),
             QStringLiteral("Часов на ставку: профессор"), QStringLiteral("900"),
             &LoadNorms::hoursPerRateProfessor},
            {QStringLiteral("Overload_percent"), QStringLiteral("Допустимая перегрузка, %"),
             QStringLiteral("10"), &LoadNorms::overloadPercent, true},
            {QStringLiteral("Underload_percent"), QStringLiteral("Допустимая недогрузка, %"),
             QStringLiteral("10"), &LoadNorms::underloadPercent, true},
    };
    return all;
}

// Each default passes its own norm's check, so this list can be given to write unchanged.
QStringList defaultTexts()
{
    QStringList texts;
    for (const NormDecl &norm : declarations())
        texts.append(norm.defaultText);
    return texts;
}

namespace {

// The public parsers differ only in whether zero passes. On success *error is left as it was, so a
// caller must judge by the result and not by the message.
std::optional<double> parseDecimal(const QString &text, QString *error, bool zeroAllowed)
{
    // Digits are required on both sides of the separator: "0,5" and "12" match, while ",5", "5,",
    // "-1", "1e3" and "1 000" do not.
    static const QRegularExpression decimal(QStringLiteral("^[0-9]+([,.][0-9]+)?$"));
    const QString trimmed = text.trimmed();
    const auto refuse = [&](const QString &why) -> std::optional<double> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (trimmed.isEmpty())
        return refuse(QStringLiteral("значение не указано"));
    // Tested before the pattern, so that the later messages, which quote the whole text, quote 50
    // characters at most.
    if (trimmed.size() > 50)
        return refuse(QStringLiteral("«%1…» — слишком длинное число").arg(trimmed.left(20)));
    if (!decimal.match(trimmed).hasMatch())
        return refuse(QStringLiteral("«%1» — не число; введите десятичное число с запятой, "
                                     "например 0,05")
                              .arg(trimmed));
    // The C locale takes only a point as the decimal separator: "0,05" is read as "0.05".
    QString c = trimmed;
    c.replace(u',', u'.');
    bool ok = false;
    // The C locale's reading is correctly rounded: the nearest binary64 value of the decimal.
    const double value = QLocale::c().toDouble(c, &ok);
    if (!ok || !std::isfinite(value))
        return refuse(QStringLiteral("«%1» — слишком большое число").arg(trimmed));
    // The pattern admits no sign, so this catches zero alone: "0" or "0,00" is refused for an
    // ordinary norm and taken for a margin or for hours set by hand.
    if (value <= 0 && !zeroAllowed)
        return refuse(QStringLiteral("«%1» — норма должна быть больше нуля").arg(trimmed));
    return value;
}

} // namespace

std::optional<double> parse(const QString &text, QString *error)
{
    return parseDecimal(text, error, false);
}

std::optional<double> parseHours(const QString &text, QString *error)
{
    return parseDecimal(text, error, true);
}

std::optional<double> parse(const NormDecl &norm, const QString &text, QString *error)
{
    return parseDecimal(text, error, norm.zeroAllowed);
}

LoadNorms fromTexts(const QStringList &texts, QStringList *unreadable)
{
    // The member initialisers are the defaults here: an empty or unreadable text is handled by not
    // assigning. They have to agree with the defaultText values, which textsOfRow fills in for the
    // same gaps.
    LoadNorms norms;
    const QList<NormDecl> &all = declarations();
    for (qsizetype i = 0; i < all.size(); ++i) {
        // value() gives an empty string past the end, so a list that is too short leaves the
        // remaining norms at their defaults.
        const QString text = texts.value(i).trimmed();
        if (text.isEmpty())
            continue;
        const NormDecl &norm = all.at(i);
        // A bad text costs only its own norm; the loop goes on, and the titles collect in the
        // order of the declarations.
        if (const std::optional<double> value = parse(norm, text))
            norms.*all.at(i).value = *value;
        else if (unreadable)
            unreadable->append(all.at(i).title);
    }
    return norms;
}

namespace {

QString columnList()
{
    QStringList columns;
    for (const NormDecl &norm : declarations())
        columns.append(norm.column);
    return columns.join(QStringLiteral(", "));
}

// firstColumn is where the norms begin in the query: 1 in readAll, where the year's key comes
// first, and 0 in textsOf. From there the columns must follow columnList().
QStringList textsOfRow(const Query &query, int firstColumn)
{
    QStringList texts;
    const QList<NormDecl> &all = declarations();
    for (qsizetype i = 0; i < all.size(); ++i) {
        // NULL, an empty text and blanks all end as the default text. Anything else passes
        // unchecked, which lets fromTexts report it as unreadable.
        const QString text = query.isNull(firstColumn + int(i))
                ? QString()
                : query.text(firstColumn + int(i)).trimmed();
        texts.append(text.isEmpty() ? all.at(i).defaultText : text);
    }
    return texts;
}

} // namespace

// A year without a row is absent from the result, so the caller has to fall back on the defaults
// itself, whereas textsOf does that for its one year.
QHash<qint64, QStringList> readAll(Database &db)
{
    const std::unique_ptr<Query> query = db.prepare(
            QStringLiteral("SELECT ID_year, %1 FROM LoadNorms WHERE ID_year IS NOT NULL")
                    .arg(columnList()));
    QHash<qint64, QStringList> all;
    while (query->step())
        all.insert(query->int64(0), textsOfRow(*query, 1));
    return all;
}

QStringList textsOf(Database &db, qint64 year)
{
    const std::unique_ptr<Query> query = db.prepare(
            QStringLiteral("SELECT %1 FROM LoadNorms WHERE ID_year = :year").arg(columnList()));
    query->bind(QStringLiteral("year"), year);
    return query->step() ? textsOfRow(*query, 0) : defaultTexts();
}

void write(Database &db, qint64 year, const QStringList &texts)
{
    const QList<NormDecl> &all = declarations();
    // The count must be exact, since a shorter or longer list could not be matched to the norms by
    // index.
    if (texts.size() != all.size())
        throw DataError(QStringLiteral("Нужно %1 норм нагрузки, а указано %2.")
                                .arg(all.size())
                                .arg(texts.size()));
    // The whole list is checked before any SQL runs. An empty text is refused here, although
    // fromTexts would take it as the default.
    for (qsizetype i = 0; i < all.size(); ++i) {
        QString why;
        if (!parse(all.at(i), texts.at(i), &why))
            throw DataError(
                    QStringLiteral("Норма «%1»: %2. Нормы не изменены.").arg(all.at(i).title, why));
    }
    // For Consult_other these get ":Consult_other" and "Consult_other = excluded.Consult_other";
    // excluded is the row the INSERT tried to add.
    QStringList places, updates;
    for (const NormDecl &norm : all) {
        places.append(u':' + norm.column);
        updates.append(norm.column + QStringLiteral(" = excluded.") + norm.column);
    }
    // The conflict clause needs a unique ID_year in the table. It makes the first save of a year
    // and later ones the same statement.
    const std::unique_ptr<Query> upsert
            = db.prepare(QStringLiteral("INSERT INTO LoadNorms (ID_year, %1) VALUES (:year, %2) "
                                        "ON CONFLICT (ID_year) DO UPDATE SET %3")
                                 .arg(columnList(), places.join(QStringLiteral(", ")),
                                      updates.join(QStringLiteral(", "))));
    upsert->bind(QStringLiteral("year"), year);
    for (qsizetype i = 0; i < all.size(); ++i)
        upsert->bind(all.at(i).column, texts.at(i).trimmed());
    upsert->step();
}

} // namespace Norms
