// A fresh world for one test of the core: a temporary folder the program writes into, its
// delivered tables and pictures read where the build put them (or the folders an installed
// program chooses), an empty settings store and a program end that throws.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// Thrown where the program would end at once.
struct ProgramEnded {};

class CoreTestEnvironment
{
public:
    // Points the program at a new temporary folder for what it writes; nothing is copied.
    CoreTestEnvironment();
    ~CoreTestEnvironment();

    // For a test that adds, changes or removes delivered files: from now on the program reads
    // them from the temporary folder too, which holds a copy of each file named in `changed` and
    // a link to the build's for every other one. A file the test writes into must be named: a
    // write through a link would reach the build's own.
    void ownDeliveredFiles(const QStringList &changed = {});

    // The folder written into, and a file in it.
    QString programFolder() const;
    QString file(const QString &name) const;
    // A delivered file where the program reads it.
    QString delivered(const QString &name) const;

    // Later environments make no folder: the program decides its folders as it does when its
    // executable lies in binFolder (an installation's bin folder). Empty: as before.
    static void useInstalledProgram(const QString &binFolder);

    // The names of the tables and pictures the build puts into its program folder. That folder
    // may also hold what a start from it wrote beside the program (Default.jpg, the log), which
    // no test takes for delivered.
    static QStringList deliveredFiles();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
