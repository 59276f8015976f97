/*
 * Packs one message into a length-prefixed frame and cuts complete frames back out of a byte
 * buffer.
 */
#include "importing/AccessReaderProtocol.h"

#include <QIODevice>
#include <QtEndian>

#include <stdexcept>

namespace AccessReaderProtocol {

QByteArray frame(Frame kind, const std::function<void(QDataStream &out)> &write)
{
    QByteArray bytes(4, '\0');
    {
        QDataStream out(&bytes, QIODevice::WriteOnly | QIODevice::Append);
        out.setVersion(StreamVersion);
        out << quint8(kind);
        if (write)
            write(out);
    }
    // Only now is the length known, so it overwrites the four reserved zero bytes. It counts the
    // kind byte but not itself: an End frame carries 1.
    qToBigEndian(quint32(bytes.size() - 4), bytes.data());
    return bytes;
}

bool takeFrame(const QByteArray &buffer, qsizetype &offset, Frame &kind, QByteArray &payload)
{
    if (buffer.size() - offset < 4)
        return false;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData() + offset);
    if (length < 1 || length > MaxFrameBytes)
        throw std::runtime_error("bad frame length");
    // `offset` has not moved yet, so the caller can append more bytes and try again.
    if (quint64(buffer.size() - offset) < 4 + quint64(length))
        return false;
    kind = Frame(quint8(buffer.at(offset + 4)));
    payload = buffer.mid(offset + 5, qsizetype(length) - 1);
    offset += 4 + qsizetype(length);
    return true;
}

} // namespace AccessReaderProtocol
