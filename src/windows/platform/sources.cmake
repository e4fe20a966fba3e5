target_sources(kelvaro_windows PRIVATE
    platform/CaptionFit.cpp platform/CaptionFit.h
    platform/DesktopOpen.cpp platform/DesktopOpen.h
    platform/FileDialog.cpp platform/FileDialog.h
    platform/FlexGrid.cpp platform/FlexGrid.h
    platform/Forms.cpp platform/Forms.h
    platform/MousePointer.cpp platform/MousePointer.h
    platform/MessageBox.cpp platform/MessageBox.h
    platform/Printing.cpp platform/Printing.h
    platform/PropertyBag.cpp platform/PropertyBag.h
    platform/ToolkitTexts.cpp platform/ToolkitTexts.h
    platform/WindowHelpers.cpp platform/WindowHelpers.h
    platform/WindowPlacement.cpp platform/WindowPlacement.h
)
