#include "data/sql/DatabaseLocation.h"

#include <QRegularExpression>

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
    if (text.startsWith(u"postgresql://", Qt::CaseInsensitive)
        || text.startsWith(u"postgres://", Qt::CaseInsensitive))
        return server(text);
    // libpq's keywords that a connection string begins with in practice.
    static const QRegularExpression keywords(
            QStringLiteral("^\\s*(host|hostaddr|port|dbname|user|password|passfile|service|"
                           "sslmode|connect_timeout|application_name|options)\\s*="));
    if (keywords.match(text).hasMatch())
        return server(text);
    return file(text);
}

QString DatabaseLocation::displayText() const
{
    if (m_kind == Kind::File)
        return m_text;
    QString text = m_text;
    if (text.contains(u"://")) {
        // postgresql://user:secret@host/db?password=secret&sslmode=require
        static const QRegularExpression userInfo(QStringLiteral("^([a-zA-Z]+://[^:@/]*):[^@/]*@"));
        text.replace(userInfo, QStringLiteral("\\1@"));
        static const QRegularExpression parameter(QStringLiteral("([?&])password=[^&]*(&|$)"));
        text.replace(parameter, QStringLiteral("\\1"));
        if (text.endsWith(u'?') || text.endsWith(u'&'))
            text.chop(1);
        return text;
    }
    // host=… password='it''s secret' dbname=…
    static const QRegularExpression keyword(
            QStringLiteral("\\s*\\bpassword\\s*=\\s*('(?:[^'\\\\]|\\\\.)*'|\\S*)"));
    return text.replace(keyword, QString()).trimmed();
}
