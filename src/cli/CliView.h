// What kelvaro-cli keeps of what the link and the decoder report: the traffic lines and the last
// message (presenter), whether the port opened and whether the link broke (connection), and the
// decoded results that info and codes print. It asks nothing: the discovery keeps its defaults.
#pragma once

#include "link/Views.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace Cli {

class CliView : public Presenter, public ConnectionEvents, public DecodedResults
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
    std::optional<MonitorReport> monitors;
    QString obdStandardText;
    QString vin;
    QStringList calibrationIds;
    QStringList cvns;
    QMap<int, QString> storedCodes, pendingCodes; // by row
    std::optional<QString> freezeFrameCause;      // the code that stored the freeze frame
    QMap<int, std::array<QString, 5>> freezeFrameRows;

    void trafficLineAdded(const QString &text) override { trafficLines.append(text); }
    MessageBox::Answer messageDue(const MessageBox::Request &request) override;
    void portOpened(bool ok) override { portOpen = ok; }
    void linkErrorClosing() override { lost = true; }
    void linkLost() override { lost = true; }
    void monitorStatus(const MonitorReport &report) override { monitors = report; }
    void obdStandard(const QString &text) override { obdStandardText = text; }
    void vehicleIdFrame(bool first, const QString &characters) override;
    void infoListFrame(InfoList list, bool first, const InfoFrame &bytes) override;
    void troubleCode(bool pending, int row, const QString &code) override;
    void freezeFrameCode(const std::optional<QString> &code) override { freezeFrameCause = code; }
    void freezeFrameRow(int row, const std::array<QString, 5> &cells) override { freezeFrameRows.insert(row, cells); }

private:
    QString m_calIdEdit, m_cvnEdit;
};

} // namespace Cli
