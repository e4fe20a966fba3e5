target_sources(kelvaro_core PRIVATE
    obd/ObdState.h
    obd/frmDTC.cpp obd/frmDTC.h
    obd/DecodeAnswer.cpp obd/DecodeAnswer.h
    obd/TroubleCodes.cpp obd/TroubleCodes.h
    obd/MonitorStatus.cpp obd/MonitorStatus.h
    obd/VehicleInfo.cpp obd/VehicleInfo.h
    obd/frmECU.cpp obd/frmECU.h
    obd/Refresh.cpp
    obd/PIDCalcs.cpp obd/PIDCalcs.h
    obd/DTCText.cpp obd/DTCText.h
    obd/CodeFinder.cpp obd/CodeFinder.h
)
