// A helper beneath the windows.
#pragma once
