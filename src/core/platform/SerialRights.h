// What a user who may not open a serial device does about it: join the group that owns the
// device (dialout on Debian) and log in again, or only log in again after joining it.
#pragma once

#include <QString>

namespace SerialRights {

// The group whose members may read and write the device: its own group when that has both
// rights and is not root's, else "dialout".
QString groupOf(const QString &device);
// The name of the user the program runs as; "$USER" when the system knows none.
QString userName();
// "sudo usermod -aG dialout alice": the command that lets this user open the device.
QString joinCommand(const QString &device);
// Whether the group database already lists this user in that group while this process is not in
// it: the user joined after logging in, and only a new login gives the process the group.
bool joinedSinceLogin(const QString &device);
// One English sentence for messages of the port and of kelvaro-cli: the command to join the
// group, or for a user who joined since logging in, just to log in again.
QString advice(const QString &device);

} // namespace SerialRights
