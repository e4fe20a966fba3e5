/*
 * Resets or fills the shared support tables and the trouble-code row counter.
 */
#include "obd/ObdState.h"

void ForgetSupportedPids(int last)
{
    // Index 0 is left as it is; last may be at most 256, the arrays' final index.
    for (int pid = 1; pid <= last; ++pid) {
        PIDSupported[pid] = false;
        FFSupported[pid] = false;
    }
}

void SupportSimulatedPids(std::span<const int> pids)
{
    for (int pid : pids)
        PIDSupported[pid] = true;
}

void ForgetSupportedTests()
{
    for (auto &sensor : TIDSupported)
        sensor.fill(false);
    Mode5Supported = false;
    O2SensorsPresent = false;
}

void ReadCodesFromTheTop()
{
    DTCCount = 0;
}
