// The calculator's PID list and its evaluation, without widgets. The evaluation works on its own
// copy of the typed bytes with its own value letter: it leaves the reply buffer, the shared value
// flag and the live-data channels as they are.
#pragma once

#include "obd/PidCatalogue.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace CalculatorPids {

// The list in order: every PID the catalogue offers (04 to 4E but 12, 13, 1C to 1E, 20 and 40:
// 132 entries); a single-value PID under the name gridName gives it, the fuel trims with banks 1
// to 4 and the oxygen sensors under both sensor namings with their value letters.
QList<PidCatalogue::Entry> entries(const std::function<QString(quint8)> &gridName);

// Whether the calculator takes two bytes for a value of pid (33 PIDs; for a two-value PID: one
// value), by the PID table.
bool takesTwoBytes(quint8 pid);

} // namespace CalculatorPids

class CalculatorEvaluation
{
public:
    // What an evaluation shows: the caption suffix (empty for the plain caption) and the readout
    // text; nothing at all for an entry of the wrong length.
    struct Outcome {
        QString captionSuffix;
        QString readout;
    };

    // Takes the PID and the value letter of a list entry; an oxygen-sensor entry whose name is none
    // of its PID's values keeps the letter before.
    void choose(const QString &entryText);

    quint8 pid() const { return m_pid; }
    QString letter() const { return m_letter; }
    // The unit of the chosen value in the units chosen now.
    QString unit() const;

    // The request whose data bytes the value is computed from: "01", the PID and hex twice.
    QString request(const QString &hex) const;
    // The chosen value of the typed hexadecimal text hex; none when hex has neither one nor two
    // bytes.
    std::optional<Outcome> evaluate(const QString &hex) const;

private:
    quint8 m_pid = 0;
    QString m_letter = QStringLiteral("A");
};
