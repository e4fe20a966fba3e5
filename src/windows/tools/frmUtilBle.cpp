// The utilities window's Bluetooth LE adapters: a bounded search with its progress, the devices it
// found (likely adapters first), and the button that keeps the chosen one as a COM port after the
// network adapters, or forgets it.
#include "tools/frmUtil.h"

#include "common/General.h"
#include "platform/BleScan.h"
#include "platform/ComPortTable.h"
#include "platform/MessageBox.h"
#include "platform/ToolkitTexts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <optional>

namespace {

constexpr int kTickMs = 100;

QString entryText(const BleScan::Device &device)
{
    QString text = device.name + QStringLiteral("  ") + device.address.toString();
    if (device.rssi != 0)
        text += QStringLiteral("  %1 dBm").arg(device.rssi);
    return text.trimmed();
}

// The name BlueZ makes up for a device that has none is its address with dashes: nothing worth
// keeping.
QString keptName(const QString &name, const QString &address)
{
    return QString(name).replace(QLatin1Char('-'), QLatin1Char(':')).compare(address, Qt::CaseInsensitive) == 0
               ? QString()
               : name;
}

std::optional<ComPortTable::BleAdapter> keptAdapter(const QString &address)
{
    for (const ComPortTable::BleAdapter &adapter : ComPortTable::blePorts())
        if (adapter.address == address)
            return adapter;
    return std::nullopt;
}

} // namespace

void frmUtil::createBleSearch()
{
    fmeBle = placedTwips<QGroupBox>(this, 60, 6560, 3300, 1180);
    fmeBle->setTitle(QStringLiteral("Bluetooth LE adapters"));
    cmdBleScan = placedTwips<QPushButton>(fmeBle, 120, 270, 1400, 375);
    cmdBleScan->setText(QStringLiteral("Scan"));
    prgBleScan = placedTwips<QProgressBar>(fmeBle, 1620, 338, 1560, 240);
    prgBleScan->setTextVisible(false);
    prgBleScan->setRange(0, 1);
    prgBleScan->setValue(0);
    // The list is as wide as the port list; a longer entry reads whole in its tool tips.
    cboBle = placedTwips<QComboBox>(fmeBle, 120, 720, 1980, 315);
    connect(cboBle, &QComboBox::currentTextChanged, cboBle, &QWidget::setToolTip);
    connect(cboBle, &QComboBox::currentIndexChanged, this, &frmUtil::showBlePortButton);
    cmdBlePort = placedTwips<QPushButton>(fmeBle, 2160, 690, 1020, 375);
    cmdBlePort->setText(QStringLiteral("Add"));
    cmdBlePort->setEnabled(false);

    m_bleScan = new BleScan(this);
    m_bleProgress = new QTimer(this);
    m_bleProgress->setInterval(kTickMs);
    connect(m_bleProgress, &QTimer::timeout, this, [this] {
        prgBleScan->setValue(int(qMin<qint64>(m_bleClock.elapsed(), prgBleScan->maximum())));
        showBleFindings();
    });
    connect(m_bleScan, &BleScan::finished, this, [this] { bleScanEnded(false, QString()); });
    connect(m_bleScan, &BleScan::failed, this, [this](const QString &reason) { bleScanEnded(false, reason); });
    connect(cmdBleScan, &QPushButton::clicked, this, &frmUtil::cmdBleScan_Click);
    connect(cmdBlePort, &QPushButton::clicked, this, &frmUtil::cmdBlePort_Click);
}

void frmUtil::cmdBleScan_Click()
{
    if (m_bleScan->isActive()) {
        // Stopped by the user: what was found so far stays, without a word about it.
        m_bleScan->stop();
        bleScanEnded(true, QString());
        return;
    }
    const int ms = m_bleScanMs > 0 ? m_bleScanMs : BleScan::kDefaultMs;
    {
        const QSignalBlocker quiet(cboBle);
        cboBle->clear();
    }
    showBlePortButton();
    prgBleScan->setRange(0, ms);
    prgBleScan->setValue(0);
    cmdBleScan->setText(ToolkitTexts::buttonText(QMessageBox::Cancel));
    m_bleClock.start();
    m_bleProgress->start();
    m_bleScan->start(ms);
}

