// Base of the small always-on-top tool windows that remember their position in twips.
#pragma once

#include <QWidget>

class ToolWindow : public QWidget
{
    Q_OBJECT
public:
    ToolWindow();
    // Places the window from two settings holding its left and top position in twips. A position
    // that cannot be read is 0; one that would leave the window wholly off the screens brings it
    // onto the main screen.
    void placeFromSettings(const QString &keyX, const QString &keyY);
    // Writes the window's left and top edges in twips to the two settings.
    void storePosition(const QString &keyX, const QString &keyY) const;
};
