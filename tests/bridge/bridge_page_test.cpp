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

// Eight sensors of two simulators; one simulator stops answering (frozen, its lines stay open) and
// its four rows leave "online" once the data frame's 3 s answer limit passed and the page looked again
// (within a second), and read "no answer". The other four stay online throughout.
TEST(BridgePageTest, rowsFollowTheSensorsWithoutAReload) {
    SimChildProcess left, right;
    ASSERT_TRUE(left.start({"--tcp", "127.0.0.1:0", "--count", "4", "--dwell", "0"}));
    ASSERT_TRUE(right.start({"--tcp", "127.0.0.1:0", "--count", "4", "--dwell", "0"}));
    const int http = FreePort();
    QByteArray ini = ModbusSection(FreePort()) + HttpSection(http);
    for (int k = 0; k < 4; ++k) {
        ini += SensorSection("press-" + QByteArray::number(k + 1), left.ports[k]);
        ini += SensorSection("oven-" + QByteArray::number(k + 1), right.ports[k]);
    }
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

    ::kill(static_cast<pid_t>(right.pid()), SIGSTOP);
    QElapsedTimer clock;
    clock.start();
    // Each row leaves "online" once the data frame's answer limit passed and the page looked again,
    // and reads "no answer" (while the bridge tries again it may show "connecting" in between).
    std::map<QString, qint64> leftMs, noAnswerMs;
    const auto watch = [&] {
        for (const auto& [name, state] : Rows(browser)) {
            if (state != "online" && !leftMs.count(name)) leftMs[name] = clock.elapsed();
            if (state == "no answer" && !noAnswerMs.count(name)) noAnswerMs[name] = clock.elapsed();
        }
    };
    EXPECT_TRUE(WaitUntil(
        [&] {
            watch();
            return leftMs.size() == 4;
        },
        3 + 1 + 0.5))
        << bridge.log().toStdString();
    ASSERT_TRUE(WaitUntil(
        [&] {
            watch();
            return noAnswerMs.size() == 4;
        },
        12))
        << bridge.log().toStdString();
    for (int k = 1; k <= 4; ++k) {
        EXPECT_TRUE(leftMs.count(QString("oven-%1").arg(k))) << k;
        EXPECT_TRUE(noAnswerMs.count(QString("oven-%1").arg(k))) << k;
    }
    EXPECT_EQ(RowsIn(browser, "online"), 4);
    EXPECT_EQ(Rows(browser).size(), 8u);
    const auto latest = [](const std::map<QString, qint64>& ms) {
        qint64 last = 0;
        for (const auto& [name, t] : ms)
            last = std::max(last, t);
        return static_cast<long long>(last);
    };
    std::printf("rows of a frozen simulator: not online after %lld ms, \"no answer\" after %lld ms at most\n",
                latest(leftMs), latest(noAnswerMs));
    EXPECT_TRUE(browser.run("return window.notReloaded === true;").toBool());

    WaitUntil([&] { return RowsIn(browser, "no answer") == 4; }, 10); // for the picture
    // The README's picture: both kinds of rows.
    const QByteArray png = browser.screenshot();
    ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n")) << "not a PNG: " << png.left(40).toStdString();
    const QString picture = QCoreApplication::applicationDirPath() + "/hue3-bridge-overview.png";
    WriteFile(picture, png);
    std::printf("screenshot: %s\n", qPrintable(picture));

    ::kill(static_cast<pid_t>(right.pid()), SIGKILL); // a stopped process would not take SIGTERM
}

} // namespace
