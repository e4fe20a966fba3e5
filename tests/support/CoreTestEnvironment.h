// A fresh world for one test of the core: a temporary program folder copied from the built one
// (or the folders an installed program chooses), an empty settings store and a program end that
// throws.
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

    // The folder written into, and a file in it.
    QString programFolder() const;
    QString file(const QString &name) const;

    // Later environments copy nothing: the program decides its folders as it does when its
    // executable lies in binFolder (an installation's bin folder). Empty: copies again.
    static void useInstalledProgram(const QString &binFolder);

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
