target_sources(kelvaro_windows PRIVATE
    link/frmCounter.cpp link/frmCounter.h
    link/frmClosePort.cpp link/frmClosePort.h
    link/frmCalibrate.cpp link/frmCalibrate.h
)
