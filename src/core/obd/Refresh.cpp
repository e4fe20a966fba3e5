// Discovery after connect: the start, the fixed series of service requests once the control
// units are known, and the final block that turns the connect button into the refresh button.
#include "common/General.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "obd/Discovery.h"
#include "obd/ObdState.h"
#include "obd/OnBoardTestReader.h"
#include "obd/Views.h"
#include "platform/EventPump.h"
#include "platform/SerialPortControl.h"

#include <QScopedValueRollback>

namespace {

const QString kQuote = QStringLiteral("\"");
int g_progress = 0; // the discovery's steps done

bool failed()
{
    return ErrorFlag || TimeoutFlag;
}

// A request that came back on a closed port (the link closed it on a bus error) ends the run.
bool portGone()
{
    return !Link::instance().Comm1->isOpen();
}

void stnPause()
{
    if (STNChip)
        Delay(100);
}

void request(const QString &traffic, const QString &text, const std::function<void()> &beforeAgain = {})
{
    AddTraffic(traffic);
    SendAskingAgain(text, beforeAgain);
}

// Codes a damaged first answer left are forgotten: the second lists its own from the first row.
void codesFromTheTop(bool pending)
{
    DTCCount = 0;
    Views::results().troubleCodesForgotten(pending);
}

// After a request whose outcome is tested: a failure, or a port found closed, ends the run.
bool stopsOnFailure()
{
    if (!failed() && !portGone())
        return false;
    Discovery::StopClosing();
    return true;
}

// After a request whose outcome is not tested: only a closed port ends the run.
bool stopsOnClosedPort()
{
    if (!portGone())
        return false;
    Discovery::StopClosing();
    return true;
}

void enableClearWhenCodes()
{
    if (StoredCodeCount != 0)
        Views::results().codesClearable();
}

// " PIDs &H21-&H40..." for the bitmap of base 0x20.
QString rangeText(int base)
{
    const QString last = base == 0xE0 ? QStringLiteral("FF") : ByteToHex(quint8(base + 0x20));
    return QStringLiteral(" PIDs &H") + ByteToHex(quint8(base + 1)) + QStringLiteral("-&H") + last
           + QStringLiteral("...");
}

// The bitmap requests after the first: each only when the previous bitmap announced it.
// False when one failed and discovery has ended.
bool rangeRequests(const std::array<bool, 257> &supported, const QString &service, const QString &frame,
                   const QString &trafficHead)
{
    for (int base = 0x20; base <= 0xE0; base += 0x20) {
        if (supported[base]) {
            request(trafficHead + rangeText(base), service + ByteToHex(quint8(base)) + frame);
            if (stopsOnFailure())
                return false;
        }
        if (base == 0x20)
            Discovery::AdvanceProgress();
    }
    return true;
}

// Step 6: the freeze frame of the chosen frame number. False when discovery has ended.
bool freezeFrame()
{
    const QString frame = chosenFreezeFrame();
    stnPause();
    request(QStringLiteral("M2: ") + Lang[Text::RequestFreezeFrameCodeLine] + QStringLiteral(" ") + FreezeFrameSelection
                + QStringLiteral("..."),
            QStringLiteral("0202") + frame);
    if (stopsOnClosedPort())
        return false;
    if (ErrorFlag)
        return true;
    if (TimeoutFlag) {
        Views::results().freezeFrameCodeMissing();
        return true;
    }
    Discovery::AdvanceProgress();
    if (FreezeFrameStored == FreezeFrameState::Stored)
        Views::results().freezeFrameClearable();
    stnPause();
    if (FreezeFrameStored != FreezeFrameState::Stored) {
        Views::results().freezeFrameCodeMissing();
        return true;
    }
    request(QStringLiteral("M2: ") + Lang[Text::RequestFreezeFrameSupportLine] + QStringLiteral(" PIDs &H01-&H20..."),
            QStringLiteral("0200") + frame);
    if (stopsOnClosedPort())
        return false;
    Discovery::AdvanceProgress();
    if (!rangeRequests(FFSupported, QStringLiteral("02"), frame,
                       QStringLiteral("M2: ") + Lang[Text::RequestFreezeFrameSupportLine]))
        return false;
    if (FreezeFrameStored == FreezeFrameState::Stored) {
        FFGridRow = 4;
        for (int pid = 3; pid <= qMin<int>(FFLastPID, 0xFF); ++pid) {
            if (!FFSupported[pid])
                continue;
            const QString value = QStringLiteral("02") + ByteToHex(quint8(pid)) + frame;
            SendCommand(true, value);
            if (stopsOnClosedPort())
                return false;
            if (TimeoutFlag)
                Views::results().answerTimedOut(value); // the value is missing from the frame
        }
    }
    Discovery::AdvanceProgress();
    return true;
}

// Step 9: the oxygen-sensor layout that prepares the service 05 window.
void oxygenSensors()
{
    stnPause();
    for (auto &sensor : TIDSupported)
        sensor.fill(false);
    Mode5Supported = false;
    O2SensorsPresent = false;
    Views::results().oxygenSensorsCleared();
    const QString head = QStringLiteral("M5: PIDs ") + kQuote + Lang[Text::SensorLocationsPidName] + kQuote
                         + QStringLiteral(" ");
    if (PIDSupported[0x13] || PIDSupported[0x1D]) {
        AddTraffic(head + Lang[Text::SupportedWord] + QStringLiteral(" !"));
        AddTraffic(QStringLiteral("M5: ") + Lang[Text::RequestSensorLocationsLine] + QStringLiteral("..."));
        Views::results().oxygenSensorPrompt(Lang[Text::ReadingSensorsPrompt]);
        SendAskingAgain(PIDSupported[0x13] ? QStringLiteral("0113") : QStringLiteral("011D"));
    } else {
        AddTraffic(head + Lang[Text::NotSupportedWord] + QStringLiteral(" !"));
        Views::results().oxygenSensorPrompt(Lang[Text::NoSensorsReportedWords] + QStringLiteral(" ") + kQuote
                                            + Lang[Text::RefreshCaption] + kQuote + QStringLiteral(" ")
                                            + Lang[Text::ToTryAgainWords]);
    }
    Discovery::AdvanceProgress();
}

// Phase 2: the fixed series of requests. False when discovery has ended on the way.
bool readServices()
{
    if (HeadersOn || MobyChip) {
        request(QStringLiteral("M1: ") + Lang[Text::RequestSupportedLine] + QStringLiteral(" PIDs &H01-&H20..."),
                QStringLiteral("0100"));
        if (stopsOnFailure())
            return false;
    }
    Discovery::AdvanceProgress();

    stnPause();
    request(QStringLiteral("M1: ") + Lang[Text::RequestMonitorStatusLine] + QStringLiteral("..."),
            QStringLiteral("0101"));
    if (stopsOnFailure())
        return false;
    // Without the monitor status the code count is unknown: the codes are read all the same.
    const bool codeCountKnown = RxBuf[1] == 0x41 && RxBuf[2] == 0x01;
    Discovery::AdvanceProgress();
    enableClearWhenCodes();

    stnPause();
    request(QStringLiteral("M1: ") + Lang[Text::RequestFuelSystemLine] + QStringLiteral("..."), QStringLiteral("0103"));
    if (stopsOnFailure())
        return false;
    Discovery::AdvanceProgress();
    enableClearWhenCodes();

    stnPause();
    if (!rangeRequests(PIDSupported, QStringLiteral("01"), QString(),
                       QStringLiteral("M1: ") + Lang[Text::RequestSupportedLine]))
        return false;

    request(QStringLiteral("M1: ") + Lang[Text::RequestObdStandardLine] + QStringLiteral("..."),
            QStringLiteral("011C"));
    if (stopsOnFailure())
        return false;
    Discovery::AdvanceProgress();

    if (!freezeFrame())
        return false;
    Views::results().freezeFramesKnown();

    if (StoredCodeCount > 0 || !codeCountKnown) {
        DTCCount = 0;
        request(QStringLiteral("M3: ") + Lang[Text::RequestStoredCodesLine] + QStringLiteral("..."),
                QStringLiteral("03"), [] { codesFromTheTop(false); });
        if (stopsOnClosedPort())
            return false;
    }
    Discovery::AdvanceProgress();

    oxygenSensors();
    if (stopsOnClosedPort())
        return false;

    stnPause();
    DTCCount = 0;
    request(QStringLiteral("M7: ") + Lang[Text::RequestPendingCodesLine] + QStringLiteral("..."), QStringLiteral("07"),
            [] { codesFromTheTop(true); });
    if (stopsOnClosedPort())
        return false;
    Discovery::AdvanceProgress();

    stnPause();
    request(QStringLiteral("M9: ") + Lang[Text::RequestVinLine] + QStringLiteral("..."), QStringLiteral("0902"));
    if (stopsOnClosedPort())
        return false;
    Discovery::AdvanceProgress();

    stnPause();
    g_progress = Discovery::kDiscoverySteps;
    Views::discovery().discoveryProgressed(g_progress, Discovery::kDiscoverySteps);
    return true;
}

void finalBlock()
{
    Link::connectionReady();
    Views::discovery().linkReady();
    AddTraffic(Lang[Text::ReadyForDiagnosticsLine]);
    Views::presenter().busyChanged(false);
}

bool g_running = false;
quint64 g_starts = 0;

} // namespace

