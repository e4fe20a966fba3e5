// The utilities window's Bluetooth LE adapters: a bounded search with its progress, the devices it
// found (likely adapters first, each with its whole address, signal strength and the name it sent
// last, escaped as outside text: a name is whatever a device nearby advertises), and the button
// that keeps the chosen one as a COM port after the network adapters, or forgets it. A kept
// adapter the search sees under a new name keeps that one.
#include "tools/frmUtil.h"

#include "common/General.h"
#include "platform/BleScan.h"
#include "platform/ComPortTable.h"
#include "platform/MessageBox.h"
#include "platform/OutsideText.h"
#include "platform/ToolkitTexts.h"
#include "platform/WindowHelpers.h"
#include "platform/transport/BleTransport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QTimer>
#include <optional>

namespace {

constexpr int kTickMs = 100;
constexpr int kWholeRole = Qt::UserRole + 2; // an entry's whole text (UserRole + 1: the name to keep)
const QString kGap = QStringLiteral("  ");

// The address and the signal strength.
QString tailOf(const QString &address, qint16 rssi)
{
    return rssi != 0 ? address + kGap + QStringLiteral("%1 dBm").arg(rssi) : address;
}

// The entry whole, as the open list, its tool tip and its accessible text give it.
QString fullEntry(const QString &name, const QString &address, qint16 rssi)
{
    return name.isEmpty() ? tailOf(address, rssi) : OutsideText::shown(name) + kGap + tailOf(address, rssi);
}

// The name BlueZ makes up for a device that has none is its address with dashes: nothing worth
// keeping.
QString keptName(const QString &name, const QString &address)
{
    return QString(name).replace(QLatin1Char('-'), QLatin1Char(':')).compare(address, Qt::CaseInsensitive) == 0
               ? QString()
               : name;
}

// The width the closed list gives its text.
int textRoom(const QComboBox *box)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    return field.width() - 4; // the label's own margins
}

// The name escaped where it fits into room; else its escaped beginning that fits with an ellipsis
// after it, cut between whole characters and whole escapes (an escape cut short, "\u20", would
// read as other characters); empty when not one fits. Only its first kNameMost characters are
// tried: characters without width would have the whole name measured, one more at a time.
QString fittedName(const QFontMetrics &metrics, const QString &name, int room)
{
    if (name.size() <= OutsideText::kNameMost) {
        const QString whole = OutsideText::escaped(name);
        if (metrics.horizontalAdvance(whole) <= room)
            return whole;
    }
    const QString ellipsis(QChar(0x2026));
    const qsizetype most = qMin(name.size(), OutsideText::kNameMost);
    QString fitted;
    for (qsizetype at = 0; at < most;) {
        const bool pair = name.at(at).isHighSurrogate() && at + 1 < name.size() && name.at(at + 1).isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        const QString piece = OutsideText::escaped(QStringView(name).sliced(at, length));
        if (metrics.horizontalAdvance(fitted + piece + ellipsis) > room)
            break;
        fitted += piece;
        at += length;
    }
    return fitted.isEmpty() ? QString() : fitted + ellipsis;
}

// The entry as the closed list shows it: whole where it fits; else the whole address and as much
// of the name as fits before it, which tells adapters apart better than their signal strengths.
QString shownEntry(const QComboBox *box, const QString &name, const QString &address, qint16 rssi)
{
    const QString whole = fullEntry(keptName(name, address), address, rssi);
    const QFontMetrics metrics = box->fontMetrics();
    const int room = textRoom(box);
    if (keptName(name, address).isEmpty() || metrics.horizontalAdvance(whole) <= room)
        return whole;
    const QString shortened = fittedName(metrics, name, room - metrics.horizontalAdvance(kGap + address));
    return shortened.isEmpty() ? tailOf(address, rssi) : shortened + kGap + address;
}

