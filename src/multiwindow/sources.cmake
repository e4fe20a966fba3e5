target_sources(kelvaro_core PRIVATE
    multiwindow/frmRealtimeMin.cpp multiwindow/frmRealtimeMin.h
    multiwindow/LiveWindows.cpp multiwindow/LiveWindows.h
)
