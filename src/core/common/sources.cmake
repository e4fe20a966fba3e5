target_sources(kelvaro_core PRIVATE
    common/TextLoader.cpp common/TextLoader.h
    common/ComposedText.cpp common/ComposedText.h
    common/CoreTexts.cpp common/CoreTexts.h
    common/TrafficText.cpp common/TrafficText.h
    common/General.cpp common/General.h
    common/LogFile.cpp common/LogFile.h
    common/ExpectedChecksums.h
    common/DeliveredTables.cpp common/DeliveredTables.h
)
