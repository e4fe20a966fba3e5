// The program's windows, each loaded on first use: what a check of every window goes through.
#pragma once

#include <QList>

class QWidget;

namespace ProgramWindows {

// Every window but the frame, the hint box and the live-value windows with their master, which
// open only from another window's action.
QList<QWidget *> all();

} // namespace ProgramWindows
