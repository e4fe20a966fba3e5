// A fresh world for one test: the core's (a temporary folder the program writes into, an empty
// settings store, a program end that throws), and message boxes answered by the test, file dialogs
// cancelled unless a test answers them, no printer unless a test chooses a PDF file, and every
// window unloaded at the end.
#pragma once

#include "platform/MessageBox.h"
#include "support/CoreTestEnvironment.h"

#include <QList>

class TestEnvironment : public CoreTestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    // Message boxes shown so far, oldest first; each was answered with nextAnswer.
    QList<MessageBox::Request> messages;
    MessageBox::Answer nextAnswer = MessageBox::Answer::Ok;
};
