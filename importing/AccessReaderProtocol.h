#pragma once

#include <QByteArray>
#include <QDataStream>

#include <functional>

// What the helper that reads an Access file (orventa-access-reader) sends its parent through
// its standard output: a run of frames, each its length (a big-endian quint32 counting what
// follows), its kind (a quint8) and its payload written by QDataStream (Qt 6.4 format):
//   Tables   QStringList              the user tables, in the file's order
//   Columns  qint32 count, then per column QString name, qint32 AccessType
//   Row      QVariantList             one row's values, in the order of the columns
//   Error    QString                  the DataError message of a refusal; nothing follows
//   End      (nothing)                the request was answered whole
// The helper is run once per request:
//   orventa-access-reader tables FILE
//   orventa-access-reader columns FILE TABLE
//   orventa-access-reader rows FILE TABLE
// and exits with status 0 after End, 1 after Error.
namespace AccessReaderProtocol {

enum class Frame : quint8 { Tables = 1, Columns = 2, Row = 3, Error = 4, End = 5 };

constexpr QDataStream::Version StreamVersion = QDataStream::Qt_6_4;
// A row holds at most 255 columns of at most 256 KiB each: a longer frame is garbage.
constexpr quint32 MaxFrameBytes = 80u * 1024u * 1024u;
// The exit status of a helper that ran out of memory.
constexpr int OutOfMemoryStatus = 3;

// One frame, its payload written by `write` (nothing for End).
QByteArray frame(Frame kind, const std::function<void(QDataStream &out)> &write = {});

// Reads the complete frame that starts at `offset` of `buffer` and moves `offset` past it: false
// while the frame is incomplete. Throws std::runtime_error for a length beyond MaxFrameBytes or
// of nothing.
bool takeFrame(const QByteArray &buffer, qsizetype &offset, Frame &kind, QByteArray &payload);

} // namespace AccessReaderProtocol
