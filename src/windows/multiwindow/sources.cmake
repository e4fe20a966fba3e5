target_sources(kelvaro_windows PRIVATE
    multiwindow/LiveValueWindow.cpp multiwindow/LiveValueWindow.h
    multiwindow/LiveWindowBase.cpp multiwindow/LiveWindowBase.h
    multiwindow/LiveWindows.cpp multiwindow/LiveWindows.h
    multiwindow/MasterScanHost.h
    multiwindow/PriorityFrame.cpp multiwindow/PriorityFrame.h
    multiwindow/ScanLoop.cpp multiwindow/ScanLoop.h
    multiwindow/WindowArrangement.cpp multiwindow/WindowArrangement.h
    multiwindow/WindowStatistics.cpp multiwindow/WindowStatistics.h
    multiwindow/frmRealtimeMin.cpp multiwindow/frmRealtimeMin.h
    multiwindow/frmRealtimeMinScan.cpp
)
