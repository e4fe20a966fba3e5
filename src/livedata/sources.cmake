target_sources(kelvaro_core PRIVATE
    livedata/frmRealtime.cpp livedata/frmRealtime.h
    livedata/displays/LedReadout.cpp livedata/displays/LedReadout.h
    livedata/displays/PIDMinMax.cpp livedata/displays/PIDMinMax.h
    livedata/channels/Recording.cpp livedata/channels/Recording.h
)
