// Reads a fuzz input front to back: single bytes for choices, then runs of bytes. Reading past
// the end gives zeros and empty runs, so every input is a valid one.
#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace fuzz {

class Input
{
public:
    Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_pos >= m_size; }
    size_t left() const { return m_size - m_pos; }

    uint8_t byte() { return atEnd() ? 0 : m_data[m_pos++]; }

    // One of count choices (count > 0).
    int choice(int count) { return byte() % count; }

    // The next n bytes, fewer at the end.
    QByteArray take(size_t n)
    {
        n = n < left() ? n : left();
        QByteArray bytes(reinterpret_cast<const char *>(m_data + m_pos), qsizetype(n));
        m_pos += n;
        return bytes;
    }
    QByteArray rest() { return take(left()); }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

} // namespace fuzz
