// SPDX-License-Identifier: Apache-2.0
// The simulated sensor's orders, its RAM and EEPROM, and what it measures.
#include "sim/eepromfile.h"
#include "sim/simulatedsensor.h"
#include "simtestsupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

namespace {

// Drives SimulatedSensor directly, without any transport: a request frame goes into handle() and
// the returned bytes are decoded and compared. Orders 1 and 2 change RAM, order 6 copies RAM to
// EEPROM, orders 3 and 4 read the two back, and orders 8 and 9 set and read the factors. Measuring
// tests set a scene first, since order 5 reports what the sensor sees there under the current RAM
// parameters. The constants are word positions in RAM, used by SetParameter to change one
// parameter at a time.
enum { POWER = 0, INTLIM = 5, MAXCOLNO = 6, CALCMODE = 10, COLORGROUP = 13 };

SceneSettings Steady(std::vector<ColourTarget> targets) {
    SceneSettings s;
    s.targets = std::move(targets);
    s.dwellSeconds = 0;
    s.noise = 0;
    return s;
}

// Sends order 1 with the sensor's own RAM words 0-15, one of them changed.
void SetParameter(SimulatedSensor& sensor, std::size_t word, uint16_t value) {
    // Order 1 carries all sixteen words at once, so the current ones must be sent along or the
    // other fifteen would be overwritten.
    ImageWords ram = sensor.ram();
    ram[word] = value;
    FrameReader::Frame f = MakeFrame(1);
    // Words start at byte 4 and take two bytes each: word 0 lies at 4 and word 15 at 34, which
    // fills the 36-byte frame exactly.
    for (std::size_t i = 0; i < 16; ++i)
        EncodeWord(f.data(), 4 + 2 * i, ram[i]);
    sensor.handle(f);
}

// Each call sends a fresh order 5, so two calls may differ when the scene has noise or changes
// target.
DataWords Measure(SimulatedSensor& sensor) {
    const auto answer = sensor.handle(MakeFrame(5));
    DataWords d{};
    for (std::size_t i = 0; i < d.size(); ++i)
        d[i] = AnswerWord(answer, i);
    return d;
}

TEST(SimulatedSensorTest, everyOrderAnswersItsLength) {
    SimulatedSensor sensor;
    struct Case {
        uint16_t order;
        std::size_t length;
    };
    for (Case c : {Case{1, 0}, Case{2, 0}, Case{3, 404}, Case{4, 404}, Case{5, 32}, Case{6, 0}, Case{7, 48},
                   Case{8, 0}, Case{9, 6}, Case{19, 32}})
        EXPECT_EQ(sensor.handle(MakeFrame(c.order, {0, 0, 0})).size(), c.length) << "order " << c.order;
    // Frames without an answer are recorded too, in order of arrival; index 4 is therefore the
    // fifth frame, order 5.
    EXPECT_EQ(sensor.received().size(), 10u);
    EXPECT_EQ(sensor.received()[4].order, 5);
}

TEST(SimulatedSensorTest, storesGoToRamUntilOrderSixCopiesThemToEeprom) {
    SimulatedSensor sensor;
    const ImageWords factory = sensor.eeprom();
    EXPECT_EQ(sensor.ram(), factory);

    sensor.handle(MakeFrame(1, {700, 1, 128, 2, 5, 60, 7, 0, 1, 2, 1, 1500, 2500, 1, 1234, 4321}));
    // The first word picks the row and the other six are its content. Row r starts at word 16 + 6
    // * r, so row 30 fills words 196 to 201, the last of the image.
    sensor.handle(MakeFrame(2, {30, 11, 12, 13, 14, 15, 3}));
    // Row 31 would start at word 202, just past the end, so the frame must leave RAM untouched.
    sensor.handle(MakeFrame(2, {31, 99, 99, 99, 99, 99, 99})); // no such row
    ImageWords expected = factory;
    const uint16_t words[] = {700, 1, 128, 2, 5, 60, 7, 0, 1, 2, 1, 1500, 2500, 1, 1234, 4321};
    std::copy(std::begin(words), std::end(words), expected.begin());
    const uint16_t row30[] = {11, 12, 13, 14, 15, 3};
    std::copy(std::begin(row30), std::end(row30), expected.begin() + 196);
    EXPECT_EQ(sensor.ram(), expected);
    EXPECT_EQ(sensor.eeprom(), factory);

    const auto ramAnswer = sensor.handle(MakeFrame(3));
    EXPECT_EQ(AnswerWord(ramAnswer, 0), 700);
    EXPECT_EQ(AnswerWord(ramAnswer, 201), 3);
    // Order 4 reads the EEPROM, which still holds the factory value although RAM word 0 is already
    // 700.
    EXPECT_EQ(AnswerWord(sensor.handle(MakeFrame(4)), 0), factory[0]);

    sensor.handle(MakeFrame(6));
    EXPECT_EQ(sensor.eeprom(), expected);
}

TEST(SimulatedSensorTest, calibrationFactorsAndVersionText) {
    SimulatedSensor sensor({}, "Test sensor");
    sensor.handle(MakeFrame(8, {1024, 1000, 1100}));
    const auto answer = sensor.handle(MakeFrame(9));
    ASSERT_EQ(answer.size(), 6u);
    // Words travel with the high byte first: 1000 is 0x03E8 and goes out as 03 E8.
    EXPECT_EQ(answer, (std::vector<uint8_t>{0x04, 0x00, 0x03, 0xE8, 0x04, 0x4C}));
    const auto version = sensor.handle(MakeFrame(7));
    EXPECT_EQ(std::string(version.begin(), version.end()), "Test sensor" + std::string(37, ' '));
    // A version text longer than the 48-byte answer is cut, here from 60 characters to 48.
    EXPECT_EQ(SimulatedSensor(std::string(), std::string(60, 'x')).versionText(), std::string(48, 'x'));
}

TEST(SimulatedSensorTest, eepromFileKeepsImageAndFactorsAcrossRuns) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("eeprom.txt").toStdString();
    {
        // The inner block destroys this sensor before the next one opens the same file, as a
        // power-off would.
        SimulatedSensor sensor(file);
        sensor.handle(MakeFrame(1, {321}));
        sensor.handle(MakeFrame(2, {0, 1, 2, 3, 4, 5, 6}));
        sensor.handle(MakeFrame(6));
        // Sent after order 6 with no further store, so the factors have to reach the file through
        // order 8 itself.
        sensor.handle(MakeFrame(8, {1111, 1222, 1333}));
        sensor.handle(MakeFrame(1, {999})); // RAM only: lost at power-off
    }
    SimulatedSensor again(file);
    EXPECT_EQ(again.eeprom()[0], 321);
    EXPECT_EQ(again.eeprom()[16], 1);
    // RAM starts as a copy of the EEPROM, so the unsaved 999 is gone and word 0 is 321 again.
    EXPECT_EQ(again.ram(), again.eeprom());
    EXPECT_EQ(again.factors(), (FactorWords{1111, 1222, 1333}));
}

