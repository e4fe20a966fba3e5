// A header of the bottom floor, included beside it.
#pragma once
