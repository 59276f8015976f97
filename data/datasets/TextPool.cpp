#include "data/datasets/TextPool.h"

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
        // Compared as addresses, which std::less orders even across allocations.
        const auto within = [p](const Chunk &chunk) {
            return !std::less<const char16_t *>()(p, chunk.characters.get())
                    && std::less<const char16_t *>()(p, chunk.characters.get() + chunk.size);
        };
        const QMutexLocker lock(&m_mutex);
        return std::any_of(m_chunks.cbegin(), m_chunks.cend(), within)
                || std::any_of(m_longTexts.cbegin(), m_longTexts.cend(), within);
    }

    qint64 bytesHeld()
    {
        const QMutexLocker lock(&m_mutex);
        qint64 characters = 0;
        for (const std::vector<Chunk> *chunks : {&m_chunks, &m_longTexts})
            for (const Chunk &chunk : *chunks)
                characters += chunk.size;
        // The index: a pointer and a size a text, and about as much again for its buckets.
        return characters * qint64(sizeof(char16_t))
                + qint64(m_texts.size()) * qint64(2 * sizeof(QStringView));
    }

private:
    struct Chunk
    {
        std::unique_ptr<char16_t[]> characters;
        qsizetype size; // characters it has room for
    };
    // Texts share chunks of this many characters; a longer text has a chunk of its own.
    static constexpr qsizetype ChunkCharacters = 32 * 1024;

    // Room for a text and its terminating zero.
    char16_t *room(qsizetype needed)
    {
        if (needed > ChunkCharacters) {
            m_longTexts.push_back({std::make_unique<char16_t[]>(size_t(needed)), needed});
            return m_longTexts.back().characters.get();
        }
        if (m_chunks.empty() || m_used + needed > m_chunks.back().size) {
            m_chunks.push_back(
                    {std::make_unique<char16_t[]>(size_t(ChunkCharacters)), ChunkCharacters});
            m_used = 0;
        }
        char16_t *at = m_chunks.back().characters.get() + m_used;
        m_used += needed;
        return at;
    }

    const char16_t *place(QStringView text)
    {
        char16_t *at = room(text.size() + 1);
        std::memcpy(at, text.utf16(), size_t(text.size()) * sizeof(char16_t));
        at[text.size()] = 0;
        return at;
    }

    QMutex m_mutex;
    std::vector<Chunk> m_chunks; // shared by short texts; the last one is being filled
    std::vector<Chunk> m_longTexts; // one text each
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
