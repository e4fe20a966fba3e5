// Numbered hints and information boxes, shown in the always-on-top dialog (frmInfo).
#pragma once

#include <QtGlobal>

void ShowHint(int n);         // numbered hint, unless the user switched it off
void ShowInfo(int n);         // numbered information box
inline quint8 HintNumber = 0; // the hint being shown; kept after its dialog closed
