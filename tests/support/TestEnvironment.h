// A fresh world for one test: a temporary program folder copied from the built one, an empty
// settings store, message boxes answered by the test, file dialogs cancelled unless a test answers
// them, no printer unless a test chooses a PDF file, and a program end that throws.
#pragma once

#include "platform/MessageBox.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// Thrown where the program would end at once.
struct ProgramEnded {};

class TestEnvironment
{
public:
    // Copies the built program folder into a new temporary folder and points the program at it.
    TestEnvironment();
    ~TestEnvironment();

    QString programFolder() const;
    QString file(const QString &name) const;

    // Message boxes shown so far, oldest first; each was answered with nextAnswer.
    QList<MessageBox::Request> messages;
    MessageBox::Answer nextAnswer = MessageBox::Answer::Ok;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
