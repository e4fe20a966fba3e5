// Sets both speeds of a terminal to any rate, custom rates included.
#pragma once

bool setTtyRate(int fd, int baud);
