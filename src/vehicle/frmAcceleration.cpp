#include "vehicle/frmAcceleration.h"

#include "frame/General.h"
#include "frame/TextLoader.h"

frmAcceleration::frmAcceleration() = default;

void frmAcceleration::Form_Load()
{
    WriteLog(QStringLiteral("Start loading form Acceleration !"));
    LoadWindowTexts(QStringLiteral("ACCEL"), 245);
    setCaption(Lang[250]);
    placeBesideControlPanel();
    WriteLog(QStringLiteral("Form Acceleration successfully loaded !"));
    WriteLog(kLogSeparator);
}
