// Numbers as the recorded-data pages show them, in the user's regional notation without digit
// grouping.
#pragma once

#include <QString>

// General format: as many decimals as the number needs, at most 15 significant digits.
QString generalNumber(double value);
// A fixed number of decimals ("0.00" is fixedNumber(v, 2)).
QString fixedNumber(double value, int decimals);