TEST(SimulatedSensorTest, damagedEepromFileFallsBackToTheFactorySet) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        const char* content;
    };
    // The three ways a file can be damaged here: too few words, text that is no number, and 70000,
    // which does not fit a 16-bit word.
    for (Case c : {Case{"short", "1\n2\n3\n"}, Case{"text", "abc\n"}, Case{"large", "70000\n"}}) {
        const std::string file = dir.filePath(c.name).toStdString();
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // before the sensor reads it.
        std::ofstream(file) << c.content;
        SimulatedSensor sensor(file);
        EXPECT_FALSE(sensor.eepromLoadError().empty()) << c.name;
        EXPECT_EQ(sensor.eeprom(), SimulatedSensor::DefaultImage()) << c.name;
    }
}

TEST(SimulatedSensorTest, factorySetRecognisesEveryTargetOfTheDefaultScene) {
    const auto scene = DefaultScene();
    for (std::size_t t = 0; t < scene.targets.size(); ++t) {
        SimulatedSensor sensor;
        // Keeps to one target but puts the default noise back, so the twenty measurements below
        // show that recognition holds despite the noise.
        SceneSettings noisy = Steady({scene.targets[t]});
        noisy.noise = scene.noise;
        sensor.setScene(noisy);
        for (int frame = 0; frame < 20; ++frame)
            EXPECT_EQ(Measure(sensor)[6], t) << "target " << t;
    }
}

