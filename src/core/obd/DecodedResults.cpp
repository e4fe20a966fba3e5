/*
 * Gives the result handlers empty bodies, so a derived class overrides only the results it uses
 * and the decoder can report the others to it without effect.
 */
#include "obd/DecodedResults.h"

void DecodedResults::monitorStatus(const MonitorReport &) {}
void DecodedResults::fuelSystemStatus(quint8, quint8) {}
void DecodedResults::obdStandard(const QString &) {}
void DecodedResults::vehicleIdFrame(bool, const QString &) {}
void DecodedResults::infoListFrame(InfoList, bool, const QStringList &, const QString &) {}
// Stored and pending codes share the running DTCCount as their row: while it stands at 3, the next
// code of either kind arrives as row 4.
void DecodedResults::troubleCode(bool, int, const QString &) {}
void DecodedResults::troubleCodesForgotten(bool) {}
void DecodedResults::codesClearable() {}
void DecodedResults::freezeFrameCode(const std::optional<QString> &) {}
void DecodedResults::freezeFrameRow(int, const std::array<QString, 5> &) {}
void DecodedResults::freezeFrameFuelSystemStatus(quint8, quint8) {}
void DecodedResults::freezeFrameClearable() {}
void DecodedResults::freezeFrameCodeMissing() {}
void DecodedResults::freezeFramesKnown() {}
void DecodedResults::oxygenSensorsCleared() {}
void DecodedResults::oxygenSensorPrompt(const QString &) {}
// Sensor n stands for bit n - 1 of the layout byte: 0x11 lists sensors 1 and 5, and zero gives an
// empty list.
void DecodedResults::oxygenSensorsListed(const QList<QPair<QString, int>> &) {}
void DecodedResults::oxygenTestsStarted() {}
void DecodedResults::oxygenTestsSupported(int) {}
void DecodedResults::oxygenTestResult(int, const QStringList &) {}
void DecodedResults::supportedPidsChanged() {}
void DecodedResults::supportedTestsChanged(bool) {}
