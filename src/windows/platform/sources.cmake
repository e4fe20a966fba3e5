target_sources(kelvaro_windows PRIVATE
    platform/CaptionFit.cpp platform/CaptionFit.h
    platform/DateiAuswahlDialog.cpp platform/DateiAuswahlDialog.h
    platform/DesktopOpen.cpp platform/DesktopOpen.h
    platform/DialogLook.cpp platform/DialogLook.h
    platform/FileDialog.cpp platform/FileDialog.h
    platform/FlexGrid.cpp platform/FlexGrid.h
    platform/Forms.cpp platform/Forms.h
    platform/frmInfo.cpp platform/frmInfo.h
    platform/GetIEVersion.cpp platform/GetIEVersion.h
    platform/Hints.cpp platform/Hints.h
    platform/MdiChild.cpp platform/MdiChild.h
    platform/MousePointer.cpp platform/MousePointer.h
    platform/MessageBox.cpp platform/MessageBox.h
    platform/MurlTimer.cpp platform/MurlTimer.h
    platform/Printing.cpp platform/Printing.h
    platform/PropertyBag.cpp platform/PropertyBag.h
    platform/ReportTexts.h
    platform/Shell.cpp platform/Shell.h
    platform/ToolkitTexts.cpp platform/ToolkitTexts.h
    platform/ToolWindow.cpp platform/ToolWindow.h
    platform/UrlLabel.cpp platform/UrlLabel.h
    platform/WaitBox.cpp platform/WaitBox.h
    platform/WindowEvents.cpp platform/WindowEvents.h
    platform/WindowHelpers.cpp platform/WindowHelpers.h
    platform/WindowPlacement.cpp platform/WindowPlacement.h
)
