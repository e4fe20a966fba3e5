// The output speed of a terminal, custom rates included (56000, 250000 ...).
#pragma once

namespace sim {
// 0 when the descriptor is no terminal.
int ttySpeed(int fd);
}
