/*
 * Gathers the instance of each listed window as a plain QWidget pointer, so that one loop can go
 * through them all without knowing their types.
 */
#include "support/ProgramWindows.h"

#include "frame/frmControl.h"
#include "frame/frmMain.h"
#include "link/frmCalibrate.h"
#include "link/frmClosePort.h"
#include "link/frmCounter.h"
#include "livedata/frmLoadData.h"
#include "livedata/frmRealtime.h"
#include "livedata/frmSaveData.h"
#include "livedata/SelectPIDValue.h"
#include "obd/frmDTC.h"
#include "obd/frmECU.h"
#include "obd/frmManuellProtocol.h"
#include "platform/WaitBox.h"
#include "tools/ascii/frmASCIITable.h"
#include "tools/ascii/PreferencesBinary.h"
#include "tools/calculator/frmCalculator.h"
#include "tools/frmUtil.h"
#include "tools/reports/frmPrint.h"
#include "tools/reports/frmPrintNew.h"
#include "tools/reports/frmSettings.h"
#include "tools/simulation/frmDemo.h"
#include "vehicle/frmAcceleration.h"
#include "vehicle/frmEingabeManu.h"
#include "vehicle/frmMode5.h"
#include "vehicle/frmMode6.h"
#include "vehicle/frmOBDInfo.h"

namespace ProgramWindows {

// The pointers are borrowed from the windows' own instance() functions: the caller must not delete
// them, nor use a list once the windows have been unloaded, as the end of a TestEnvironment does.
QList<QWidget *> all()
{
    // The instance() calls run in the written order, frmControl first, so asking for the list has
    // the side effect of loading the windows that are not there yet.
    return {
        &frmControl::instance(),  &frmMain::instance(),           &frmDTC::instance(),
        &frmECU::instance(),      &frmManuellProtocol::instance(), &frmCalibrate::instance(),
        &frmCounter::instance(),  &frmClosePort::instance(),      &frmUtil::instance(),
        &frmMode5::instance(),    &frmMode6::instance(),          &frmAcceleration::instance(),
        &frmOBDInfo::instance(),
        &frmEingabeManu::instance(), &frmRealtime::instance(),    &frmDemo::instance(),
        &frmCalculator::instance(), &frmASCIITable::instance(),   &PreferencesBinary::instance(),
        &frmPrint::instance(),    &frmSettings::instance(),       &frmPrintNew::instance(),
        &SelectPIDValue::instance(), &frmLoadData::instance(),    &frmSaveData::instance(),
        &WaitBox::instance(),
    };
}

} // namespace ProgramWindows
