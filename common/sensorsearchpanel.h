// SPDX-License-Identifier: Apache-2.0
// FIND SENSOR on the interface panel: the search over the serial devices and the address history,
// its progress in the panel, CANCEL, and the settings of the sensor found filled in and connected.
#pragma once

// Runs the search inside the callback that started it; the panels stay alive meanwhile.
void FindSensor();
// Ends a running search at once (CANCEL, the panel closed); nothing when none runs.
void CancelSensorSearch();
bool SensorSearchRunning();

void RegisterSensorSearchCallbacks();
