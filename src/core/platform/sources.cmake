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
    platform/ReplacingFile.cpp platform/ReplacingFile.h
    platform/TextScramble.h
    platform/OneInstance.cpp platform/OneInstance.h
    platform/MessageBoxTypes.h
)