namespace Discovery {

bool Running()
{
    return g_running;
}

quint64 Starts()
{
    return g_starts;
}

void AdvanceProgress()
{
    g_progress = qMin(g_progress + 1, kDiscoverySteps);
    Views::discovery().discoveryProgressed(g_progress, kDiscoverySteps);
}

void StopClosing()
{
    Link &link = Link::instance();
    if (link.Comm1->isOpen())
        link.ClosePort();
    Views::connection().searchEnded();
    Views::presenter().busyChanged(false);
}

} // namespace Discovery

void Link::Refresh()
{
    DTCCleared = false; // a clear's confirmation is its own request's: the car read again holds none
    // The frame selector and the clear button are enabled while the last requests of a run are
    // still out; a click there must not start a second run whose requests the waiting one
    // refuses (its first refusal would close the port).
    if (g_running || RequestWaiting())
        return;
    const QScopedValueRollback<bool> guard(g_running, true);

    Views::presenter().busyChanged(true);
    StoredCodeCount = 0;
    CheckBytesAllWrong = false;
    SearchAnswersUnreadable = false;
    OnBoardTests::forgetReading(); // the units and the car's state they were read from are being replaced
    FreezeFrameStored = FreezeFrameState::Unknown;
    DTCCount = 0;
    g_progress = 0;
    ++g_starts;
    Views::discovery().discoveryStarted();
    if (!SimulationMode) {
        Discovery::AdvanceProgress();
        if (!Discovery::SearchControlUnits() || !readServices())
            return;
    }
    finalBlock();
}
