target_sources(kelvaro_windows PRIVATE
    frame/DataFileCheck.cpp
    frame/DiagWindows.cpp frame/DiagWindows.h
    frame/MdiChild.cpp frame/MdiChild.h
    frame/TrafficLineDelegate.cpp frame/TrafficLineDelegate.h
    frame/TrafficLines.cpp frame/TrafficLines.h
    frame/TrafficListBox.cpp frame/TrafficListBox.h
    frame/WaitBox.cpp frame/WaitBox.h
    frame/frmControl.cpp frame/frmControl.h
    frame/frmMain.cpp frame/frmMain.h
    frame/frmMainTraffic.cpp
    frame/Hints.cpp frame/Hints.h
    frame/frmInfo.cpp frame/frmInfo.h
    frame/frmMDI.cpp frame/frmMDI.h
    frame/DateiAuswahlDialog.cpp frame/DateiAuswahlDialog.h
    frame/GetIEVersion.cpp frame/GetIEVersion.h
    frame/MurlTimer.cpp frame/MurlTimer.h
    frame/UrlLabel.cpp frame/UrlLabel.h
)
