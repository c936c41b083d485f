// The Windows-only steps of the run loop: the startup registry value and the timer period.
#pragma once

namespace engine::detail {

void* executableModuleHandle();

// Makes sure "hide_gui" under the current user's startup key reads "YES".
void markStartupInRegistry();

// Begins the finest period the timer device offers (at least 1 ms) and returns it; 0 when the
// device could not be asked, in which case no period was begun.
unsigned beginFinestTimerPeriod();
void endTimerPeriod(unsigned period);

}  // namespace engine::detail
