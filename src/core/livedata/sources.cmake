target_sources(kelvaro_core PRIVATE
    livedata/channels/LiveAnswer.cpp livedata/channels/LiveAnswer.h
    livedata/channels/LiveChannel.cpp livedata/channels/LiveChannel.h
    livedata/channels/LiveScan.cpp livedata/channels/LiveScan.h
    livedata/channels/Recording.cpp livedata/channels/Recording.h
    livedata/channels/RefreshPacer.cpp livedata/channels/RefreshPacer.h
    livedata/statistics/PIDMinMax.cpp livedata/statistics/PIDMinMax.h
    livedata/recordings/RecordedChannels.cpp livedata/recordings/RecordedChannels.h
    livedata/recordings/RecordedDataFile.cpp livedata/recordings/RecordedDataFile.h
    livedata/recordings/RecordingFiles.cpp livedata/recordings/RecordingFiles.h
    livedata/recordings/RecordingCsv.cpp livedata/recordings/RecordingCsv.h
)
