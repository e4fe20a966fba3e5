// Module PIDCalcs: value and unit texts of the service 01/02 PIDs that the program displays.
// The core is pure (PID, data bytes, units -> text); PIDValue and PIDUnit read the shared state.
#pragma once

#include "obd/PidTable.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace PIDCalcs {

enum class Units { Metric, US };

using DataBytes = PidTable::DataBytes;

// The PID in characters 3-4 of a request, when they are two upper-case hexadecimal digits.
std::optional<quint8> pidOf(QStringView request);

// Value text of pid over data by the PID table's formula, with decimalPoint as separator; "" for
// a PID without formula.
// firstValue picks the first or second value of a two-value PID.
QString valueText(quint8 pid, const DataBytes &data, Units units, bool firstValue,
                  const QString &decimalPoint);

// How many data bytes, from A on, the formula of pid's first or second value reads; 0 for a PID
// without formula.
int dataBytes(quint8 pid, bool firstValue);

// Unit text of pid; german selects the German words of the time units; "" for an unlisted PID.
QString unitText(quint8 pid, Units units, bool firstValue, bool german);

// The unit choice as stored under "US_METRIC": metric only for exactly "metric" (the default).
Units currentUnits();

// value rounded to decimals places with halves to the even neighbour, then shown with exactly
// pattern decimals (halves away from zero); pattern 0 shows the whole number.
QString roundedText(double value, int decimals, int pattern, const QString &decimalPoint);

// The unit text of request's first or second value, DecodeFirstValue left as it is.
QString unitOf(const QString &request, bool firstValue);

} // namespace PIDCalcs

// Value text of the answer to request answer ("01" or "02", then the PID; in calculator mode up to
// four typed data bytes follow, which are stored into RxBuf elements 3 to 6 first).
QString PIDValue(const QString &answer);
// Unit text that goes with PIDValue of the same request and DecodeFirstValue.
QString PIDUnit(const QString &request);
// The same of a two-value PID's first value (true) or its second, which DecodeFirstValue then
// keeps for the values and units that follow.
QString PIDValue(const QString &answer, bool firstValue);
QString PIDUnit(const QString &request, bool firstValue);
