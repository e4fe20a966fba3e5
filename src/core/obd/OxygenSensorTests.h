// Service 05 answers: which oxygen-sensor tests (TIDs 1 to 10) a sensor supports, and the test
// results scaled into volts or seconds for the oxygen-sensor window.
#pragma once

#include <QString>
#include <array>
#include <optional>

namespace OxygenSensorTests {

constexpr int kSensors = 8;
constexpr int kTests = 10;

// The result text of one byte of test tid: "0.450V", "1.000s", "2.40s", with decimalPoint as the
// separator; empty for a TID outside 1 to 10.
QString resultText(int tid, quint8 raw, const QString &decimalPoint);

// The support flags of TIDs 1 to 10 (entries 1 to 10) from the two data bytes of a TID 0 answer.
std::array<bool, kTests + 1> supportedTests(quint8 first, quint8 second);

// The sensor number of a list entry's data; nothing unless it is 1 to 8.
std::optional<int> sensorNumber(int data);

} // namespace OxygenSensorTests

// The 0x45 branch of the answer decoder: fills TIDSupported, Mode5Supported and the window.
void DecodeOxygenSensorTest();
