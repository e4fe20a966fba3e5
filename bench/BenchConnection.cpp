/*
 * Connects the program to a simulator by driving its own windows: the pty is named as port 1 in an
 * environment variable, the stored settings choose that port, and a click on the connect button
 * follows. A failed step leaves its reason in m_error.
 */
#include "BenchConnection.h"

#include "common/General.h"
#include "frame/frmControl.h"
#include "frame/frmMDI.h"
#include "platform/ComPortTable.h"
#include "platform/Settings.h"
#include "tools/frmUtil.h"

#include <QCheckBox>
#include <QPushButton>

BenchConnection::BenchConnection(SimulatorThread &simulator, const std::function<void()> &extraSettings)
{
    m_path = simulator.startSimulator();
    if (m_path.isEmpty()) {
        m_error = QStringLiteral("Cannot open a pseudo-terminal");
        return;
    }
    qputenv(ComPortTable::kVariable, (QStringLiteral("1=") + m_path).toLocal8Bit());
    m_env = std::make_unique<TestEnvironment>();
    Settings::save(QStringLiteral("SelIF"), QStringLiteral("1"));
    Settings::save(QStringLiteral("CommPort"), QStringLiteral("1"));
    Settings::save(QStringLiteral("ELM327Baud"), QStringLiteral("38400"));
    if (extraSettings)
        extraSettings();
    frmMDI::instance();
    frmUtil::instance().chkShowReply->setChecked(false);
    frmControl::instance().cmdConnect_Click();
    // Success is read from the button's caption, which must equal Lang[10] once the click handler
    // has returned.
    if (frmControl::instance().cmdConnect->text() != Lang[10])
        m_error = QStringLiteral("The program did not connect to the simulator");
}
