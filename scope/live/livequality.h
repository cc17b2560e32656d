// SPDX-License-Identifier: Apache-2.0
// The SIGNAL QUALITY readouts while data is polled (GO, the zoom view, the mean-value panel): how far
// the live colour sits inside the recognised row's circle and band, how far from the nearest other
// circle, and the noise of X, Y and INT over the last frames of the target in front of the sensor
// (since C-No last changed, 100 at most) against the row's tolerances.
#pragma once

// A new polling run: the noise starts over.
void ResetLiveQuality();
// Takes the frame just shown (frameVars); the readouts follow at most a few times a second.
void ShowLiveQuality();

int CBF_DispQuality(int panel, int control, int event);
