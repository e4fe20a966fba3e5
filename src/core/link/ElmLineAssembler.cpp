#include "link/ElmLineAssembler.h"

QString ElmLineAssembler::takeLine()
{
    QString line;
    line.swap(m_line);
    return line;
}

void ElmLineAssembler::clear()
{
    m_length = 0;
    m_sentLength = m_lastSentLength = 0;
    m_overlong = false;
    m_line.clear();
}
