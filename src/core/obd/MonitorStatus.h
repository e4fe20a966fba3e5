// Texts and looks of the service 01 status answers on the vehicle data page, from the bytes.
#pragma once

#include <QString>
#include <QStringList>

// One monitor: the text of its "supported" cell and the text and look of its "complete" cell.
struct MonitorCells
{
    QString supported;
    QString complete;
    quint32 colour = 0; // blue in the highest byte, red in the lowest
    bool bold = false;
};
// `supported`: the monitor's support bit; `incomplete`: its "not yet complete" bit.
MonitorCells monitorCells(bool supported, bool incomplete);

// One fuel system (byte A or B of PID 03).
struct FuelStatusText
{
    QString caption;
    QString toolTip;
    quint32 colour = 0;
    bool bold = false;
    int checkItem = 0; // item of the trouble-code window's check boxes to set, 0 for none
};
FuelStatusText fuelStatusText(quint8 value);

// The OBD standard of PID 1C, byte A.
QString obdStandardText(quint8 value);

// The eight oxygen-sensor names, sensor 1 first: four banks of two sensors when PID 1D is
// supported, else two banks of four.
QStringList o2SensorNames(bool fourBanks);
