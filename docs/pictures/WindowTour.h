// What the pictures show: the documents' few scenes, and every window of the program.
#pragma once

#include <QString>

namespace WindowTour {

// The pictures the README and the guides name, in English, into the folder: the codes read, the
// utilities window and its port list, a live run. False (said on standard error) when a scene
// could not be set up or a picture not written.
bool documentPictures(const QString &folder);

// A picture of every window, and of every page of a window with pages, in the language, after a
// connect to the simulated car: "<window>.png" and "<window>-page<N>.png" in the folder.
bool everyWindow(const QString &language, const QString &folder);

} // namespace WindowTour
