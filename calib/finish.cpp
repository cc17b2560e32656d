// SPDX-License-Identifier: Apache-2.0
#include "calib/finish.h"

#include "calib/caliborders.h"
#include "calib/calibstate.h"
#include "calib/panelvalues.h"
#include "calib/stepwait.h"
#include "common/connection.h"
#include "common/core/linkstate.h"
#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "common/core/transport.h"
#include "link/codec.h"
#include "rte/core/popups.h"

#include <algorithm>

namespace calib {

namespace {

std::string Factors(const uint16_t (&f)[3]) {
    return std::to_string(f[0]) + ", " + std::to_string(f[1]) + ", " + std::to_string(f[2]);
}

// The frames of the default set that left, by name: order 1, then the rows.
std::string SetFramesText(int frames) {
    // Order 1 is the first frame, so with n frames sent the last teach row is n - 2: 5 frames
    // cover rows 0 to 3, 32 frames rows 0 to 30. The cap at 30 keeps the closing order 6 from
    // counting as a row. With 0 frames no bracket is added.
    std::string text = std::to_string(frames) + " of " + std::to_string(kDefaultSetFrames) + " frames";
    if (frames == 1) text += " (the parameter words, no teach row)";
    if (frames >= 2)
        text += " (the parameter words and teach rows 0 to " + std::to_string(std::min(frames - 2, 30)) + ")";
    return text + ", not stored in the EEPROM.";
}

} // namespace

// factorsRead has to be tested besides the comparison: a failed ReadFactors leaves calibFactors
// unchanged, so held then equals sent although the sensor confirmed nothing.
bool FinishStored(const FinishProgress& p) {
    return p.setFrames == kDefaultSetFrames && p.factorsWritten && p.factorsRead &&
           std::equal(std::begin(p.sent), std::end(p.sent), std::begin(p.held));
}

// Expects a p for which FinishStored is false. Under that condition, a read-back after complete
// writes can only mean that the factors differ, which is why otherFactors compares no values. The
// milder headline remains for one case: everything left, but the read-back got no answer.
std::string FinishReportText(const FinishProgress& p, bool boxesShowSensor) {
    const bool writeFailed = p.setFrames < kDefaultSetFrames || !p.factorsWritten;
    const bool otherFactors = p.factorsRead && !writeFailed;
    std::string text = " ATTENTION! \n \n ";
    text += writeFailed || otherFactors ? "THE CALIBRATION WAS NOT STORED."
                                        : "THE CALIBRATION WAS NOT CONFIRMED AS STORED.";
    if (p.setFrames < kDefaultSetFrames)
        text += std::string(InfoNotAllSent) + " Sent: " + SetFramesText(p.setFrames);
    if (!p.factorsWritten)
        text += " \n The calibration factors " + Factors(p.sent) + " were not sent.";
    else if (!p.factorsRead)
        text += " \n The calibration factors " + Factors(p.sent) +
                " were sent, but the sensor did not answer when they were read back.";
    else if (otherFactors)
        text += " \n The sensor holds the calibration factors " + Factors(p.held) + ", not those sent (" +
                Factors(p.sent) + ").";
    text += boxesShowSensor ? " \n The CF boxes show the factors the sensor holds."
                            : " \n The CF boxes (red) show factors the sensor did not confirm.";
    return text + " \n Connect the sensor and press FINISH CALIBRATION again. ";
}

void FinishCalibration() {
    // The steps' own failures are told in one report at the end, the loss of the line among them.
    const bool lossReportedBefore = Program().linkTransport.lossReported;
    Program().linkTransport.lossReported = true;

    FinishProgress p;
    // Every step runs even when an earlier one failed; over a line that is gone they fail at once.
    WriteDefaultSet(p.setFrames);
    WaitBetweenSteps();
    p.factorsWritten = WriteFactors();
    // Copied now, because ReadFactors below overwrites the same calibFactors. WriteFactors fills
    // them from the edit boxes before it sends, so they hold the intended factors even when the
    // frame did not leave.
    p.sent[0] = Program().calibFactors.cfrot;
    p.sent[1] = Program().calibFactors.cfgruen;
    p.sent[2] = Program().calibFactors.cfblau;
    WaitBetweenSteps();
    Program().transactionState.poll = 0;
    p.factorsRead = ReadFactors();
    p.held[0] = Program().calibFactors.cfrot;
    p.held[1] = Program().calibFactors.cfgruen;
    p.held[2] = Program().calibFactors.cfblau;
    if (!p.factorsRead && !LinkClosed()) Program().linkHooks.showStatus("TIMEOUT");
    // On a closed line the flag stays set, so that the loss is left to the report below.
    if (!LinkClosed()) Program().linkTransport.lossReported = lossReportedBefore;

    // Runs after a successful FINISH too. It comes before the report, so that the second read-back
    // can use a line that was opened again.
    TryToConnect();
    if (FinishStored(p)) return;

    // Show what the sensor holds now, when it answers again.
    bool boxesShowSensor = p.factorsRead;
    // Tried only when the last exchange was answered in full. ReadFactors stands left of the || so
    // that it runs in any case; if it fails, the boxes keep their content and an earlier
    // successful read still counts.
    if (!LinkClosed() && Program().linkExchange.bytesToRead == 0)
        boxesShowSensor = ReadFactors() || boxesShowSensor;
    if (!boxesShowSensor) MarkFactorsNotStored(true);
    // The popup below covers the loss of the line, so it is marked as reported.
    if (LinkClosed()) Program().linkTransport.lossReported = true;
    MessagePopup(AttentionTitle(), FinishReportText(p, boxesShowSensor));
}

} // namespace calib
