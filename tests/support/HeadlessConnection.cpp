#include "support/HeadlessConnection.h"

#include "common/General.h"
#include "common/TextLoader.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/PortChoice.h"
#include "obd/Connect.h"
#include "obd/ObdState.h"
#include "platform/ComPortTable.h"
#include "platform/SerialPortControl.h"
#include "platform/Settings.h"

bool HeadlessConnection::connect(const sim::ChipConfig &chip, const sim::Car &car, const QString &interfaceType)
{
    end();
    m_sim = std::make_unique<sim::Simulator>(chip, car);
    if (!m_sim->start())
        return false;
    qputenv(ComPortTable::kVariable, m_sim->comPortEntry(1).toLocal8Bit());
    m_env = std::make_unique<CoreTestEnvironment>();
    TimeoutScale = 0.05;
    Settings::save(QStringLiteral("SelIF"), interfaceType);
    Settings::save(QStringLiteral("CommPort"), QStringLiteral("1"));
    BaudSwitched = BaudSwitchPending = NoDataReply = HeadersOn = ChipShowsNoHeaders = STNChip = false;
    MobyMode.clear();
    ChipIdReply.clear();
    ProtocolClass = QStringLiteral("NOCAN");
    ECUEntries.clear();
    ECUChoice.clear();
    LinkConnected = false;
    LoadWindowTextsWithFallback(QStringLiteral("GENERAL"), 752);
    LoadWindowTextsWithFallback(QStringLiteral("MDI"), 164);
    FillSpeedTables();
    PortChoice::loadStored();
    PIDSupported.fill(false);
    FFSupported.fill(false);
    m_outcome = Connect();
    return true;
}

void HeadlessConnection::end()
{
    if (m_sim && Link::instance().Comm1->isOpen()) {
        ClosePortRequested = true;
        Link::instance().ClosePort();
    }
    m_env.reset();
    m_sim.reset();
    qputenv(ComPortTable::kVariable, QByteArray());
    TimeoutScale = 1.0;
}
