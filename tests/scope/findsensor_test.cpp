// SPDX-License-Identifier: Apache-2.0
// FIND SENSOR on the interface panel of the operator program: the addresses of the history searched
// after the serial ports, the sensor found filled in and connected, the progress shown while a check
// runs, and CANCEL ending the search at once with the panel usable again; without a history, the
// address of the connection in force.
#include "tests/scope/voruvfixture.h"

#include "common/connection.h"
#include "common/core/addresshistory.h"
#include "common/core/transport.h"
#include "rte/core/comports.h"
#include "rte/core/fileutil.h"
#include "rte/panels/panelaccess.h"

#include <QFontMetrics>
#include <QLabel>

#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

class FindSensorTest : public VoruvTest {
protected:
    void beforeStart() override {
        // The history, newest first: an address where nothing listens, then the sensor's.
        addresshistory::Save(dir.filePath("IPComboBoxHue3v60.ipa").toStdString(), {"127.0.0.2", "127.0.0.1"});
        // COM1 is a device that is present but silent; the other numbers lead nowhere.
        char name[256] = {};
        ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        silentDevice = name;
        std::ofstream ini(dir.filePath("comports.ini").toStdString());
        ini << "1=" << silentDevice << "\n";
        for (int port = 2; port <= 16; ++port)
            ini << port << "=" << dir.filePath("none").toStdString() << "\n";
    }
    void TearDown() override {
        VoruvTest::TearDown();
        close(master);
        close(slave);
    }
    int ip() const { return panels.interfacepanel; }

    int master = -1, slave = -1;
    std::string silentDevice;
};

