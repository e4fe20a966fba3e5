// The bottom floor.
#pragma once
