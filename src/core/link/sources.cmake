target_sources(kelvaro_core PRIVATE
    link/LinkState.cpp link/LinkState.h
    link/ElmAnswers.cpp link/ElmAnswers.h
    link/ElmLineAssembler.cpp link/ElmLineAssembler.h
    link/ElmDataLines.cpp link/ElmDataLines.h
    link/AnswerCheck.cpp link/AnswerCheck.h
    link/AnswerDecoder.cpp link/AnswerDecoder.h
    link/AnswerRefusals.cpp link/AnswerRefusals.h
    link/NegativeAnswers.cpp link/NegativeAnswers.h
    link/PortChoice.cpp link/PortChoice.h
    link/PortProbe.cpp link/PortProbe.h
    link/Presenter.cpp link/Presenter.h
    link/ConnectionEvents.cpp link/ConnectionEvents.h
    link/AnswerEvents.cpp link/AnswerEvents.h
    link/ViewSlot.h
    link/Views.cpp link/Views.h
    link/Link.cpp link/Link.h
    link/Answer.h
    link/SendCommand.cpp link/SendCommand.h
    link/AnswerWait.cpp link/AnswerWait.h
    link/ChipReset.cpp
    link/AdapterSilence.cpp
    link/EchoMatch.cpp
    link/StrayAnswers.cpp
    link/SerialDispatch.cpp
    link/InitInterface.cpp
    link/FirstConnect.cpp
    link/SpeedSwitch.cpp
    link/ElmComms.cpp
    link/MobyAnswers.cpp link/MobyAnswers.h
    link/MobyFrames.cpp link/MobyFrames.h
    link/InterfaceSearch.cpp link/InterfaceSearch.h
)