// No history yet, and COM1 reached by a long name, as a USB adapter's link by its id is.
class FindSensorWithoutHistoryTest : public FindSensorTest {
protected:
    void beforeStart() override {
        FindSensorTest::beforeStart();
        std::filesystem::remove(dir.filePath("IPComboBoxHue3v60.ipa").toStdString());
        longDevice = dir.filePath("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0").toStdString();
        std::filesystem::create_symlink(silentDevice, longDevice);
        SetComPortDevice(1, longDevice); // before the settings file's entry for COM1
    }
    void TearDown() override {
        FindSensorTest::TearDown();
        SetComPortDevice(1, "");
    }
    // The progress as its field shows it: every line of the text inside the field.
    bool progressFits(std::string& why) {
        auto* field = qobject_cast<QLabel*>(widget(ip(), INTERFACEP_SEARCHPROGRESS));
        if (!field) return false;
        const QRect room = field->contentsRect();
        const int flags = static_cast<int>(field->alignment()) | (field->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect used = QFontMetrics(field->font()).boundingRect(room, flags, field->text());
        why = field->text().toStdString() + " needs " + std::to_string(used.width()) + "x" +
              std::to_string(used.height()) + " in " + std::to_string(room.width()) + "x" +
              std::to_string(room.height());
        return used.width() <= room.width() && used.height() <= room.height();
    }

    std::string longDevice;
};

TEST_F(FindSensorTest, searchPassesTheSilentPortAndTheDeadAddressAndConnectsToTheSensor) {
    press(PANEL_BUTTONCONNECT);
    SetCtrlVal(ip(), INTERFACEP_IPADDRESS, "192.0.2.1");
    std::string during;
    int findDimmed = 0, cancelDimmed = 1;
    after(300, [&] {
        during = text(INTERFACEP_SEARCHPROGRESS, ip());
        findDimmed = attribute(INTERFACEP_BUTTONFINDSENSOR, ATTR_DIMMED, ip());
        cancelDimmed = attribute(INTERFACEP_BUTTONCANCELSEARCH, ATTR_DIMMED, ip());
    });
    press(INTERFACEP_BUTTONFINDSENSOR, ip());

    EXPECT_EQ(during.rfind("CHECKING 1 OF ", 0), 0u) << during;
    EXPECT_NE(during.find("COM1 (" + silentDevice + ")"), std::string::npos) << during;
    EXPECT_EQ(findDimmed, 1);
    EXPECT_EQ(cancelDimmed, 0);

    const std::string port = std::to_string(server.tcpPort());
    EXPECT_EQ(text(INTERFACEP_SEARCHPROGRESS, ip()), "FOUND: 127.0.0.1:" + port);
    EXPECT_EQ(value(INTERFACEP_PROTOCOL, ip()), PROTOCOL_TCPIP);
    EXPECT_EQ(text(INTERFACEP_IPADDRESS, ip()), "127.0.0.1");
    EXPECT_EQ(text(INTERFACEP_PORTNUMBER, ip()), port);
    EXPECT_EQ(text(INTERFACEP_STATUS, ip()), sensor.versionText().substr(0, 48));
    EXPECT_EQ(attribute(INTERFACEP_BUTTONACCEPT, ATTR_DIMMED, ip()), 0);
    EXPECT_EQ(attribute(INTERFACEP_BUTTONFINDSENSOR, ATTR_DIMMED, ip()), 0);
    EXPECT_EQ(attribute(INTERFACEP_BUTTONCANCELSEARCH, ATTR_DIMMED, ip()), 1);
    // The search's own check, then the connection as TRY TO CONNECT makes it.
    EXPECT_EQ(receivedOrders(), (std::vector<uint16_t>{ORDER_VERSION, ORDER_VERSION, ORDER_READ_RAM}));
    EXPECT_TRUE(popups.popups().empty());
}

TEST_F(FindSensorTest, cancelDuringTheCheckOfTheSilentPortEndsTheSearchAtOnce) {
    press(PANEL_BUTTONCONNECT);
    after(300, [&] { press(INTERFACEP_BUTTONCANCELSEARCH, ip()); });
    const double t0 = Timer();
    press(INTERFACEP_BUTTONFINDSENSOR, ip());
    EXPECT_LT(Timer() - t0, 1.5); // not the silent port's 2 s, nor the addresses after it

    EXPECT_EQ(text(INTERFACEP_SEARCHPROGRESS, ip()), "SEARCH CANCELLED");
    EXPECT_TRUE(receivedOrders().empty());
    for (int control : {INTERFACEP_BUTTONFINDSENSOR, INTERFACEP_BUTTONTRYTOCONNECT, INTERFACEP_PROTOCOL})
        EXPECT_EQ(attribute(control, ATTR_DIMMED, ip()), 0) << control;
    EXPECT_EQ(attribute(INTERFACEP_BUTTONACCEPT, ATTR_DIMMED, ip()), 1);
    // The link, closed for the search, connects again with the settings as they stand.
    press(INTERFACEP_BUTTONTRYTOCONNECT, ip());
    EXPECT_EQ(text(INTERFACEP_STATUS, ip()), sensor.versionText().substr(0, 48));
}

// A search ended without a find (CANCEL, the panel closed) leaves the connection the program had: GO
// polls at once, with no popup about a closed connection. When that connection cannot be made
// again, the search says so plainly.
TEST_F(FindSensorTest, cancelWhileConnectedKeepsTheConnectionOrSaysThereIsNone) {
    const struct {
        const char* name;
        bool byClosingThePanel;
        bool sensorGoneMeanwhile;
    } cases[] = {{"cancel", false, false}, {"panel closed", true, false}, {"sensor gone", false, true}};
    for (const auto& c : cases) {
        popups.clear();
        press(PANEL_BUTTONCONNECT);
        after(300, [&] {
            if (c.sensorGoneMeanwhile) server.stop();
            if (c.byClosingThePanel)
                PanelWindow(ip())->close();
            else
                press(INTERFACEP_BUTTONCANCELSEARCH, ip());
        });
        press(INTERFACEP_BUTTONFINDSENSOR, ip());
        if (c.sensorGoneMeanwhile) {
            EXPECT_EQ(text(INTERFACEP_SEARCHPROGRESS, ip()), "SEARCH CANCELLED - NOT CONNECTED") << c.name;
            EXPECT_TRUE(LinkClosed()) << c.name;
            EXPECT_TRUE(popups.popups().empty()) << c.name;
            continue;
        }
        EXPECT_EQ(text(INTERFACEP_SEARCHPROGRESS, ip()), "SEARCH CANCELLED") << c.name;
        EXPECT_FALSE(LinkClosed()) << c.name;

        sensor.clearReceived();
        after(400, [&] { press(PANEL_BUTTONSTOP); });
        press(PANEL_BUTTONGO);
        const auto orders = receivedOrders();
        EXPECT_GE(std::count(orders.begin(), orders.end(), ORDER_DATA), 2) << c.name;
        EXPECT_EQ(text(PANEL_STATUS), sensor.versionText().substr(0, 48)) << c.name;
        EXPECT_TRUE(popups.popups().empty()) << c.name << ": " << (popups.last() ? popups.last()->text : "");
    }
}

TEST_F(FindSensorWithoutHistoryTest, aLongDevicePathFitsTheProgressAndTheConnectionsAddressIsSearched) {
    ASSERT_TRUE(AddressHistory().empty());
    press(PANEL_BUTTONCONNECT);
    std::string during, fit;
    bool fits = false;
    after(300, [&] {
        during = text(INTERFACEP_SEARCHPROGRESS, ip());
        fits = progressFits(fit);
    });
    press(INTERFACEP_BUTTONFINDSENSOR, ip());

    EXPECT_NE(during.find("COM1 (" + longDevice + ")"), std::string::npos) << during;
    EXPECT_TRUE(fits) << fit;
    // The sensor the program is connected to is found at its own address.
    const std::string port = std::to_string(server.tcpPort());
    EXPECT_EQ(text(INTERFACEP_SEARCHPROGRESS, ip()), "FOUND: 127.0.0.1:" + port);
    EXPECT_TRUE(progressFits(fit)) << fit;
    EXPECT_EQ(text(INTERFACEP_STATUS, ip()), sensor.versionText().substr(0, 48));
    EXPECT_EQ(receivedOrders(), (std::vector<uint16_t>{ORDER_VERSION, ORDER_VERSION, ORDER_READ_RAM}));
}

} // namespace
