target_sources(kelvaro_windows PRIVATE
    frame/DataFileCheck.cpp
    frame/DiagWindows.cpp frame/DiagWindows.h
    frame/DiagWindowsDecoded.cpp
    frame/FrameShell.cpp frame/FrameShell.h
    frame/TrafficLineDelegate.cpp frame/TrafficLineDelegate.h
    frame/TrafficLines.cpp frame/TrafficLines.h
    frame/TrafficListBox.cpp frame/TrafficListBox.h
    frame/frmControl.cpp frame/frmControl.h
    frame/frmMain.cpp frame/frmMain.h
    frame/frmMainDecoded.cpp
    frame/frmMainTraffic.cpp
    frame/frmMDI.cpp frame/frmMDI.h
)
