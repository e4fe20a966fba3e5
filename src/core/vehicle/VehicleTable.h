// The vehicle table Vehicles.dbf as the vehicle information window's chained lists read it:
// the distinct makes, the models of a make, the engine types of a model and the ECU numbers of an
// engine, each in ascending order. Values compare exactly; empty values are left out. The model
// years the year list offers come with them.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace VehicleTable {

QStringList makes();
QStringList models(const QString &make);
QStringList engines(const QString &make, const QString &model);
QStringList ecuNumbers(const QString &make, const QString &model, const QString &engine);

// "1990" up to the newest model year on sale at today: the next calendar year's, as makers sell
// a model year from the summer before.
QStringList modelYears(const QDate &today);

} // namespace VehicleTable
