/*
 * Runs the exchanges with the sensor: checking its version, sending and reading parameters,
 * polling data frames. An order is put into the transmit buffer by FillTxBuf, goes through
 * Exchange to SendAndAwait, and the outcome is read from linkExchange before an answer is used.
 * Buffers, settings and transactionState are shared globals, so one exchange has to end before the
 * next fills the buffer. A failure is reported either as a closed line or as a timeout.
 */
#include "link/transactions.h"

#include "link/codec.h"
#include "link/connection.h"
#include "link/linkstate.h"
#include "link/transport.h"
#include "rte/core/fileutil.h"
#include "rte/eventloop.h"
#include "rte/popups/popups.h"
#include "rte/rs232.h"

#include <cstring>
#include <string>

TransactionState transactionState{};
TransactionHooks transactionHooks{};

const char* const InfoTimeoutVer =
    " ATTENTION! \n \n TIMEOUT \n NO CONNECTION TO SENSOR. \n The version of the "
    "sensor is displayed as the name of this dialog box.";

const char* const InfoNotAllSent = " \n The parameters were not all sent.";

namespace {

// Wait limits and write time-outs of each exchange.
struct ExchangeLimits {
    // Zero means send only: SendAndAwait then awaits no answer and the two wait limits have no
    // effect.
    int responseLength;
    double serialWait;
    double tcpWait;
    unsigned tcpWriteTimeoutMs;
    bool serialWaitServicesEvents;
};
constexpr ExchangeLimits kVersionCheck{static_cast<int>(kVersionBytes), 2.0, 5.0, 5000, false};
constexpr ExchangeLimits kParameterRead{static_cast<int>(kImageBytes), 3.0, 3.0, 2000, true};
constexpr ExchangeLimits kDataFrame{static_cast<int>(kDataBytes), 3.0, 3.0, 2000, true};
constexpr ExchangeLimits kParameterSend{0, 0.0, 0.0, 2000, false};

bool OverRs232() {
    return linkSettings.comprotocol == PROTOCOL_RS232;
}

void Exchange(const ExchangeLimits& limits) {
    SendAndAwait(limits.responseLength, OverRs232() ? limits.serialWait : limits.tcpWait,
                 limits.tcpWriteTimeoutMs, limits.serialWaitServicesEvents);
}

} // namespace

// Does nothing over TCP, where ClientTCPCB discards unasked bytes as they arrive.
void FlushSerialQueues() {
    if (!OverRs232()) return;
    FlushInQ(linkSettings.comport);
    FlushOutQ(linkSettings.comport);
}

bool SendFrame(uint16_t order, uint16_t index) {
    linkData.order = order;
    FillTxBuf(order, index);
    Exchange(kParameterSend);
    // A partly written frame counts as not sent; the time stamp and the hook follow a complete one
    // only.
    const bool written = linkExchange.nBytesW == static_cast<int16_t>(kFrameBytes);
    if (!written) return false;
    linkExchange.lastSendAt = Timer();
    linkHooks.frameWritten(order, index);
    return true;
}

// Falls back to a fixed title until a version check has succeeded once; a later failed check
// leaves the earlier version text in place.
const char* AttentionTitle() {
    return linkData.version[0] != '\0' ? linkData.version : "ATTENTION!";
}

void ReportNoAnswer(const char* attentionText) {
    // Tested first because a closed line also ends an exchange with bytes outstanding, and would
    // otherwise be shown as a timeout.
    if (LinkClosed()) {
        ReportLinkClosed();
        return;
    }
    linkHooks.showStatus("TIMEOUT");
    MessagePopup(AttentionTitle(), attentionText);
}

void ReportTimeout() {
    ReportNoAnswer(InfoTimeoutVer);
}

void ReportSendIncomplete(const char* attentionText) {
    if (LinkClosed()) {
        // This popup is the report of the loss too: one popup for one fault.
        linkTransport.lossReported = true;
        ReportLinkClosed();
    } else {
        linkHooks.showStatus("TIMEOUT");
    }
    MessagePopup(AttentionTitle(), std::string(attentionText) + InfoNotAllSent);
}

