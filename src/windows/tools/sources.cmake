target_sources(kelvaro_windows PRIVATE
    tools/ascii/AsciiTable.cpp tools/ascii/AsciiTable.h
    tools/ascii/PreferencesBinary.cpp tools/ascii/PreferencesBinary.h
    tools/ascii/frmASCIITable.cpp tools/ascii/frmASCIITable.h
    tools/calculator/frmCalculator.cpp tools/calculator/frmCalculator.h
    tools/frmUtil.cpp tools/frmUtil.h
    tools/frmUtilBle.cpp
    tools/frmUtilConnect.cpp
    tools/frmUtilFinder.cpp
    tools/InterfaceSearchWindow.cpp
    tools/PortSelection.cpp
    tools/UtilPictures.cpp
    tools/simulation/SimulationSwitch.cpp
    tools/simulation/frmDemo.cpp tools/simulation/frmDemo.h
    tools/reports/HeaderFields.cpp tools/reports/HeaderFields.h
    tools/reports/ReportData.cpp tools/reports/ReportData.h
    tools/reports/ReportPage.cpp tools/reports/ReportPage.h
    tools/reports/TextReport.cpp tools/reports/TextReport.h
    tools/reports/frmPrint.cpp tools/reports/frmPrint.h
    tools/reports/frmPrintNew.cpp tools/reports/frmPrintNew.h
    tools/reports/frmSettings.cpp tools/reports/frmSettings.h
    tools/utilities/LanguageList.cpp tools/utilities/LanguageList.h
    tools/utilities/PictureFetch.cpp tools/utilities/PictureFetch.h
    tools/utilities/PictureRotation.cpp tools/utilities/PictureRotation.h
    tools/utilities/StyleManifest.cpp tools/utilities/StyleManifest.h
)
