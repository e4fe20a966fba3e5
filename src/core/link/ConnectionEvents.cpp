/*
 * Makes each connection event do nothing by default, so an observer overrides just what it shows.
 * The two link failure events are empty too: neither closes the port, which is still open when
 * they return to their caller.
 */
#include "link/ConnectionEvents.h"

void ConnectionEvents::connectStarted() {}
void ConnectionEvents::portOpened(bool) {}
void ConnectionEvents::simulationConnected() {}
void ConnectionEvents::searchStarted() {}
void ConnectionEvents::searchEnded() {}
void ConnectionEvents::interfaceTypeChanged() {}
void ConnectionEvents::elm327FamilyTaken() {}
void ConnectionEvents::elm327SpeedChosen(const QString &) {}
void ConnectionEvents::interfaceFound() {}
void ConnectionEvents::closeStarted(bool) {}
void ConnectionEvents::closeStageNamed(const QString &) {}
void ConnectionEvents::closeProgressed(int, int) {}
void ConnectionEvents::closeFinished() {}
void ConnectionEvents::portClosed() {}
void ConnectionEvents::linkErrorClosing() {}
void ConnectionEvents::linkLost() {}
