target_sources(kelvaro_core PRIVATE
    obd/DecodedResults.cpp obd/DecodedResults.h
    obd/DiscoveryEvents.cpp obd/DiscoveryEvents.h
    obd/Views.cpp obd/Views.h
    obd/ObdState.cpp obd/ObdState.h
    obd/DTCTextSelectors.cpp obd/DTCTextSelectors.h
    obd/TroubleCodes.cpp obd/TroubleCodes.h
    obd/MonitorStatus.cpp obd/MonitorStatus.h
    obd/VehicleInfo.cpp obd/VehicleInfo.h
    obd/EcuNames.cpp obd/EcuNames.h
    obd/PIDCalcs.cpp obd/PIDCalcs.h
    obd/PidCatalogue.cpp obd/PidCatalogue.h
    obd/DTCText.cpp obd/DTCText.h
    obd/CodeFinder.cpp obd/CodeFinder.h
    obd/FreezeFrame.cpp obd/FreezeFrame.h
    obd/DecodeAnswer.cpp obd/DecodeAnswer.h
    obd/LinkDecoder.cpp
    obd/NumberedMessages.cpp obd/NumberedMessages.h
    obd/OxygenSensorTests.cpp obd/OxygenSensorTests.h
    obd/OnBoardTests.cpp obd/OnBoardTestNames.cpp obd/OnBoardTests.h
    obd/OnBoardTestReader.cpp obd/OnBoardTestReader.h
    obd/Refresh.cpp
    obd/Discovery.h
    obd/EcuSearch.cpp
    obd/ProtocolSearch.cpp
    obd/ProtocolChoice.cpp obd/ProtocolChoice.h
    obd/CodeClear.cpp obd/CodeClear.h
    obd/Connect.cpp obd/Connect.h
)
