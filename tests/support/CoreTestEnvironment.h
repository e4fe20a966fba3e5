// A fresh world for one test of the core: a temporary program folder copied from the built one,
// an empty settings store and a program end that throws.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

// Thrown where the program would end at once.
struct ProgramEnded {};

class CoreTestEnvironment
{
public:
    // Copies the built program folder into a new temporary folder and points the program at it.
    CoreTestEnvironment();
    ~CoreTestEnvironment();

    QString programFolder() const;
    QString file(const QString &name) const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
