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
        if (m_buffer.isEmpty())
            return Result::Nothing;
        m_line = m_buffer;
        m_buffer.clear();
        return Result::Line;
    default:
        if (m_buffer.size() < kMaxLine)
            m_buffer += QChar::fromLatin1(c);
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
    m_buffer.clear();
    m_line.clear();
}
