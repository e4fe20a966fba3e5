// Base of the small always-on-top tool windows that remember their position in twips.
#pragma once

#include <QWidget>

class ToolWindow : public QWidget
{
    Q_OBJECT
public:
    ToolWindow();
    // Places the window from two settings holding its left and top position in twips.
    void placeFromSettings(const QString &keyX, const QString &keyY);
};
