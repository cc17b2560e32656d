#include "common/transactions.h"

#include "common/connection.h"
#include "common/linkstate.h"
#include "common/transport.h"
#include "link/codec.h"
#include "link/sensortransactions.h"
#include "rte/core/comports.h"
#include "rte/core/fileutil.h"
#include "rte/eventloop.h"
#include "rte/popups/popups.h"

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
struct ExchangeShape {
    int responseLength;
    ExchangeLimits limits;
    bool serialWaitServicesEvents;
};
constexpr ExchangeShape kVersionCheck{static_cast<int>(kVersionBytes), kVersionLimits, false};
constexpr ExchangeShape kParameterRead{static_cast<int>(kImageBytes), kAnswerLimits, true};
constexpr ExchangeShape kDataFrame{static_cast<int>(kDataBytes), kAnswerLimits, true};

bool OverRs232() {
    return ProgramSession().address().kind == SensorAddress::Serial;
}

void Exchange(const ExchangeShape& x) {
    SendAndAwait(x.responseLength, OverRs232() ? x.limits.serialSeconds : x.limits.tcpSeconds,
                 static_cast<unsigned>(x.limits.writeLimitMs), x.serialWaitServicesEvents);
}

void NoteFrameWritten(uint16_t order, uint16_t index) {
    linkData.order = order;
    linkExchange.lastSendAt = Timer();
    linkHooks.frameWritten(order, index);
}

} // namespace

bool SendFrame(uint16_t order, uint16_t index) {
    linkData.order = order;
    FillTxBuf(order, index);
    const ExchangeResult r = AwaitExchange([](SensorSession::Done done) {
        SendFrameBytes(ProgramSession(), linkBuffers.szWriteBuf, std::move(done));
    });
    if (!r.ok()) return false;
    NoteFrameWritten(order, index);
    return true;
}

bool WriteParameterImage(bool store, int* framesWritten) {
    int written = 0;
    const ExchangeResult r = AwaitExchange([store, &written](SensorSession::Done done) {
        ImageWrite w;
        w.frame = linkBuffers.szWriteBuf;
        w.image = linkData.pp;
        w.store = store;
        w.frameWritten = NoteFrameWritten;
        linkData.order = ORDER_PARA;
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
    return linkData.version[0] != '\0' ? linkData.version : "ATTENTION!";
}

void ReportNoAnswer(const char* attentionText) {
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
    linkData.order = ORDER_PARA;
    transactionState.target = RAM;
    transactionState.poll = 0;
}

void CheckComLine() {
    linkData.order = ORDER_VERSION;
    FillTxBuf(ORDER_VERSION, 0);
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
    linkData.version[kVersionBytes] = '\0';
    linkHooks.showStatus(linkData.version);
    ShowConnectionResult(true, linkData.version);
    if (transactionHooks.readParametersAfterCheck) GetPara();
}

void SendPara() {
    if (transactionHooks.takePanelIntoVars) transactionHooks.takePanelIntoVars();
    CopyVarsToPP();
    if (!WriteParameterImage(transactionState.target == EEPROM)) ReportSendIncomplete(InfoTimeoutVer);
}

void GetPara() {
    transactionState.poll = 0;
    // FILE has no order of its own: a read after a connection check with FILE chosen reads the RAM.
    linkData.order = transactionState.target == EEPROM ? ORDER_READ_EEPROM : ORDER_READ_RAM;
    FillTxBuf(linkData.order, 0);
    Exchange(kParameterRead);
    if (linkExchange.bytesToRead != 0) {
        ReportTimeout();
        return;
    }
    GetRxBufPara();
    CopyPPtoVars();
    if (transactionHooks.showParametersRead) transactionHooks.showParametersRead();
}

void GetDataFrame() {
    Exchange(kDataFrame);
}

void GetData() {
    PollDataFrames(transactionHooks.showDataFrame);
}

void PollDataFrames(void (*onFrame)()) {
    transactionState.poll = 1;
    bool shownAny = false;
    while (transactionState.poll == 1) {
        linkData.order = ORDER_DATA;
        FillTxBuf(ORDER_DATA, 0);
        GetDataFrame();
        if (linkExchange.bytesToRead != 0 || (shownAny && linkExchange.strayBytes > 0)) {
            // Stray bytes after a frame: it may have been taken out of place, and so may the rest.
            ReportTimeout();
            transactionState.poll = 0;
        } else {
            GetRxBufData();
            if (onFrame) onFrame();
            shownAny = true;
        }
        // The pause serves events from its start (the frame is drawn, STOP may come) and lasts
        // 50 ms; STOP is only looked at on the next turn.
        DelayWithEvents(0.050);
    }
}
