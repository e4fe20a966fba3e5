target_sources(kelvaro_core PRIVATE
    vehicle/QuarterMile.cpp vehicle/QuarterMile.h
    vehicle/SupportTable.cpp vehicle/SupportTable.h
    vehicle/VehicleTable.cpp vehicle/VehicleTable.h
)
