target_sources(kelvaro_windows PRIVATE
    livedata/frmRealtime.cpp livedata/frmRealtime.h
    livedata/frmRealtimeLayout.cpp
    livedata/frmRealtimeChannels.cpp
    livedata/frmRealtimeGrids.cpp
    livedata/frmRealtimeRecordings.cpp
    livedata/RecordingFileWindow.cpp livedata/RecordingFileWindow.h
    livedata/frmSaveData.cpp livedata/frmSaveData.h
    livedata/frmLoadData.cpp livedata/frmLoadData.h
    livedata/SelectPIDValue.cpp livedata/SelectPIDValue.h
    livedata/frmRealtimeRun.cpp
    livedata/frmRealtimeViews.cpp
    livedata/frmRealtimeGauges.cpp
    livedata/frmRealtimeReset.cpp
    livedata/channels/PaintPacer.cpp livedata/channels/PaintPacer.h
    livedata/displays/AnalogGauges.cpp livedata/displays/AnalogGauges.h
    livedata/displays/ChartPlot.cpp livedata/displays/ChartPlot.h
    livedata/displays/RecordedChart.cpp livedata/displays/RecordedChart.h
    livedata/displays/RecordedTable.cpp livedata/displays/RecordedTable.h
    livedata/displays/LambdaScope.cpp livedata/displays/LambdaScope.h
    livedata/displays/NumberText.cpp livedata/displays/NumberText.h
    livedata/displays/GaugeGeometry.cpp livedata/displays/GaugeGeometry.h
    livedata/displays/LedReadout.cpp livedata/displays/LedReadout.h
    livedata/displays/LedShape.cpp livedata/displays/LedShape.h
    livedata/displays/StripGraph.cpp livedata/displays/StripGraph.h
)
