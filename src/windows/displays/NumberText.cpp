/*
 * Formats numbers through the default QLocale with group separators switched off, building that
 * locale anew for each call.
 */
#include "displays/NumberText.h"

#include <QLocale>

namespace {
QLocale regional()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}
} // namespace

QString generalNumber(double value)
{
    return regional().toString(value, 'g', 15);
}

QString fixedNumber(double value, int decimals)
{
    return regional().toString(value, 'f', decimals);
}
