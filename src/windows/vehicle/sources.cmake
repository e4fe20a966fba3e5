target_sources(kelvaro_windows PRIVATE
    vehicle/frmAcceleration.cpp vehicle/frmAcceleration.h
    vehicle/frmMode5.cpp vehicle/frmMode5.h
    vehicle/frmMode5Results.cpp
    vehicle/TestWindowLook.cpp vehicle/TestWindowLook.h
    vehicle/frmMode6.cpp vehicle/frmMode6.h
    vehicle/OxygenSensorDiagram.cpp vehicle/OxygenSensorDiagram.h
    vehicle/frmOBDInfo.cpp vehicle/frmOBDInfo.h
    vehicle/frmEingabeManu.cpp vehicle/frmEingabeManu.h
)