void InitLinkDefaults() {
    linkSettings.comport = 1;
    linkTransport.tcpcon = 0;
    linkData.order = ORDER_PARA;
    transactionState.target = RAM;
    transactionState.poll = 0;
}

void CheckComLine() {
    linkData.order = ORDER_VERSION;
    FillTxBuf(ORDER_VERSION, 0);
    if (OverRs232()) {
        FlushSerialQueues();
        linkExchange.dataSize = 0;
    }
    Exchange(kVersionCheck);
    if (linkExchange.bytesToRead != 0) {
        // A port that could not be opened keeps its own error in the status display.
        if (LinkClosed())
            ReportLinkClosed();
        else
            linkHooks.showStatus("TIMEOUT");
        ShowConnectionResult(false, "CONNECTION FAILURE");
        return;
    }
    // The text ends at its first zero byte, or after 48 bytes.
    std::memcpy(linkData.version, linkBuffers.szReadBuf, kVersionBytes);
    // The terminator goes one past the copied bytes, so version needs room for kVersionBytes + 1
    // characters.
    linkData.version[kVersionBytes] = '\0';
    linkHooks.showStatus(linkData.version);
    ShowConnectionResult(true, linkData.version);
    if (transactionHooks.readParametersAfterCheck) GetPara();
}

// Sends one ORDER_PARA frame, then kTeachRows row frames, then ORDER_STORE if the target is
// EEPROM. The first failed write ends the sequence, so the store order never follows an incomplete
// set.
void SendPara() {
    if (transactionHooks.takePanelIntoVars) transactionHooks.takePanelIntoVars();
    CopyVarsToPP();
    FlushSerialQueues();

    bool written = SendFrame(ORDER_PARA, 0);
    for (uint16_t row = 0; written && row < kTeachRows; ++row)
        written = SendFrame(ORDER_ROW, row);
    if (written && transactionState.target == EEPROM) written = SendFrame(ORDER_STORE, 0);
    if (!written) ReportSendIncomplete(InfoTimeoutVer);
}

void GetPara() {
    // Ends a running poll: if this call comes from an event served in PollDataFrames' pause, the
    // loop there stops at its next test.
    transactionState.poll = 0;
    FlushSerialQueues();
    // FILE has no order of its own: a read after a connection check with FILE chosen reads the RAM.
    linkData.order = transactionState.target == EEPROM ? ORDER_READ_EEPROM : ORDER_READ_RAM;
    FillTxBuf(linkData.order, 0);
    Exchange(kParameterRead);
    // An incomplete answer leaves the variables and the panel as they were.
    if (linkExchange.bytesToRead != 0) {
        ReportTimeout();
        return;
    }
    GetRxBufPara();
    CopyPPtoVars();
    if (transactionHooks.showParametersRead) transactionHooks.showParametersRead();
}

// Sends whatever the transmit buffer holds, so the caller must have called FillTxBuf first.
void GetDataFrame() {
    FlushSerialQueues();
    Exchange(kDataFrame);
}

void GetData() {
    PollDataFrames(transactionHooks.showDataFrame);
}

// Returns only when poll is no longer 1, through a timeout here or a change made by an event. The
// 50 ms pause comes on top of each exchange, so it stays below 20 frames a second. onFrame may be
// null.
void PollDataFrames(void (*onFrame)()) {
    transactionState.poll = 1;
    FlushSerialQueues();
    while (transactionState.poll == 1) {
        linkData.order = ORDER_DATA;
        FillTxBuf(ORDER_DATA, 0);
        GetDataFrame();
        if (linkExchange.bytesToRead != 0) {
            ReportTimeout();
            transactionState.poll = 0;
        } else {
            GetRxBufData();
            if (onFrame) onFrame();
        }
        // The pause serves events from its start (the frame is drawn, STOP may come) and lasts
        // 50 ms; STOP is only looked at on the next turn.
        DelayWithEvents(0.050);
    }
}
