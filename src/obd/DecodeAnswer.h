// The service decoder. Until it is built it only keeps what it was handed, so that the link
// can be checked end to end.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct DecodedAnswer
{
    QByteArray rxBuf; // entries 1 on, up to the last non-zero entry
    QString rxString;
    QString lastCommand;
    QString protocolClass;
};
// Every answer handed over since the list was last emptied, oldest first.
inline QList<DecodedAnswer> DecodedAnswers;

void DecodeAnswer();
