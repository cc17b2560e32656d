#include "tests/scope/voruvfixture.h"

#include "rte/eventloop.h"

#include <QFile>

namespace {

using StartupTest = VoruvTest;

TEST_F(StartupTest, connectsShowsVersionAndLoadsTheSensorsParameters) {
    EXPECT_EQ(text(PANEL_STATUS), sensor.versionText().substr(0, 48));
    EXPECT_EQ(text(INTERFACEP_STATUS, panels.interfacepanel), text(PANEL_STATUS));
    const ImageWords ram = sensor.ram();
    EXPECT_EQ(value(PANEL_POWER), ram[0]);
    EXPECT_EQ(value(PANEL_MAXCOLNO), ram[6]);
    EXPECT_EQ(cell(PANEL_TEACHTABLE, 1, 1), ram[16]);
    EXPECT_EQ(cell(PGROUP_GROUPTABLE, 1, 31, panels.pgroup), ram[201]);
    EXPECT_EQ(popups.popups().size(), 0u);
    SavePanelImage(panels.panel, (QCoreApplication::applicationDirPath() + "/voruv_main_panel.png").toStdString());
}

} // namespace
