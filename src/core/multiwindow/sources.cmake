target_sources(kelvaro_core PRIVATE
    multiwindow/SimulationRamp.cpp multiwindow/SimulationRamp.h
)