void frmUtil::showBleFindings()
{
    QStringList texts;
    const QList<BleScan::Device> devices = m_bleScan->devices();
    for (const BleScan::Device &device : devices)
        texts << entryText(device);
    QStringList shown;
    for (int i = 0; i < cboBle->count(); ++i)
        shown << cboBle->itemText(i);
    if (texts == shown)
        return;
    // The choice stays on its device while the list grows and reorders under it.
    const QString chosen = cboBle->currentData().toString();
    {
        const QSignalBlocker quiet(cboBle);
        cboBle->clear();
        for (const BleScan::Device &device : devices) {
            const QString address = device.address.toString();
            cboBle->addItem(entryText(device), address);
            cboBle->setItemData(cboBle->count() - 1, keptName(device.name, address), Qt::UserRole + 1);
            cboBle->setItemData(cboBle->count() - 1, cboBle->itemText(cboBle->count() - 1), Qt::ToolTipRole);
        }
        const int at = cboBle->findData(chosen);
        cboBle->setCurrentIndex(at >= 0 ? at : 0);
    }
    cboBle->setToolTip(cboBle->currentText());
    showBlePortButton();
}

void frmUtil::bleScanEnded(bool stoppedByUser, const QString &failure)
{
    m_bleProgress->stop();
    prgBleScan->setValue(0);
    cmdBleScan->setText(Lang[688]);
    showBleFindings();
    if (!failure.isEmpty()) {
        WriteLog(QStringLiteral("Bluetooth LE search : ") + failure + QStringLiteral(" !"));
        MessageBox::show(Lang[883], MessageBox::Icon::Exclamation);
    } else if (cboBle->count() == 0 && !stoppedByUser) {
        MessageBox::show(Lang[882], MessageBox::Icon::Information);
    }
}

void frmUtil::offerBleAdapter(const QString &address)
{
    int at = cboBle->findData(address);
    if (at < 0) {
        const QString name = keptAdapter(address).value_or(ComPortTable::BleAdapter{}).name;
        cboBle->addItem((name + QStringLiteral("  ") + address).trimmed(), address);
        at = cboBle->count() - 1;
        cboBle->setItemData(at, name, Qt::UserRole + 1);
        cboBle->setItemData(at, cboBle->itemText(at), Qt::ToolTipRole);
    }
    cboBle->setCurrentIndex(at);
    showBlePortButton();
}

void frmUtil::cmdBlePort_Click()
{
    const int index = cboBle->currentIndex();
    if (index < 0)
        return;
    const QString address = cboBle->itemData(index).toString();
    QList<ComPortTable::BleAdapter> adapters = ComPortTable::blePorts();
    const bool stored = keptAdapter(address).has_value();
    if (stored)
        adapters.removeIf([&](const ComPortTable::BleAdapter &a) { return a.address == address; });
    else
        adapters.append({address, cboBle->itemData(index, Qt::UserRole + 1).toString()});
    ComPortTable::setBlePorts(adapters);
    listAdapterPorts(stored ? QString() : ComPortTable::shownPath(ComPortTable::blePath(address)));
    showBlePortButton();
    followChosenAdapter(stored);
}

void frmUtil::showBlePortButton()
{
    const QString address = cboBle->currentData().toString();
    cmdBlePort->setText(Lang[!address.isEmpty() && keptAdapter(address) ? 731 : 730]);
    // Locked with the network adapters' button while a connect runs.
    cmdBlePort->setEnabled(!address.isEmpty() && cmdNetworkPort->isEnabled());
}
