target_sources(kelvaro_core PRIVATE
    tools/PrefencesBinary.cpp tools/PrefencesBinary.h
    tools/ToolWindow.cpp tools/ToolWindow.h
    tools/frmASCIITable.h
    tools/frmCalculator.h
    tools/frmPrint.cpp tools/frmPrint.h
    tools/frmSettings.cpp tools/frmSettings.h
    tools/frmUtil.cpp tools/frmUtil.h
    tools/frmUtilFinder.cpp
    tools/simulation/SimulationSwitch.cpp
    tools/simulation/frmDemo.cpp tools/simulation/frmDemo.h
)
