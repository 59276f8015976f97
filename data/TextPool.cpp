#include "data/TextPool.h"

#include <QMutex>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

QString over(QStringView characters)
{
    return QString::fromRawData(reinterpret_cast<const QChar *>(characters.utf16()),
                                characters.size());
}

class Pool
{
public:
    QString keep(QStringView text)
    {
        const QMutexLocker lock(&m_mutex);
        const auto found = m_texts.constFind(text);
        if (found != m_texts.constEnd())
            return over(*found);
        const QStringView kept(place(text), text.size());
        m_texts.insert(kept);
        return over(kept);
    }

    bool holds(const QChar *characters)
    {
        const auto *p = reinterpret_cast<const char16_t *>(characters);
        const QMutexLocker lock(&m_mutex);
        return std::any_of(m_chunks.cbegin(), m_chunks.cend(), [p](const Chunk &chunk) {
            // Compared as addresses, which std::less orders even across allocations.
            return !std::less<const char16_t *>()(p, chunk.characters.get())
                    && std::less<const char16_t *>()(p, chunk.characters.get() + chunk.size);
        });
    }

    qint64 bytesHeld()
    {
        const QMutexLocker lock(&m_mutex);
        qint64 bytes = 0;
        for (const Chunk &chunk : m_chunks)
            bytes += qint64(chunk.size) * qint64(sizeof(char16_t));
        // The index: a pointer and a size a text, and about as much again for its buckets.
        return bytes + qint64(m_texts.size()) * qint64(2 * sizeof(QStringView));
    }

private:
    struct Chunk
    {
        std::unique_ptr<char16_t[]> characters;
        qsizetype size; // characters it has room for
    };
    // Texts share chunks of this many characters; a longer text has a chunk of its own.
    static constexpr qsizetype ChunkCharacters = 32 * 1024;

    const char16_t *place(QStringView text)
    {
        const qsizetype needed = text.size() + 1;
        if (m_chunks.empty() || m_used + needed > m_chunks.back().size) {
            const qsizetype size = std::max(ChunkCharacters, needed);
            m_chunks.push_back({std::make_unique<char16_t[]>(size_t(size)), size});
            // A chunk of one long text leaves the shared chunk before it in use.
            if (size > ChunkCharacters && m_chunks.size() > 1) {
                std::swap(m_chunks.back(), m_chunks[m_chunks.size() - 2]);
                char16_t *own = m_chunks[m_chunks.size() - 2].characters.get();
                std::memcpy(own, text.utf16(), size_t(text.size()) * sizeof(char16_t));
                own[text.size()] = 0;
                return own;
            }
            m_used = 0;
        }
        char16_t *at = m_chunks.back().characters.get() + m_used;
        std::memcpy(at, text.utf16(), size_t(text.size()) * sizeof(char16_t));
        at[text.size()] = 0;
        m_used += needed;
        return at;
    }

    QMutex m_mutex;
    std::vector<Chunk> m_chunks; // the last one is the one being filled
    qsizetype m_used = 0; // characters used of the last chunk
    QSet<QStringView> m_texts;
};

// Never destroyed: texts kept in it may be read until the very end of the program, by objects
// destroyed after every static one.
Pool &pool()
{
    static Pool *const instance = new Pool;
    return *instance;
}

} // namespace

namespace TextPool {

QString keep(QStringView text)
{
    if (text.isNull())
        return {};
    return pool().keep(text);
}

bool holds(const QChar *characters)
{
    return characters && pool().holds(characters);
}

qint64 bytesHeld()
{
    return pool().bytesHeld();
}

} // namespace TextPool
