// The text-report window. Its folder and log members are used by the whole program without
// loading the window.
#pragma once

#include "frame/LogFile.h"
#include "platform/Forms.h"

#include <QDialog>

class frmPrint : public QDialog, public FirstUse<frmPrint>
{
    Q_OBJECT
public:
    frmPrint();
    void Form_Load();

    // The folder path shared with the log file writer.
    static inline QString &DirectoryPath = LogFile::DirectoryPath;
    static void Create_Directory() { LogFile::Create_Directory(); }
    static void GeneralPrintLog(const QString &message, const QString &fileName, const QString &folder)
    {
        LogFile::GeneralPrintLog(message, fileName, folder);
    }
};
