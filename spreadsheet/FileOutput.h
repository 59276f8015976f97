#pragma once

#include <QByteArray>
#include <QString>

namespace Spreadsheet {

// Writes the bytes to fileName through a temporary file beside it that is renamed into place once
// every byte is written and flushed to disk: an existing file is replaced only by a complete one,
// and a failed write leaves it as it was and nothing else behind. Returns false with *error set
// to a sentence for the user.
bool saveBytes(const QString &fileName, const QByteArray &bytes, QString *error);

} // namespace Spreadsheet