// The open list shows each whole entry, as wide as the longest needs: the closed one has room for
// the address and the signal strength and little else.
class WholeEntries : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString whole = index.data(kWholeRole).toString();
        if (!whole.isEmpty())
            option->text = whole;
    }
};

void fitOpenList(QComboBox *box)
{
    int widest = 0;
    for (int i = 0; i < box->count(); ++i)
        widest = qMax(widest, box->fontMetrics().horizontalAdvance(box->itemData(i, kWholeRole).toString()));
    // The item's own margins and the scroll bar a long list gets.
    box->view()->setMinimumWidth(widest + 4 * box->style()->pixelMetric(QStyle::PM_FocusFrameHMargin)
                                 + box->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
}

std::optional<ComPortTable::StoredAdapter> keptAdapter(const QString &address)
{
    for (const ComPortTable::StoredAdapter &adapter : ComPortTable::storedAdapters(BleTransport::kind()))
        if (adapter.address == address)
            return adapter;
    return std::nullopt;
}

} // namespace

void frmUtil::createBleSearch()
{
    fmeBle = placedTwips<QGroupBox>(this, 60, 6560, 3300, 1180);
    fmeBle->setTitle(QStringLiteral("Bluetooth LE adapters"));
    // The buttons above the list, so that it takes the group's whole width: an address and a
    // signal strength alone are 26 characters.
    cmdBleScan = placedTwips<QPushButton>(fmeBle, 120, 270, 1020, 375);
    cmdBleScan->setText(QStringLiteral("Scan"));
    prgBleScan = placedTwips<QProgressBar>(fmeBle, 1200, 338, 900, 240);
    prgBleScan->setTextVisible(false);
    prgBleScan->setRange(0, 1);
    prgBleScan->setValue(0);
    cboBle = placedTwips<QComboBox>(fmeBle, 120, 720, 3060, 315);
    cboBle->setItemDelegate(new WholeEntries(cboBle));
    connect(cboBle, &QComboBox::currentIndexChanged, this, [this](int index) {
        setWholeBleEntry(index, cboBle->itemData(index, kWholeRole).toString());
        showBlePortButton();
    });
    cmdBlePort = placedTwips<QPushButton>(fmeBle, 2160, 270, 1020, 375);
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
    QStringList entries;
    const QList<BleScan::Device> devices = m_bleScan->devices();
    for (const BleScan::Device &device : devices)
        entries << fullEntry(device.name, device.address.toString(), device.rssi);
    QStringList shown;
    for (int i = 0; i < cboBle->count(); ++i)
        shown << cboBle->itemData(i, kWholeRole).toString();
    if (entries == shown)
        return;
    // The choice stays on its device while the list grows, reorders and learns names under it.
    const QString chosen = cboBle->currentData().toString();
    {
        const QSignalBlocker quiet(cboBle);
        cboBle->clear();
        for (qsizetype i = 0; i < devices.size(); ++i) {
            const QString address = devices[i].address.toString();
            cboBle->addItem(shownEntry(cboBle, devices[i].name, address, devices[i].rssi), address);
            cboBle->setItemData(int(i), keptName(devices[i].name, address), Qt::UserRole + 1);
            setWholeBleEntry(int(i), entries[i]);
        }
        const int at = cboBle->findData(chosen);
        cboBle->setCurrentIndex(at >= 0 ? at : 0);
    }
    fitOpenList(cboBle);
    setWholeBleEntry(cboBle->currentIndex(), cboBle->itemData(cboBle->currentIndex(), kWholeRole).toString());
    showBlePortButton();
}

void frmUtil::setWholeBleEntry(int index, const QString &whole)
{
    if (index < 0)
        return;
    // The item's own roles where they change; the closed list takes the chosen one's.
    if (cboBle->itemData(index, kWholeRole).toString() != whole) {
        cboBle->setItemData(index, whole, kWholeRole);
        cboBle->setItemData(index, WindowHelpers::plainToolTip(whole), Qt::ToolTipRole);
        cboBle->setItemData(index, whole, Qt::AccessibleTextRole);
    }
    if (index == cboBle->currentIndex()) {
        cboBle->setToolTip(WindowHelpers::plainToolTip(whole));
        cboBle->setAccessibleDescription(whole);
    }
}

