/*
 * Runs the link on an in-memory port and sends requests through it. startCoreLink builds the
 * process-wide setup once, and openPort calls it, so a target can begin with openPort. The
 * functions work together through the link's globals: openPort puts them at fixed values before it
 * opens the port, so setUpRequests has to come after it. sendRequest then hands the text to one of
 * three send functions, and closePort ends the session.
 */
#include "support/CoreLink.h"

#include "common/CoreTexts.h"
#include "link/AnswerCheck.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/SendCommand.h"
#include "obd/EcuNames.h"
#include "obd/ObdState.h"
#include "platform/ComPortTable.h"
#include "platform/SerialPortControl.h"
#include "support/CoreTestEnvironment.h"
#include "support/FuzzScratch.h"
#include "support/MemoryTransport.h"

#include <QCoreApplication>
#include <QTimer>

namespace fuzz {

namespace {

// 12 s become 4.8 ms; a "SEARCHING..." wait 12 ms, a response-pending wait 2 ms.
constexpr double kTimeoutScale = 0.0004;

// The program folder and settings store of the process, made under TMPDIR, in the scratch folder.
CoreTestEnvironment &environment()
{
    // Held by a pointer that is never deleted, so no destructor runs for it at exit.
    static CoreTestEnvironment *env = new CoreTestEnvironment();
    return *env;
}

} // namespace

void startCoreLink()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    // Comes before environment(), because this call sets the TMPDIR under which that folder is
    // made.
    useScratchHome(QString());
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "kelvaro-fuzz";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) // the seed maker has its own
        new QCoreApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kelvaro"));
    environment();
    MemoryTransport::install();
    LoadCoreTexts(); // as kelvaro-cli loads them
    FillSpeedTables();
    TimeoutScale = kTimeoutScale;
    ClosePauseScale = 0;
}

void openPort(const QString &linePath)
{
    startCoreLink();
    // For "mem:1" the variable becomes "1=mem:1", which gives port 1 its path; it has to be set
    // before OpenComPort.
    qputenv(ComPortTable::kVariable, (QStringLiteral("1=") + linePath).toLocal8Bit());
    SelIF = 1;
    MobyChip = false;
    ELM327Baud = QStringLiteral("38400");
    SerialSettings = QStringLiteral("38400,N,8,1");
    BaudSwitchPending = BaudSwitched = false;
    HeadersOn = ChipShowsNoHeaders = STNChip = false;
    ChipResetSeen = false;
    NoDataReply = ErrorFlag = false;
    ProtocolClass = QStringLiteral("NOCAN");
    ECUCount = 0;
    ECUSearch = false;
    setUnitList({}, {});
    BPortSelected = 1;
    Link::instance().OpenComPort();
}

void closePort()
{
    ShowAllComDataOn = false;
    ClosePortRequested = false;
    Link::instance().ClosePort();
    // A timer left running could still fire after the port is closed.
    Link::instance().requestTimer->stop();
    setUnitList({}, {});
}

int requestTimeoutMs()
{
    return scaledTimeout(kRequestTimeoutMs);
}

void setUpRequests(uint8_t flags, const QString &protocolClass)
{
    ProtocolClass = protocolClass;
    // Either header flag turns HeadersOn on: RequestNoHeaders alone sets both HeadersOn and
    // ChipShowsNoHeaders.
    HeadersOn = flags & (RequestHeaders | RequestNoHeaders);
    ChipShowsNoHeaders = flags & RequestNoHeaders;
    ShowAllComDataOn = flags & RequestShowAllData;
    if (!(flags & RequestUnitChosen))
        return;
    const QString address = protocolClass == QLatin1String("CAN11") ? QStringLiteral("7E8") : QStringLiteral("10");
    // Without an entry for this address the unit list stays as it was.
    if (const std::optional<QString> entry = unitEntry(protocolClass, address, 0))
        setUnitList({*entry}, *entry);
}

void sendRequest(const QString &request, RequestWay way)
{
    switch (way) {
    case RequestWay::Send:
        SendCommand(true, request);
        break;
    case RequestWay::Live:
        SendLiveRequest(request);
        break;
    case RequestWay::AskingAgain:
        SendAskingAgain(request);
        break;
    }
}

} // namespace fuzz
