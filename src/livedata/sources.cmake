target_sources(kelvaro_diag PRIVATE
    livedata/catalogue/PidCatalogue.cpp livedata/catalogue/PidCatalogue.h
    livedata/channels/LiveAnswer.cpp livedata/channels/LiveAnswer.h
    livedata/channels/LiveChannel.cpp livedata/channels/LiveChannel.h
    livedata/channels/LiveScan.cpp livedata/channels/LiveScan.h
    livedata/channels/Recording.cpp livedata/channels/Recording.h
    livedata/channels/RefreshPacer.cpp livedata/channels/RefreshPacer.h
    livedata/displays/PIDMinMax.cpp livedata/displays/PIDMinMax.h
    livedata/recordings/RecordedChannels.cpp livedata/recordings/RecordedChannels.h
    livedata/recordings/RecordedDataFile.cpp livedata/recordings/RecordedDataFile.h
    livedata/recordings/RecordingFiles.cpp livedata/recordings/RecordingFiles.h
    livedata/recordings/ReplacingFile.cpp livedata/recordings/ReplacingFile.h
    livedata/recordings/RecordingCsv.cpp livedata/recordings/RecordingCsv.h
)

target_sources(kelvaro_windows PRIVATE
    livedata/frmRealtime.cpp livedata/frmRealtime.h
    livedata/frmRealtimeLayout.cpp livedata/frmRealtimeChannels.cpp livedata/frmRealtimeGrids.cpp
    livedata/frmRealtimeRecordings.cpp
    livedata/RecordingFileWindow.cpp livedata/RecordingFileWindow.h
    livedata/frmSaveData.cpp livedata/frmSaveData.h livedata/frmLoadData.cpp livedata/frmLoadData.h
    livedata/SelectPIDValue.cpp livedata/SelectPIDValue.h
    livedata/frmRealtimeRun.cpp livedata/frmRealtimeViews.cpp livedata/frmRealtimeGauges.cpp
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
