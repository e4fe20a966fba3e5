target_sources(kelvaro_core PRIVATE
    frame/DataFileCheck.cpp
    frame/MdiChild.cpp frame/MdiChild.h
    frame/TextLoader.cpp frame/TextLoader.h
    frame/TrafficLineDelegate.cpp frame/TrafficLineDelegate.h
    frame/TrafficLines.cpp frame/TrafficLines.h
    frame/TrafficListBox.cpp frame/TrafficListBox.h
    frame/TrafficText.cpp frame/TrafficText.h
    frame/WaitBox.cpp frame/WaitBox.h
    frame/frmControl.cpp frame/frmControl.h
    frame/frmMain.cpp frame/frmMain.h frame/frmMainTraffic.cpp
    frame/General.cpp frame/General.h
    frame/Hints.cpp
    frame/LogFile.cpp frame/LogFile.h
    frame/frmInfo.cpp frame/frmInfo.h
    frame/frmMDI.cpp frame/frmMDI.h
    frame/DateiAuswahlDialog.cpp frame/DateiAuswahlDialog.h
    frame/GetIEVersion.cpp frame/GetIEVersion.h
    frame/MurlTimer.cpp frame/MurlTimer.h
    frame/UrlLabel.cpp frame/UrlLabel.h
)