void frmUtil::bleScanEnded(bool stoppedByUser, const QString &failure)
{
    m_bleProgress->stop();
    prgBleScan->setValue(0);
    cmdBleScan->setText(Lang[Text::BleScanCaption]);
    showBleFindings();
    followBleNames();
    if (!failure.isEmpty()) {
        WriteLog(QStringLiteral("Bluetooth LE search : ") + failure + QStringLiteral(" !"));
        MessageBox::show(Lang[Text::BluetoothOffMessage], MessageBox::Icon::Exclamation);
    } else if (cboBle->count() == 0 && !stoppedByUser) {
        MessageBox::show(Lang[Text::NoBleAdapterFoundMessage], MessageBox::Icon::Information);
    }
}

void frmUtil::followBleNames()
{
    QList<ComPortTable::StoredAdapter> adapters = ComPortTable::storedAdapters(BleTransport::kind());
    bool renamed = false;
    for (const BleScan::Device &device : m_bleScan->devices()) {
        // As the settings keep it.
        const QString name = keptName(device.name, device.address.toString()).simplified();
        for (ComPortTable::StoredAdapter &adapter : adapters) {
            if (adapter.address == device.address.toString() && !name.isEmpty() && adapter.name != name) {
                adapter.name = name;
                renamed = true;
            }
        }
    }
    if (!renamed)
        return;
    const QString chosen = cboPort->currentData().toString();
    ComPortTable::setStoredAdapters(BleTransport::kind(), adapters);
    listAdapterPorts(ComPortTable::shownPath(chosen));
}

void frmUtil::offerBleAdapter(const QString &address)
{
    int at = cboBle->findData(address);
    if (at < 0) {
        const QString name = keptAdapter(address).value_or(ComPortTable::StoredAdapter{}).name;
        const QSignalBlocker quiet(cboBle);
        cboBle->addItem(shownEntry(cboBle, name, address, 0), address);
        at = cboBle->count() - 1;
        cboBle->setItemData(at, name, Qt::UserRole + 1);
        setWholeBleEntry(at, fullEntry(name, address, 0));
        fitOpenList(cboBle);
    }
    cboBle->setCurrentIndex(at);
    setWholeBleEntry(at, cboBle->itemData(at, kWholeRole).toString());
    showBlePortButton();
}

void frmUtil::cmdBlePort_Click()
{
    const int index = cboBle->currentIndex();
    if (index < 0)
        return;
    const QString address = cboBle->itemData(index).toString();
    QList<ComPortTable::StoredAdapter> adapters = ComPortTable::storedAdapters(BleTransport::kind());
    const bool stored = keptAdapter(address).has_value();
    if (stored)
        adapters.removeIf([&](const ComPortTable::StoredAdapter &a) { return a.address == address; });
    else
        adapters.append({address, cboBle->itemData(index, Qt::UserRole + 1).toString()});
    ComPortTable::setStoredAdapters(BleTransport::kind(), adapters);
    listAdapterPorts(stored ? QString() : ComPortTable::shownPath(ComPortTable::pathOf(BleTransport::kind(), address)));
    showBlePortButton();
    followChosenAdapter(stored);
}

void frmUtil::showBlePortButton()
{
    const QString address = cboBle->currentData().toString();
    cmdBlePort->setText(
        Lang[!address.isEmpty() && keptAdapter(address) ? Text::RemoveAdapterCaption : Text::AddAdapterCaption]);
    // Locked with the network adapters' button while a connect runs.
    cmdBlePort->setEnabled(!address.isEmpty() && cmdNetworkPort->isEnabled());
}
