/*
 * Holds the message both as a QString and as UTF-8 bytes for what().
 */
#include "reports/ReportError.h"

ReportError::ReportError(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8())
{ }

const char *ReportError::what() const noexcept
{
    return m_utf8.constData();
}
