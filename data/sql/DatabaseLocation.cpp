#include "data/sql/DatabaseLocation.h"

#include <QSet>

#include <libpq-fe.h>

#include <optional>

namespace {

using Options = QList<QPair<QByteArray, QByteArray>>;

// A server location as libpq reads it (PQconninfoParse): each keyword given with its value, in
// libpq's order, the secret ones (a password, the SSL key's password) left out; nothing when libpq
// refuses the text. hadSecret tells whether a secret one was given.
std::optional<Options> libpqOptions(const QString &text, bool *hadSecret)
{
    char *error = nullptr;
    PQconninfoOption *parsed = PQconninfoParse(text.toUtf8().constData(), &error);
    if (!parsed) {
        PQfreemem(error);
        return std::nullopt;
    }
    Options options;
    *hadSecret = false;
    for (const PQconninfoOption *option = parsed; option->keyword; ++option) {
        if (!option->val)
            continue;
        if (option->dispchar && option->dispchar[0] == '*')
            *hadSecret = true;
        else
            options.append({QByteArray(option->keyword), QByteArray(option->val)});
    }
    PQconninfoFree(parsed);
    return options;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The keywords of a "key=value …" string in the order given, read as libpq reads them; empty
// when the text does not read so.
QList<QByteArray> keywordOrder(const QByteArray &text)
{
    QList<QByteArray> keys;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (true) {
        while (i < n && isSpace(text.at(i)))
            ++i;
        if (i >= n)
            return keys;
        const qsizetype keyStart = i;
        while (i < n && !isSpace(text.at(i)) && text.at(i) != '=')
            ++i;
        const QByteArray key = text.mid(keyStart, i - keyStart);
        while (i < n && isSpace(text.at(i)))
            ++i;
        if (key.isEmpty() || i >= n || text.at(i) != '=')
            return {};
        ++i;
        while (i < n && isSpace(text.at(i)))
            ++i;
        if (i < n && text.at(i) == '\'') {
            for (++i; i < n && text.at(i) != '\''; ++i)
                if (text.at(i) == '\\')
                    ++i;
            if (i >= n)
                return {};
            ++i;
        } else {
            for (; i < n && !isSpace(text.at(i)); ++i)
                if (text.at(i) == '\\')
                    ++i;
        }
        if (!keys.contains(key))
            keys.append(key);
    }
}

QByteArray quotedValue(const QByteArray &value)
{
    bool plain = !value.isEmpty();
    for (const char c : value)
        plain = plain && !isSpace(c) && c != '\'' && c != '\\';
    if (plain)
        return value;
    QByteArray quoted = "'";
    for (const char c : value) {
        if (c == '\'' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '\'';
}

// "key=value …" of the options, in the order of `order` first.
QString keywordText(const Options &options, const QList<QByteArray> &order)
{
    QList<QByteArray> parts;
    QSet<QByteArray> done;
    for (const QByteArray &key : order)
        for (const auto &[keyword, value] : options)
            if (keyword == key && !done.contains(key)) {
                parts.append(keyword + '=' + quotedValue(value));
                done.insert(key);
            }
    for (const auto &[keyword, value] : options)
        if (!done.contains(keyword))
            parts.append(keyword + '=' + quotedValue(value));
    return QString::fromUtf8(parts.join(' '));
}

// The URI as given, but for the password of its user part and the query parameters whose
// (decoded) name names a secret.
QString uriWithoutSecrets(const QString &uri)
{
    const QByteArray text = uri.toUtf8();
    const qsizetype schemeEnd = text.indexOf("://") + 3;
    QByteArray rest = text.mid(schemeEnd);
    QByteArray query;
    if (const qsizetype mark = rest.indexOf('?'); mark >= 0) {
        query = rest.mid(mark + 1);
        rest.truncate(mark);
    }
    // libpq takes the user part up to the first "@" before any "/".
    qsizetype at = 0;
    while (at < rest.size() && rest.at(at) != '@' && rest.at(at) != '/')
        ++at;
    if (at < rest.size() && rest.at(at) == '@') {
        const QByteArray userInfo = rest.left(at);
        const qsizetype colon = userInfo.indexOf(':');
        rest = (colon >= 0 ? userInfo.left(colon) : userInfo) + rest.mid(at);
    }
    QList<QByteArray> kept;
    if (!query.isEmpty())
        for (const QByteArray &parameter : query.split('&')) {
            const QByteArray name
                    = QByteArray::fromPercentEncoding(parameter.left(parameter.indexOf('=')));
            if (name != "password" && name != "sslpassword")
                kept.append(parameter);
        }
    QByteArray shown = text.left(schemeEnd) + rest;
    if (!kept.isEmpty())
        shown += '?' + kept.join('&');
    return QString::fromUtf8(shown);
}

bool isUri(const QString &text)
{
    return text.startsWith(u"postgresql://", Qt::CaseInsensitive)
            || text.startsWith(u"postgres://", Qt::CaseInsensitive);
}

} // namespace

DatabaseLocation DatabaseLocation::file(const QString &fileName)
{
    DatabaseLocation location;
    location.m_kind = Kind::File;
    location.m_text = fileName;
    return location;
}

DatabaseLocation DatabaseLocation::server(const QString &connectionString)
{
    DatabaseLocation location;
    location.m_kind = Kind::Server;
    location.m_text = connectionString;
    return location;
}

DatabaseLocation DatabaseLocation::parse(const QString &text)
{
    if (isUri(text))
        return server(text);
    // "key=value …" that libpq reads as a connection string; a file's name with "=" in it names
    // no keyword of libpq's.
    bool hadSecret = false;
    if (text.contains(u'=') && libpqOptions(text, &hadSecret))
        return server(text);
    return file(text);
}

QString DatabaseLocation::displayText() const
{
    if (m_kind == Kind::File)
        return m_text;
    // What libpq reads decides what is secret, in whatever spelling it was given (a keyword twice,
    // a percent-encoded name): the text shown is rebuilt without it, and checked by libpq again.
    bool hadSecret = false;
    const std::optional<Options> options = libpqOptions(m_text, &hadSecret);
    if (!options)
        return QStringLiteral("(строка подключения к серверу с ошибкой)");
    if (!hadSecret)
        return m_text;
    const auto shows = [&options](const QString &candidate) {
        bool secret = true;
        const std::optional<Options> again = libpqOptions(candidate, &secret);
        return again && !secret && *again == *options;
    };
    const QString shown = isUri(m_text) ? uriWithoutSecrets(m_text)
                                        : keywordText(*options, keywordOrder(m_text.toUtf8()));
    if (shows(shown))
        return shown;
    const QString keywords = keywordText(*options, {});
    if (shows(keywords))
        return keywords;
    return QStringLiteral("(строка подключения к серверу с ошибкой)");
}
