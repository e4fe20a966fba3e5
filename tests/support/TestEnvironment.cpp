/*
 * Installs process-wide replacements for message boxes and file dialogs, and takes them out only
 * after the windows are unloaded.
 */
#include "support/TestEnvironment.h"

#include "frame/DiagWindows.h"
#include "platform/FileDialog.h"
#include "platform/Forms.h"
#include "platform/Printing.h"
#include "support/DiscoveryDialogs.h"

TestEnvironment::TestEnvironment()
{
    DiagWindows::install(); // as the window program does at its start
    // nextAnswer is read at each box, so a test can change it between two.
    MessageBox::setInterceptor([this](const MessageBox::Request &r) {
        messages.append(r);
        return nextAnswer;
    });
    FileDialog::setInterceptor([](const FileDialog::Request &) { return FileDialog::Result{}; });
    DiscoveryDialogs::setDefaultAnswers(true);
    Printing::setTarget(Printing::Target::NoPrinter); // never a real printer
}

TestEnvironment::~TestEnvironment()
{
    DiscoveryDialogs::setDefaultAnswers(false);
    // Comes before the interceptors go, so a message box raised during unloading is still answered
    // and recorded.
    Forms::unloadAll();
    MessageBox::setInterceptor({});
    FileDialog::setInterceptor({});
    Printing::setTarget(Printing::Target::NoPrinter);
}
