target_sources(kelvaro_windows PRIVATE
    displays/AnalogGauges.cpp displays/AnalogGauges.h
    displays/ChartPlot.cpp displays/ChartPlot.h
    displays/GaugeGeometry.cpp displays/GaugeGeometry.h
    displays/LambdaScope.cpp displays/LambdaScope.h
    displays/LedReadout.cpp displays/LedReadout.h
    displays/LedShape.cpp displays/LedShape.h
    displays/NumberText.cpp displays/NumberText.h
    displays/PaintPacer.cpp displays/PaintPacer.h
    displays/RecordedChart.cpp displays/RecordedChart.h
    displays/RecordedTable.cpp displays/RecordedTable.h
    displays/StripGraph.cpp displays/StripGraph.h
)
