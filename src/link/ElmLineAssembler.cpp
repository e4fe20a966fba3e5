/*
 * Collects received characters in a fixed buffer until a carriage return completes a line, which
 * takeLine() hands over once.
 */
#include "link/ElmLineAssembler.h"

ElmLineAssembler::Result ElmLineAssembler::add(char c)
{
    switch (c) {
    case '>':
        return Result::Prompt;
    case '\n':
    case ' ':
        return Result::Nothing;
    case '\r':
        if (m_length == 0)
            return Result::Nothing;
        m_line = QString::fromLatin1(m_chars.data(), m_length);
        m_length = 0;
        return Result::Line;
    default:
        // Characters past kMaxLine are dropped, so an overlong line is cut short but still
        // completes.
        if (m_length < kMaxLine)
            m_chars[m_length++] = c;
        return Result::Nothing;
    }
}

QString ElmLineAssembler::takeLine()
{
    QString line;
    line.swap(m_line);
    return line;
}

void ElmLineAssembler::clear()
{
    m_length = 0;
    m_line.clear();
}
