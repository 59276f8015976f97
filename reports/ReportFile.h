#pragma once

#include "reports/PreparedPage.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// Prepared reports saved to a file of our own and opened again.
//
// The file ("*.orp"):
//   bytes 0..7   magic "ORVPREP\x1A" (the last byte stops a text viewer, as in PNG)
//   quint16      format version, big-endian; this code writes 1 and reads 1
//   QByteArray   the payload, compressed with qCompress (zlib; its checksum catches damage)
// The payload is a QDataStream (Qt_6_4, big-endian):
//   quint32 page count, then per page:
//     qint32 paper (QPageSize::PageSizeId), qint32 orientation, 4 × double margins (mm, l t r b),
//     quint32 band count, per band: QString name, quint8 kind, QRectF rect,
//     quint32 object count, per object: quint8 kind, QString band, quint8 band kind,
//       bool in band, QString name, QRectF rect, QString text, QString font family,
//       qint32 font pixel height, bool bold, quint8 h-align, quint8 v-align, quint8 frame sides,
//       double line width, qint32 rotation, bool word wrap, QLineF line
// A newer version, a foreign or damaged file gives an error and no pages; so does a file beyond
// what any report of the program holds (pages, objects and bands, inflated size: the limits are
// in ReportFile.cpp). The payload is inflated as it is parsed, so a file is refused as soon as it
// shows to be one of these. A file that cannot be read (a disk error) says so, and is not called
// damaged.
namespace ReportFile {

QByteArray serialize(const PreparedPages &pages);
// Returns false with *error set (a sentence for the user) when the data is not a readable
// saved report.
bool deserialize(const QByteArray &data, PreparedPages *pages, QString *error);
// The same from a device, from where it stands to its end; a device that fails to read gives
// "Ошибка чтения: " and why.
bool read(QIODevice &device, PreparedPages *pages, QString *error);

bool save(const PreparedPages &pages, const QString &fileName, QString *error);
bool open(const QString &fileName, PreparedPages *pages, QString *error);

// The file name filter for file dialogs.
QString fileFilter();

} // namespace ReportFile
