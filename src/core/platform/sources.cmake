target_sources(kelvaro_core PRIVATE
    platform/EventPump.cpp platform/EventPump.h
    platform/ProgramEnd.cpp platform/ProgramEnd.h
    platform/ProgramFolder.cpp platform/ProgramFolder.h
    platform/RegionalNumbers.cpp platform/RegionalNumbers.h
    platform/Settings.cpp platform/Settings.h
    platform/ComPortTable.cpp platform/ComPortTable.h
    platform/NetworkEndpoint.cpp platform/NetworkEndpoint.h
    platform/SerialLineEvents.cpp platform/SerialLineEvents.h
    platform/SerialPortControl.cpp platform/SerialPortControl.h
    platform/SerialRights.cpp platform/SerialRights.h
    platform/transport/Transport.cpp platform/transport/Transport.h
    platform/transport/Transports.cpp platform/transport/Transports.h
    platform/transport/SerialTransport.cpp platform/transport/SerialTransport.h
    platform/transport/TcpTransport.cpp platform/transport/TcpTransport.h
    platform/transport/BleTransport.cpp platform/transport/BleTransport.h
    platform/ReplacingFile.cpp platform/ReplacingFile.h
    platform/TextScramble.h
    platform/TextNames.h
    platform/OutsideText.h
    platform/OneInstance.cpp platform/OneInstance.h
    platform/MessageBoxTypes.h
)

# Bluetooth LE adapters on Qt Bluetooth (BlueZ through its D-Bus API; the names BlueZ learns late
# are heard on its bus through Qt D-Bus), a library of their own:
# only what uses them sees the Bluetooth headers and links the library.
find_package(Qt6 REQUIRED COMPONENTS Bluetooth DBus)
add_library(kelvaro_ble STATIC
    platform/BleBluez.cpp platform/BleBluez.h
    platform/BleLayouts.cpp platform/BleLayouts.h
    platform/BleLink.cpp platform/BleLink.h
    platform/BleNames.cpp platform/BleNames.h
    platform/BleScan.cpp platform/BleScan.h)
target_include_directories(kelvaro_ble PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(kelvaro_ble PUBLIC Qt6::Core Qt6::Bluetooth PRIVATE Qt6::DBus)
target_compile_options(kelvaro_ble PRIVATE -Wall -Wextra)
# The core's Bluetooth LE transport is the one file of it that reads them.
target_link_libraries(kelvaro_core PRIVATE kelvaro_ble)
