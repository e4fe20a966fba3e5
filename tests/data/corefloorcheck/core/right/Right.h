// The other floor of the middle level.
#pragma once
