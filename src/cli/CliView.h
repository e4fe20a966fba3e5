// What kelvaro-cli keeps of what the link and the decoder report: the traffic lines and the last
// message (presenter), the connection's course (connection), the unit the discovery takes (it
// answers the unit question itself) and the decoded results of that unit.
#pragma once

#include "obd/Views.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace Cli {

// What the discovery and the requests after it decoded for one control unit.
struct UnitReadings
{
    std::optional<MonitorReport> monitors;
    QString obdStandardText;
    QString vin;
    QStringList calibrationIds;
    QStringList cvns;
    QMap<int, QString> storedCodes, pendingCodes; // by row
    std::optional<QString> freezeFrameCause;      // the code that stored the freeze frame
    QMap<int, std::array<QString, 5>> freezeFrameRows;
    QStringList unreadable; // requests whose answer came damaged when asked again
    QMap<QString, int> refused; // requests the unit refused, with the code of its negative answer
    QStringList withoutHeader;  // requests answered only by lines that tell no unit
    // Requests answered only by a refusal of another service, which could not be read: the
    // service and the code of that refusal.
    QMap<QString, QPair<quint8, quint8>> otherServiceRefusals;
    QStringList timedOut; // requests whose prompt did not come within their time-out
    QStringList promptMissing; // ... of them, those whose answer lines did come
};

class CliView : public Presenter, public ConnectionEvents, public DiscoveryEvents, public DecodedResults
{
public:
    CliView();
    ~CliView() override;
    CliView(const CliView &) = delete;
    CliView &operator=(const CliView &) = delete;

    QStringList trafficLines;        // every traffic line since the view was installed
    std::optional<bool> portOpen;    // the last open's outcome; none before one
    QString lastMessage;             // the text of the last message box
    bool lost = false;               // the link was lost or closed after a link error
    QString busError;                // the answer line of the bus error that closed the link
    bool closing = false;            // a port close is under way
    bool discoveryRan = false;       // a discovery started: the interface had been set up
    // What the connect found on the port when no interface type was stored: the type (SelIF),
    // the chip's identification or the mOByDic's mode, and the serial speed it answered at.
    struct FoundInterface
    {
        quint8 type = 0;
        QString chip;
        QString speed;
    };
    std::optional<FoundInterface> found;

    // The unit the discovery takes: an address ("7E8"); none, the engine unit. The entry it took,
    // and whether the wanted unit was missing from the units that answered.
    std::optional<QString> wantedUnit;
    QString chosenEntry;
    bool wantedMissing = false;

    UnitReadings readings;

    void trafficLineAdded(const QString &text) override { trafficLines.append(text); }
    MessageBox::Answer messageDue(const MessageBox::Request &request) override;
    void portOpened(bool ok) override { portOpen = ok; }
    void interfaceFound() override;
    void closeStarted(bool) override { closing = true; }
    void portClosed() override { closing = false; }
    void linkErrorClosing() override;
    void linkLost() override { lost = true; }
    void discoveryStarted() override { discoveryRan = true; }
    std::optional<int> chooseUnit(const QStringList &entries, int proposed) override;
    void monitorStatus(const MonitorReport &report) override { readings.monitors = report; }
    void obdStandard(const QString &text) override { readings.obdStandardText = text; }
    void vehicleIdFrame(bool first, const QString &characters) override;
    void infoListFrame(InfoList list, bool first, const QStringList &completed, const QString &building) override;
    void troubleCode(bool pending, int row, const QString &code) override;
    void troubleCodesForgotten(bool pending) override { (pending ? readings.pendingCodes : readings.storedCodes).clear(); }
    void freezeFrameCode(const std::optional<QString> &code) override { readings.freezeFrameCause = code; }
    void freezeFrameRow(int row, const std::array<QString, 5> &cells) override { readings.freezeFrameRows.insert(row, cells); }
    void answerUnreadable(const QString &request) override;
    void answerRefused(const QString &request, int code) override { readings.refused.insert(request, code); }
    void answerWithoutHeader(const QString &request) override;
    void answerOfAnotherService(const QString &request, quint8 service, quint8 code) override;
    void answerTimedOut(const QString &request) override;
};

} // namespace Cli
