// Numbers by the regional rules of the default locale, for texts written and read many thousand
// times a second. The system locale asks the system for each of its symbols on every use; here
// they are taken once for each default locale (the program's environment does not change while it
// runs), and a plain number is read without the locale's general parser.
#pragma once

#include <QString>
#include <optional>

namespace RegionalNumbers {

// QLocale().decimalPoint().
const QString &decimalPoint();

// QLocale().toDouble(text), ok or not: what that reads, this reads, to the same value.
std::optional<double> toDouble(const QString &text);

} // namespace RegionalNumbers
