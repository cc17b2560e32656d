// SPDX-License-Identifier: Apache-2.0
#include "common/core/transactions.h"

#include "common/core/linkstate.h"
#include "common/core/programstate.h"
#include "common/core/transport.h"
#include "link/codec.h"
#include "link/sensortransactions.h"
#include "rte/core/comports.h"
#include "rte/core/eventloop.h"
#include "rte/core/fileutil.h"
#include "rte/core/popups.h"

#include <cstring>
#include <string>

const char* const InfoTimeoutVer =
    " ATTENTION! \n \n TIMEOUT \n NO CONNECTION TO SENSOR. \n The version of the "
    "sensor is displayed as the name of this dialog box.";

const char* const InfoNotAllSent = " \n The parameters were not all sent.";

namespace {

// Wait limits and write time-outs of each exchange.
struct ExchangeShape {
    int responseLength;
    ExchangeLimits limits;
    bool serialWaitServicesEvents;
};
constexpr ExchangeShape kVersionCheck{static_cast<int>(kVersionBytes), kVersionLimits, false};
constexpr ExchangeShape kParameterRead{static_cast<int>(kImageBytes), kAnswerLimits, true};
constexpr ExchangeShape kDataFrame{static_cast<int>(kDataBytes), kAnswerLimits, true};

void Exchange(const ExchangeShape& x) {
    SendAndAwait(x.responseLength, x.limits.answerSeconds(ProgramSession().address()),
                 static_cast<unsigned>(x.limits.writeLimitMs), x.serialWaitServicesEvents);
}

void NoteFrameWritten(uint16_t order, uint16_t index) {
    Program().linkData.order = order;
    Program().linkExchange.lastSendAt = Timer();
    Program().linkHooks.frameWritten(order, index);
}

} // namespace

bool SendFrame(uint16_t order, uint16_t index) {
    Program().linkData.order = order;
    Program().FillTxBuf(order, index);
    const ExchangeResult r = AwaitExchange([](SensorSession::Done done) {
        SendFrameBytes(ProgramSession(), Program().linkBuffers.szWriteBuf, std::move(done));
    });
    if (!r.ok()) return false;
    NoteFrameWritten(order, index);
    return true;
}

bool WriteParameterImage(bool store, int* framesWritten) {
    int written = 0;
    const ExchangeResult r = AwaitExchange([store, &written](SensorSession::Done done) {
        ImageWrite w;
        w.frame = Program().linkBuffers.szWriteBuf;
        w.image = Program().linkData.pp;
        w.store = store;
        w.frameWritten = NoteFrameWritten;
        Program().linkData.order = ORDER_PARA;
        WriteImage(ProgramSession(), w,
                   [done = std::move(done), &written](const ExchangeResult& last, int frames) {
                       written = frames;
                       done(last);
                   });
    });
    if (framesWritten) *framesWritten = written;
    return r.ok();
}

const char* AttentionTitle() {
    return Program().linkData.version[0] != '\0' ? Program().linkData.version : "ATTENTION!";
}

void ReportNoAnswer(const char* attentionText) {
    // Nothing can answer on a line that is not open: the same report as a sensor that is silent,
    // after the popup of a loss that was not told yet.
    ReportLineLoss();
    Program().linkHooks.showStatus("TIMEOUT");
    MessagePopup(AttentionTitle(), attentionText);
}

void ReportTimeout() {
    ReportNoAnswer(InfoTimeoutVer);
}

void ReportSendIncomplete(const char* attentionText) {
    if (LinkClosed()) {
        // This popup is the report of the loss too: one popup for one fault.
        Program().linkTransport.lossReported = true;
        ReportLinkClosed();
    } else {
        Program().linkHooks.showStatus("TIMEOUT");
    }
    MessagePopup(AttentionTitle(), std::string(attentionText) + InfoNotAllSent);
}

void InitLinkDefaults() {
    Program().linkSettings.comport = 1;
    Program().linkData.order = ORDER_PARA;
    Program().transactionState.target = RAM;
    Program().transactionState.poll = 0;
}

void CheckComLine() {
    Program().linkData.order = ORDER_VERSION;
    Program().FillTxBuf(ORDER_VERSION, 0);
    Exchange(kVersionCheck);
    if (Program().linkExchange.bytesToRead != 0) {
        // Also after a failed open, whose error text showed first.
        ReportLineLoss();
        Program().linkHooks.showStatus("TIMEOUT");
        Program().transactionHooks.showCheckResult(false, "CONNECTION FAILURE");
        return;
    }
    // The text ends at its first zero byte, or after 48 bytes.
    std::memcpy(Program().linkData.version, Program().linkBuffers.szReadBuf, kVersionBytes);
    Program().linkData.version[kVersionBytes] = '\0';
    Program().linkHooks.showStatus(Program().linkData.version);
    Program().transactionHooks.showCheckResult(true, Program().linkData.version);
    if (Program().transactionHooks.readParametersAfterCheck) GetPara();
}

void SendPara() {
    if (Program().transactionHooks.takePanelIntoVars) Program().transactionHooks.takePanelIntoVars();
    Program().CopyVarsToPP();
    if (!WriteParameterImage(Program().transactionState.target == EEPROM))
        ReportSendIncomplete(InfoTimeoutVer);
}

void GetPara() {
    Program().transactionState.poll = 0;
    // FILE has no order of its own: a read after a connection check with FILE chosen reads the RAM.
    Program().linkData.order =
        Program().transactionState.target == EEPROM ? ORDER_READ_EEPROM : ORDER_READ_RAM;
    Program().FillTxBuf(Program().linkData.order, 0);
    Exchange(kParameterRead);
    if (Program().linkExchange.bytesToRead != 0) {
        ReportTimeout();
        return;
    }
    Program().GetRxBufPara();
    Program().CopyPPtoVars();
    if (Program().transactionHooks.showParametersRead) Program().transactionHooks.showParametersRead();
}

void GetDataFrame() {
    Exchange(kDataFrame);
}

void GetData() {
    PollDataFrames(Program().transactionHooks.showDataFrame);
}

void PollDataFrames(void (*onFrame)()) {
    Program().transactionState.poll = 1;
    bool shownAny = false;
    while (Program().transactionState.poll == 1) {
        Program().linkData.order = ORDER_DATA;
        Program().FillTxBuf(ORDER_DATA, 0);
        GetDataFrame();
        if (Program().linkExchange.bytesToRead != 0 || (shownAny && Program().linkExchange.strayBytes > 0)) {
            // Stray bytes after a frame: it may have been taken out of place, and so may the rest.
            ReportTimeout();
            Program().transactionState.poll = 0;
        } else {
            Program().GetRxBufData();
            if (onFrame) onFrame();
            shownAny = true;
        }
        // The pause serves events from its start (the frame is drawn, STOP may come) and lasts
        // 50 ms; STOP is only looked at on the next turn.
        DelayWithEvents(0.050);
    }
}
