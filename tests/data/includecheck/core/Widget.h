// A core header that reaches for a widget by the toolkit's module path: the include check refuses it.
#pragma once

#include <QString>
#include <QtWidgets/QLabel>
