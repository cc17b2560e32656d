// SPDX-License-Identifier: Apache-2.0
// The five conversations with the sensor: connection check, parameter send, parameter read, one data
// frame, and the polling loop built on it. Each runs on the user-interface thread and returns when its
// exchanges are over; the busy state is set by the callers.
#pragma once

#include "common/core/transactionstate.h"

#include <cstdint>

// The text of the attention popup whose title is the sensor's version text.
extern const char* const InfoTimeoutVer;

// The link as both programs start it: COM port 1, no TCP connection, order 1, target RAM, no polling.
void InitLinkDefaults();

void CheckComLine();
void SendPara();
void GetPara();
void GetDataFrame(); // sends the frame already in szWriteBuf; outcome in bytesToRead
void GetData();      // polls until poll is 0, showing each frame through showDataFrame
// The polling loop itself: sets poll, then one order-5 frame per turn, handed to onFrame once
// decoded into databuf, and a 50 ms pause serving events, until poll is 0 or a frame times out.
void PollDataFrames(void (*onFrame)());

// The steps the exchanges are built from, also for the calibration tool's own orders.
// Builds the frame of an order without an answer and writes it; false when the write did not take
// all 36 bytes.
bool SendFrame(uint16_t order, uint16_t index);
// Writes linkData.pp into the sensor's RAM (order 1, the 31 rows) and, with store, into its EEPROM
// (order 6); stops at the first frame that did not leave whole. True when every frame left;
// framesWritten, when given, counts the frames that left.
bool WriteParameterImage(bool store, int* framesWritten = nullptr);

// Status display "TIMEOUT" and the attention popup, also for a line that is not open (after the
// popup of its loss, when that was not told yet).
void ReportTimeout();
// The same with the attention text of the calling program.
void ReportNoAnswer(const char* attentionText);
// A parameter send that stopped part-way: the status as for a time-out and one attention popup that
// says the set is incomplete.
void ReportSendIncomplete(const char* attentionText);
// Title of the attention popup: the version text, or "ATTENTION!" while none was read.
const char* AttentionTitle();

// The line the attention popup of an incomplete parameter send ends with.
extern const char* const InfoNotAllSent;