TEST(SimulatedSensorTest, dataFrameFollowsFactorsAndModes) {
    SimulatedSensor sensor;
    sensor.setScene(Steady({{0.5, 0.4, 0.3}}));
    sensor.handle(MakeFrame(8, {2048, 1024, 512}));
    DataWords d = Measure(sensor);
    // Words 7 to 9 are the values before the factors and words 0 to 2 those after. A factor of
    // 1024 means 1, so the three channels are doubled, kept and halved, and the result is capped:
    // 3000 doubled would give 4095, not 6000.
    for (std::size_t c = 0; c < 3; ++c)
        EXPECT_EQ(d[c], std::min(4095, d[7 + c] * (2048 >> c) / 1024));
    EXPECT_LE(d[3] + d[4], 4095);
    EXPECT_EQ(d[6], 255) << "not a taught colour";
    EXPECT_GE(d[10], 20);
    EXPECT_LE(d[10], 50);

    SetParameter(sensor, CALCMODE, 1);
    d = Measure(sensor);
    EXPECT_LE(d[3], 10000);
    EXPECT_LE(d[4], 4000);
    EXPECT_LE(d[5], 1200);
    EXPECT_GT(d[5], 0);
}

TEST(SimulatedSensorTest, colourNumberFollowsIntensityLimitActiveRowsAndGroups) {
    struct Case {
        std::size_t word;
        uint16_t value;
        uint16_t colour;
        uint16_t group;
    };
    // Target 1 is recognised as colour 1 unless the parameter prevents it; 255 stands for no
    // colour. A MAXCOLNO of 1 leaves row 1 out, while 200, more than the 31 rows there are, must
    // do no harm.
    for (Case c : {Case{POWER, 500, 1, 0}, Case{POWER, 0, 255, 0}, Case{INTLIM, 4000, 255, 0},
                   Case{MAXCOLNO, 1, 255, 0}, Case{MAXCOLNO, 200, 1, 0}, Case{COLORGROUP, 1, 1, 1}}) {
        // A new sensor for each case keeps one changed parameter from affecting the next.
        SimulatedSensor sensor;
        sensor.setScene(Steady({DefaultScene().targets[1]}));
        SetParameter(sensor, c.word, c.value);
        const DataWords d = Measure(sensor);
        EXPECT_EQ(d[6], c.colour) << c.word << "=" << c.value;
        EXPECT_EQ(d[11], c.group) << c.word << "=" << c.value;
    }
}

TEST(SimulatedSensorTest, sceneChangesTargetAfterItsDwellTime) {
    SimulatedSensor sensor;
    SceneSettings scene = DefaultScene();
    scene.dwellSeconds = 0.02;
    sensor.setScene(scene);
    std::set<uint16_t> seen;
    // Forty rounds of at least 5 ms last 200 ms or more, about ten dwell times of 20 ms, so seeing
    // three different numbers leaves ample margin on a slow machine.
    for (int i = 0; i < 40; ++i) {
        seen.insert(Measure(sensor)[6]);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(seen.size(), 3u);
}

TEST(ColourCoordinatesTest, stayInsideTheAxes) {
    // The corners of the input range. All zeros matters most, as a share of the sum has nothing to
    // divide by there.
    for (std::array<uint16_t, 3> c : {std::array<uint16_t, 3>{0, 0, 0},
                                      {4095, 0, 0},
                                      {0, 4095, 0},
                                      {0, 0, 4095},
                                      {4095, 4095, 4095},
                                      {1, 4095, 2},
                                      {4095, 4094, 0}}) {
        const auto xy = ColourCoordinates(c, 0);
        EXPECT_LE(xy[0] + xy[1], 4095);
        EXPECT_LE(xy[2], 4095);
        const auto si = ColourCoordinates(c, 1);
        EXPECT_LE(si[0], 10000);
        EXPECT_LE(si[1], 4000);
        EXPECT_LE(si[2], 1200);
    }
    // With the first channel alone, its share is the whole, so the first coordinate reaches the
    // top of its axis.
    EXPECT_EQ(ColourCoordinates({4095, 0, 0}, 0)[0], 4095);
    EXPECT_EQ(ColourCoordinates({4095, 4095, 4095}, 1)[0], 0);
    EXPECT_EQ(ColourCoordinates({4095, 4095, 4095}, 1)[2], 1200);
}

} // namespace
