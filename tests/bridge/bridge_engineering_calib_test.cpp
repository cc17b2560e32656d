// SPDX-License-Identifier: Apache-2.0
// The calibration tool in-process, storing a calibration through a running hue3-bridge's engineering
// port: the default set and the factors reach the sensor's EEPROM as on a direct line.
#include "calib/caliborders.h"
#include "calib/sequences.h"
#include "engineeringtestsupport.h"
#include "tests/calib/calibfixture.h"
#include "tests/support/simline.h"

namespace {

using namespace hue3::bridgetest;

using EngineeringCalibTest = ThroughEngineeringPort<CalibTest>;

TEST_P(EngineeringCalibTest, finishStoresTheDefaultSetAndTheFactors) {
    setSensorFactors(1024, 1000, 1100);
    for (auto [control, v] : {std::pair{PANEL_CFR, 900}, {PANEL_CFG, 950}, {PANEL_CFB, 1000}})
        SetCtrlVal(panel(), control, v);
    press(PANEL_BUTTONFINISHCALIB);

    ASSERT_EQ(popups.popups().size(), 1u) << popups.last()->text << bridge.log().toStdString();
    EXPECT_EQ(popups.last()->text, calib::kFinishHelpText) << "no report of a failure";
    EXPECT_EQ(sensor.factors(), (FactorWords{900, 950, 1000}));
    EXPECT_EQ(count(ORDER_PARA), 1);
    EXPECT_EQ(count(ORDER_ROW), 31);
    EXPECT_EQ(count(ORDER_STORE), 1);
    calib::CopyVarsToPP();
    const ImageWords eeprom = sensor.eeprom();
    EXPECT_TRUE(std::equal(eeprom.begin(), eeprom.end(), Program().linkData.pp));
    EXPECT_EQ(text(PANEL_STATUS), sensor.versionText().substr(0, 48));
}

INSTANTIATE_TEST_SUITE_P(Lines, EngineeringCalibTest,
                         ::testing::Values(SensorLineKind::Tcp, SensorLineKind::Pty),
                         [](const auto& info) { return std::string(LineName(info.param)); });

} // namespace
