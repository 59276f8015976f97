#include "reports/PageSink.h"

bool PageCollector::addPages(const PreparedPages &pages)
{
    m_pages += pages;
    return true;
}
