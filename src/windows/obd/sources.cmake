target_sources(kelvaro_windows PRIVATE
    obd/frmDTC.cpp obd/frmDTC.h
    obd/frmDTCDecoded.cpp
    obd/DTCClear.cpp
    obd/frmDTCSimulation.cpp
    obd/frmECU.cpp obd/frmECU.h
    obd/frmManuellProtocol.cpp obd/frmManuellProtocol.h
)
