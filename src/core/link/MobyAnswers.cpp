// The mOByDic receive handler: the choice between command answers and data frames, and the
// command answers themselves.
#include "link/MobyAnswers.h"

#include "common/General.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/MobyFrames.h"
#include "link/SendCommand.h"
#include "platform/SerialPortControl.h"

#include <QTimer>

namespace {

// Held by the outermost Moby_Comms call, so that two calls never write RxBuf and MobyRxPos at
// once.
bool g_receiving = false; // a receive call is running
bool g_again = false;     // a receive event came meanwhile

// Stores one received byte at the receive position, within RxBuf, and traces it.
void storeByte(quint8 byte)
{
    // A dropped byte is left out of the trace as well.
    if (MobyRxPos > Moby::kLastRxPos)
        return;
    RxBuf[MobyRxPos] = byte;
    RxTrace += QStringLiteral(" ") + QString::number(byte);
}

// Joins two received bytes, high byte first: 0x0A and 0x8C give 10 * 256 + 140 = 2700.
int word(int high, int low)
{
    return RxBuf[high] * 256 + RxBuf[low];
}

// Only 0x06 after the echo counts as success; any other value picks the failure text.
QString statusLine(const char *done, const char *failed)
{
    return QString::fromLatin1(RxBuf[1] == 0x06 ? done : failed);
}

void protocolAnswer(Link &link)
{
    // Success is assumed first and withdrawn below only for the answer 0x00 0x00.
    BusInitOK = true;
    const Moby::ProtocolFound found = Moby::protocolFound(RxBuf[1], RxBuf[2]);
    if (found.panel)
        link.setPanelText(Link::stbLineFeed, *found.panel);
    if (found.protocolClass)
        ProtocolClass = *found.protocolClass;
    if (!found.linkFound)
        BusInitOK = false;
    link.setPanelToolTip(Link::stbLineFeed, Lang[Text::MobyProtocolTip]);
    // Reads the text back from the panel, so an answer that names no panel text logs the one
    // already shown.
    AddTraffic(QStringLiteral("Protocol found: ") + link.panelText(Link::stbLineFeed));
}

// Acts on the echoed command byte in RxBuf[0]. The meaning of 0x03, 0x07, 0x08 and 0x0B depends on
// MobyMode, which the 0x06 answer sets, so identification has to come first. Other codes change
// nothing.
void interpret(Link &link)
{
    switch (RxBuf[0]) {
    case 0x06: {
        MobyMode = QString::number(word(1, 2));
        // When 0x8C arrives as 0x52, the sum is 2560 + 82 = 2642; the later comparisons expect
        // "2700".
        if (MobyMode == QLatin1String("2642")) // 0x0A 0x8C through the code page
            MobyMode = QStringLiteral("2700");
        link.setPanelText(Link::stbChip, Lang[Text::ChipWord] + QStringLiteral(": OE90C") + MobyMode);
        link.setPanelText(Link::stbInterface, QStringLiteral("IF: ") + Lang[Text::ReadyWord]);
        AddTraffic(QStringLiteral("MobyChip ") + MobyMode + QStringLiteral(" found !"));
        break;
    }
    case 0x03:
        if (MobyMode == QLatin1String("2800")) {
            QString digits;
            // Each byte is written in decimal without padding: 1, 23, 4 and 5 give "12345".
            for (int k = 2; k <= 5; ++k)
                digits += QString::number(RxBuf[k]);
            AddTraffic(QStringLiteral("Serial number: ") + digits);
        } else if (MobyMode == QLatin1String("2700") || MobyMode == QLatin1String("2600")) {
            AddTraffic(QStringLiteral("Serial number: ") + QString::number(word(1, 2)));
        }
        break;
    case 0x04: {
        const QString version = QString::number(word(1, 2));
        MobyVersion = version;
        link.setPanelText(Link::stbEcho, Lang[Text::FirmwareWord] + QStringLiteral(" ") + version);
        link.setPanelToolTip(Link::stbEcho, Lang[Text::MobyFirmwareTip]);
        AddTraffic(QStringLiteral("Chip version: ") + version + QStringLiteral(" found !"));
        break;
    }
    case 0x08:
        if (MobyMode == QLatin1String("2800"))
            AddTraffic(statusLine("2800 Mode set !", "2800 Mode not set , ERROR !"));
        break;
    // The same code is a soft reset on a 2700 and a protocol search result in the other modes.
    case 0x0B:
        if (MobyMode == QLatin1String("2700"))
            AddTraffic(statusLine("2700 Soft Reset !", "2700 Soft Reset , ERROR !"));
        else
            protocolAnswer(link);
        break;
    case 0x07:
        if (MobyMode == QLatin1String("2800"))
            AddTraffic(statusLine("2600 Mode set !", "2600 Mode not set , ERROR !"));
        else
            protocolAnswer(link);
        break;
    case 0x05:
        protocolAnswer(link);
        break;
    default:
        break;
    }
}

} // namespace

