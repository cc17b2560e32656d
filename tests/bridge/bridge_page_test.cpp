// SPDX-License-Identifier: Apache-2.0
// The line overview page in Debian's headless Chromium, driven through chromedriver: every sensor a
// row, rows that follow their sensor's state without a reload, and the picture for the README.
#include "sim/simchildprocess.h"

#include "bridgetestsupport.h"
#include "httptestsupport.h"
#include "modbustestsupport.h"
#include "webdriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using namespace hue3::bridgetest;

// Each row's sensor name and state, as the page shows them.
std::map<QString, QString> Rows(WebDriver& browser) {
    const QJsonValue rows = browser.run("return [...document.querySelectorAll('#sensors tbody tr')]"
                                        ".map(r => [r.cells[0].textContent, r.cells[2].textContent]);");
    std::map<QString, QString> out;
    for (const QJsonValue& r : rows.toArray())
        out[r[0].toString()] = r[1].toString();
    return out;
}

int RowsIn(WebDriver& browser, const QString& state) {
    int n = 0;
    for (const auto& [name, s] : Rows(browser))
        n += s == state;
    return n;
}

// The latest of the times.
long long Latest(const std::map<QString, qint64>& ms) {
    qint64 last = 0;
    for (const auto& [name, t] : ms)
        last = std::max(last, t);
    return static_cast<long long>(last);
}

// Eight sensors of three simulators. One is killed: its lines close at once, and its two rows read
// the bridge's "closed" on the page's next look, within 3 s. One freezes (its lines stay open, its
// sensors stop answering): its two rows read "no answer" once the data frame's answer limit of 3 s
// passed and the page looked again. The four others stay online throughout, and the page never
// reloads.
TEST(BridgePageTest, rowsFollowTheSensorsWithoutAReload) {
    SimChildProcess press, oven, dryer;
    ASSERT_TRUE(press.start({"--tcp", "127.0.0.1:0", "--count", "4", "--dwell", "0"}));
    ASSERT_TRUE(oven.start({"--tcp", "127.0.0.1:0", "--count", "2", "--dwell", "0"}));
    ASSERT_TRUE(dryer.start({"--tcp", "127.0.0.1:0", "--count", "2", "--dwell", "0"}));
    const int http = FreePort();
    QByteArray ini = ModbusSection(FreePort()) + HttpSection(http);
    for (int k = 0; k < 4; ++k)
        ini += SensorSection("press-" + QByteArray::number(k + 1), press.ports[k]);
    for (int k = 0; k < 2; ++k)
        ini += SensorSection("oven-" + QByteArray::number(k + 1), oven.ports[k]);
    for (int k = 0; k < 2; ++k)
        ini += SensorSection("dryer-" + QByteArray::number(k + 1), dryer.ports[k]);
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.start(ini));

    WebDriver browser;
    ASSERT_TRUE(browser.start(1000, 600)) << browser.error().toStdString();
    ASSERT_TRUE(WaitUntil(
        [&] { return HttpGet(QString("http://127.0.0.1:%1/health").arg(http)).status == 200; }, 10));
    ASSERT_TRUE(browser.open(QString("http://127.0.0.1:%1/").arg(http)));
    ASSERT_TRUE(WaitUntil([&] { return RowsIn(browser, "online") == 8; }, 10)) << bridge.log().toStdString();
    EXPECT_EQ(Rows(browser).size(), 8u);
    browser.run("window.notReloaded = true;");

    // Every row has its frames/s, C-No and a colour patch once the frames come.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return browser
                .run("return [...document.querySelectorAll('#sensors tbody tr')].every(r => "
                     "parseFloat(r.cells[5].textContent) > 0 && r.cells[6].textContent !== '' && "
                     "r.querySelector('.patch').style.background.startsWith('rgb'));")
                .toBool();
        },
        5));

    ::kill(static_cast<pid_t>(oven.pid()), SIGKILL);
    ::kill(static_cast<pid_t>(dryer.pid()), SIGSTOP);
    QElapsedTimer clock;
    clock.start();
    std::map<QString, qint64> closedMs, noAnswerMs;
    bool pressOnline = true;
    const auto watch = [&] {
        for (const auto& [name, state] : Rows(browser)) {
            if (name.startsWith("oven") && state == "closed" && !closedMs.count(name))
                closedMs[name] = clock.elapsed();
            if (name.startsWith("dryer") && state == "no answer" && !noAnswerMs.count(name))
                noAnswerMs[name] = clock.elapsed();
            if (name.startsWith("press") && state != "online") pressOnline = false;
        }
        return closedMs.size() == 2 && noAnswerMs.size() == 2;
    };
    // The answer limit, the page's look a second later and time for a busy machine.
    ASSERT_TRUE(WaitUntil(watch, 3 + 1 + 2)) << bridge.log().toStdString();
    std::printf(
        "rows of a killed simulator \"closed\" after %lld ms, of a frozen one \"no answer\" after %lld ms\n",
        Latest(closedMs), Latest(noAnswerMs));
    EXPECT_LE(Latest(closedMs), 3000) << "a killed simulator's rows";
    EXPECT_TRUE(pressOnline);
    EXPECT_EQ(RowsIn(browser, "online"), 4);
    EXPECT_EQ(Rows(browser).size(), 8u);
    EXPECT_TRUE(browser.run("return window.notReloaded === true;").toBool());

    // The README's picture: every kind of row.
    const QByteArray png = browser.screenshot();
    ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n")) << "not a PNG: " << png.left(40).toStdString();
    const QString picture = QCoreApplication::applicationDirPath() + "/hue3-bridge-overview.png";
    WriteFile(picture, png);
    std::printf("screenshot: %s\n", qPrintable(picture));

    ::kill(static_cast<pid_t>(dryer.pid()), SIGKILL); // a stopped process would not take SIGTERM
}

} // namespace
