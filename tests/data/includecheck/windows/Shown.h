// A window header, out of the core's reach.
#pragma once