namespace Moby {

quint8 readByte(SerialPortControl *port)
{
    // Starts at 0 so that a read that delivers nothing returns 0.
    char one = 0;
    port->inputChar(one);
    // The cast keeps bytes from 0x80 up in the range 128 to 255 where char is signed.
    return quint8(one);
}

// The first byte picks the protocol family; the second matters only after 0x00, 0x08, 0x10 and
// 0xFF. For example, 0x00 0x40 gives "CAN11-250KB" and class "CAN11", while 0x01 gives
// "CAN29-250KB" whatever follows.
ProtocolFound protocolFound(quint8 first, quint8 second)
{
    auto named = [](const char *panel, const char *cls) {
        ProtocolFound f;
        f.panel = QString::fromLatin1(panel);
        if (cls)
            f.protocolClass = QString::fromLatin1(cls);
        return f;
    };
    const ProtocolFound unknown = named("??", nullptr);
    switch (first) {
    case 0x00:
        switch (second) {
        case 0x00: {
            ProtocolFound none;
            none.panel = Lang[Text::NoProtocolFoundWords];
            none.linkFound = false;
            return none;
        }
        case 0x01: return named("ISO-9194-2 KW08-08", "NOCAN");
        case 0x02: return named("ISO-9194-2 KW94-94", "NOCAN");
        case 0x04: return named("KWP2000 slow", "NOCAN");
        case 0x08: return named("KWP2000 fast", "NOCAN");
        case 0x10: return named("J1850 PWM", "NOCAN");
        case 0x20: return named("J1850 VPW", "NOCAN");
        case 0x40: return named("CAN11-250KB", "CAN11");
        case 0x80:
        case 0xAC: return named("CAN11-500KB", "CAN11"); // 0x80 through the code page
        default: return unknown;
        }
    case 0x01: return named("CAN29-250KB", "CAN29");
    case 0x02: return named("CAN29-500KB", "CAN29");
    case 0x04: return named("SAE-J1939", "J1939");
    case 0x08:
        if (second == 0x00)
            return named("KW-1281", "KW1281");
        if (second == 0x01)
            return named("KW71", "KW71");
        // Both fields stay unset, so the panel text and class remain as they were, while linkFound
        // is still true.
        return {};
    case 0x10:
        if (second == 0x00)
            return named("KW81", "KW81");
        if (second == 0x01)
            return named("KW82", "KW82");
        return {};
    case 0x20: return named("ALDL", "ALDL");
    case 0xFF: {
        if (second == 0xFF)
            return named("User init", "USER");
        // Sets the class alone; the panel keeps its text.
        ProtocolFound user;
        user.protocolClass = QStringLiteral("USER");
        return user;
    }
    default: return unknown;
    }
}

// Takes the first byte as the echo of the command, reads what is waiting behind it and completes
// the request in this one call. Unlike frameAnswer, it does not collect an answer over several
// receive events.
void commandAnswer(Link &link)
{
    SerialPortControl *port = link.Comm1;
    storeByte(readByte(port));
    // ReadyFlag stays untouched and the request timer keeps running here.
    if (RxBuf[0] != LastByteSent)
        return; // not the echo: the request ends by its time-out
    AckFlag = true;
    for (int budget = kReadBudget; budget > 0 && port->hasInput(); --budget) {
        // The position moves before the byte is stored, so afterwards it is the index of the last
        // byte, not a count. It stops one past kLastRxPos, where storeByte drops the byte.
        if (MobyRxPos <= Moby::kLastRxPos)
            ++MobyRxPos;
        storeByte(readByte(port)); // bytes past the end of RxBuf are read and dropped
    }
    // Exactly one byte after the echo, and that byte zero, means the command is not supported. The
    // message replaces the raw trace and interpret is skipped.
    if (MobyRxPos == 1 && RxBuf[1] == 0)
        RxTrace = Lang[Text::CommandNotSupportedLine] + QStringLiteral(" ") + QString::number(RxBuf[0]);
    else
        interpret(link);
    if (ShowAllComData())
        AddTraffic(QStringLiteral("Rx: ") + RxTrace);
    RxTrace.clear();
    // Raised after interpret, so whoever sees it finds MobyMode or ProtocolClass already updated.
    ReadyFlag = true;
    link.requestTimer->stop();
    // Lowered again so that the next receive event starts at position 0.
    AckFlag = false;
}

} // namespace Moby

void Link::Moby_Comms()
{
    // The handler reads every byte waiting; an event that comes while it runs (through events
    // processed by what it calls) leaves its bytes to the running call.
    if (g_receiving) {
        g_again = true;
        return;
    }
    struct Running
    {
        // The destructor frees the handler on every way out; a flag left set would make each later
        // event return unread.
        Running() { g_receiving = true; }
        ~Running() { g_receiving = false; }
    } running;
    do {
        // Cleared before the work, so an event that arrives during it causes another round.
        g_again = false;
        // Once frameAnswer has seen its acknowledge, AckFlag keeps the position across events, and
        // a frame arriving in pieces goes on where it stopped.
        if (!AckFlag)
            MobyRxPos = 0;
        // A last sent byte of 2 marks a framed request, whose answer is a data frame.
        if (LastByteSent == 2)
            Moby::frameAnswer(*this);
        else
            Moby::commandAnswer(*this);
    } while (g_again && Comm1->hasInput());
}
