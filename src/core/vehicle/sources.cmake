target_sources(kelvaro_core PRIVATE
    vehicle/SupportTable.cpp vehicle/SupportTable.h
    vehicle/VehicleTable.cpp vehicle/VehicleTable.h
)
