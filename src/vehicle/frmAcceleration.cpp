#include "vehicle/frmAcceleration.h"

#include "frame/General.h"
#include "frame/TextLoader.h"

frmAcceleration::frmAcceleration() = default;

void frmAcceleration::Form_Load()
{
    WriteLog(QStringLiteral("Start loading form Acceleration !"));
    LoadWindowTexts(QStringLiteral("ACCEL"), 245);
    setCaption(Lang[250]);
    setTwipsGeometry(2000, 0, 9880, 8500);
    WriteLog(QStringLiteral("Form Acceleration successfully loaded !"));
    WriteLog(kLogSeparator);
}
