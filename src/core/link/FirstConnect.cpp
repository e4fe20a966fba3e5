// The connect on a port before any interface type was stored: the interface is found on that
// port first, as the interface search finds it, and what answered becomes the chosen one.
#include "common/General.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "link/PortChoice.h"
#include "link/SendCommand.h"
#include "link/Views.h"
#include "platform/ComPortTable.h"
#include "platform/SerialPortControl.h"

#include <QScopedValueRollback>
#include <optional>

namespace {

struct Probe
{
    quint8 type; // 0 ELM320/322/323, 1 ELM327 or STN, 2 mOByDic
    int speed;   // entry of BaudSettings
};

// Nearly every adapter sold is an ELM327 or a clone of one, most at 38400: it comes first, at
// both boot speeds and then at the raised ones a chip may have been left at.
QList<Probe> serialProbes()
{
    QList<Probe> probes{{1, 1}, {1, 0}};
    for (int i = 2; i <= 8; ++i)
        probes.append({1, i});
    probes.append({0, 0});
    probes.append({2, 0});
    return probes;
}

// The type the probe's answer names; none when it named no interface.
std::optional<quint8> namedType(quint8 probed)
{
    if (probed == 2) {
        if (MobyMode == QLatin1String("2600") || MobyMode == QLatin1String("2700") || MobyMode == QLatin1String("2800"))
            return quint8(2);
        return std::nullopt;
    }
    if (ChipIdReply.startsWith(QLatin1String("ELM327")))
        return quint8(1);
    for (const char *family : {"ELM320", "ELM322", "ELM323"})
        if (ChipIdReply.startsWith(QLatin1String(family)))
            return quint8(0);
    return std::nullopt;
}

} // namespace

QStringList Link::probedInterfaces()
{
    QStringList elm327;
    for (const Probe &probe : serialProbes())
        if (probe.type == 1)
            elm327 << speedOf(BaudSettings[probe.speed]);
    return {QStringLiteral("ELM327/STN: ") + elm327.join(QStringLiteral(", ")) + QStringLiteral(" Baud"),
            QStringLiteral("ELM320/ELM322/ELM323: 9600 Baud"), QStringLiteral("mOByDic: 9600 Baud")};
}

bool Link::findInterface()
{
    const quint8 type = SelIF;
    const Transport::Has has = Comm1->has();
    // A link without speeds (a network adapter) has an ELM327 or STN behind it.
    QList<Probe> probes = has.speed ? serialProbes() : QList<Probe>{{1, 1}};
    const QString n = QString::number(Comm1->commPort());
    AddTraffic(QStringLiteral("Start searching the interface on COM") + n + QStringLiteral(" !"));
    SearchCancel = false;
    // The search's counter, counting up with its Cancel button.
    const QScopedValueRollback<bool> finder(SearchByFinder, true);
    Views::connection().searchStarted();
    std::optional<quint8> found;
    for (qsizetype i = 0; i < probes.size() && !found && !SearchCancel && Comm1->isOpen(); ++i) {
        const Probe probe = probes[i];
        if (has.speed) {
            Comm1->setSettings(BaudSettings[probe.speed]);
            Views::presenter().speedChanged(speedOf(BaudSettings[probe.speed]));
        }
        // What an earlier probe's noise left is no answer to this one.
        Comm1->clearInput();
        dropPartialAnswer();
        SelIF = probe.type;
        MobyChip = probe.type == 2;
        ChipIdReply.clear();
        MobyMode.clear();
        AddTraffic(Lang[Text::SerialSettingsWord] + QStringLiteral(" = ") + shownSettings());
        AddTraffic(Lang[Text::ResetInterfaceLine]);
        if (probe.type == 2) {
            SendCommand(false, QStringLiteral("06"), kSpeedProbeMs);
        } else if (probe.type == 0) {
            ResetPending = false;
            SendCommand(true, QStringLiteral("ATZ"), kSpeedProbeMs);
        } else {
            SendCommand(true, QStringLiteral("ATWS"), kSpeedProbeMs);
        }
        found = namedType(probe.type);
        if (TimeoutFlag && Comm1->isOpen())
            AddTraffic(Lang[Text::NoInterfaceAnswerLine] + QStringLiteral(" !"));
        // Something talks at 9600 without naming an ELM327: an ELM320/322/323 is asked at once.
        if (!found && !TimeoutFlag && probe.type == 1 && probe.speed == 0) {
            for (qsizetype j = i + 2; j < probes.size(); ++j)
                if (probes[j].type == 0)
                    probes.move(j, i + 1);
        }
    }
    Views::connection().searchEnded();

    if (!found) {
        const bool cancelled = SearchCancel;
        SearchCancel = false;
        PortChoice::takeInterface(type);
        if (!Comm1->isOpen())
            return false; // closed under the search: the close has reset everything
        QString message;
        if (has.address) {
            message = ComPortTable::shownPath(ComPortTable::devicePath(Comm1->commPort())) + QStringLiteral(" ")
                      + Lang[Text::DoesNotAnswerWords] + QStringLiteral("\n") + reachAdvice(*Comm1);
        } else {
            message = Lang[Text::InterfaceSilentOnPortMessage] + n + QStringLiteral("\n")
                      + probedInterfaces().join(QLatin1Char('\n')) + QStringLiteral("\n")
                      + Lang[Text::SearchFindsInterfaceMessage];
        }
        ClosePort();
        if (!cancelled)
            Views::presenter().messageDue({message, QString()});
        return false;
    }

    const QString speed = speedOf(Comm1->settings());
    PortChoice::chooseInterface(*found);
    if (*found == 1 && has.speed)
        PortChoice::chooseElm327Speed(speed == QLatin1String("9600") ? speed : QStringLiteral("38400"));
    static const char *const names[] = {"ELM320/ELM322/ELM323", "ELM327", "mOByDic"};
    AddTraffic((*found == 2 ? QStringLiteral("mOByDic ") + MobyMode : ChipIdReply) + QStringLiteral(" ")
               + Lang[Text::InterfaceWord] + QStringLiteral(" = ") + QLatin1String(names[*found])
               + QStringLiteral(" !"));
    Views::connection().interfaceFound();
    Views::connection().interfaceTypeChanged(); // the channel lists depend on the interface type
    return true;
}
