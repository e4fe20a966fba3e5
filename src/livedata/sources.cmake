target_sources(kelvaro_core PRIVATE
    livedata/frmRealtime.cpp livedata/frmRealtime.h
    livedata/frmRealtimeLayout.cpp livedata/frmRealtimeChannels.cpp livedata/frmRealtimeGrids.cpp
    livedata/SelectPIDValue.cpp livedata/SelectPIDValue.h
    livedata/catalogue/PidCatalogue.cpp livedata/catalogue/PidCatalogue.h
    livedata/channels/LiveChannel.cpp livedata/channels/LiveChannel.h
    livedata/channels/LiveScan.cpp livedata/channels/LiveScan.h
    livedata/channels/Recording.cpp livedata/channels/Recording.h
    livedata/displays/AnalogGauges.cpp livedata/displays/AnalogGauges.h
    livedata/displays/GaugeGeometry.cpp livedata/displays/GaugeGeometry.h
    livedata/displays/LedReadout.cpp livedata/displays/LedReadout.h
    livedata/displays/LedShape.cpp livedata/displays/LedShape.h
    livedata/displays/PIDMinMax.cpp livedata/displays/PIDMinMax.h
    livedata/displays/StripGraph.cpp livedata/displays/StripGraph.h
    livedata/recordings/RecordedChannels.cpp livedata/recordings/RecordedChannels.h
    livedata/recordings/RecordedDataFile.cpp livedata/recordings/RecordedDataFile.h
    livedata/recordings/RecordingFiles.cpp livedata/recordings/RecordingFiles.h
)
