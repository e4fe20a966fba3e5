// The world a fuzz target runs in, made once per process: an offscreen application with a private
// home and settings store (a developer's own are never touched), a temporary program folder
// copied from the built one, boxes answered and the program's end thrown, and, for the targets
// that need them, the program's windows started once as a user starts them. All of it lies in one
// scratch folder of the process, removed when the process ends, also by a crash or a kill.
#pragma once

#include <QByteArray>
#include <QString>

class frmMDI;
class TestEnvironment;

namespace fuzz {

// The application, with HOME, the settings store and TMPDIR in the scratch folder and no serial
// ports unless comPorts names some ("1=/dev/pts/7"). The first call decides.
void startApplication(const QString &comPorts = QString());

// A program folder in the scratch folder, copied from the built one; message boxes answered, file
// dialogs cancelled, the program's end thrown as ProgramEnded.
TestEnvironment &environment();

// The frame and the windows its start shows, loaded once with logging off.
frmMDI &program();

// Forgets what piles up from input to input: traffic lines and answered boxes.
void forgetHistory();

// Replaces the settings store's file by these bytes, read again from the next read on.
void replaceSettings(const QByteArray &bytes);

} // namespace fuzz
