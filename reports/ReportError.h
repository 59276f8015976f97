#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A fault of a report template (an unknown data source, field, band or expression, a format the
// engine cannot apply) or of a prepared-report file. The text names the report and the object, so
// that whoever wrote the template sees at once what to fix.
class ReportError : public std::exception
{
public:
    explicit ReportError(QString message);

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override;

private:
    QString m_message;
    QByteArray m_utf8;
};
