target_sources(kelvaro_core PRIVATE
    platform/EventPump.cpp platform/EventPump.h
    platform/Forms.cpp platform/Forms.h
    platform/MessageBox.cpp platform/MessageBox.h
    platform/ProgramEnd.cpp platform/ProgramEnd.h
    platform/ProgramFolder.cpp platform/ProgramFolder.h
    platform/Settings.cpp platform/Settings.h
    platform/WindowHelpers.cpp platform/WindowHelpers.h
)
