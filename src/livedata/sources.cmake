target_sources(kelvaro_core PRIVATE
    livedata/frmRealtime.cpp livedata/frmRealtime.h
)
