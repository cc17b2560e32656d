// SPDX-License-Identifier: Apache-2.0
// hue3ctl separation: the pairs of a parameter file and of the sensor's set, as text and JSON, with
// the exit code that tells whether a pair is at risk.
#include "ctltestsupport.h"
#include "sim/simserver.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

using namespace hue3::test;

// Feeds hue3ctl separation with a hand-made set whose distances can be checked on paper, and
// compares pairs, verdicts and exit code. TaughtSet builds the image and the fixture writes it to
// a file in a temporary folder; one test also sends it to a simulated sensor and expects the same
// list from there. The exit code is 1 as soon as a pair is at risk and 0 when the worst is a close
// one.
constexpr std::size_t kMaxcolno = 6;
constexpr std::size_t kCalcmode = 10;

// The first five words of a teach row in the order of the image; the sixth, the group, is not set
// here.
struct Row {
    uint16_t x, y, cto, intensity, ito;
};

// MAXCOL-No. 4: rows 0 and 1 overlap with meeting bands (at risk), 0 and 2 are 3-4-5 apart with
// margin 5 (close), row 3 overlaps row 0 only in the circle (bands apart: ok). Row 4, beyond
// MAXCOL-No., sits on row 0 and must not count.
Image TaughtSet(uint16_t calcmode) {
    Image image{};
    // Gives the words not set below, such as the groups, a plain value of 1.
    image.fill(1);
    image[kMaxcolno] = 4;
    image[kCalcmode] = calcmode;
    const Row rows[] = {{1000, 1000, 20, 500, 100},
                        {1010, 1000, 20, 550, 100},
                        {1030, 1040, 25, 500, 100},
                        {1000, 1020, 30, 900, 100},
                        {1000, 1000, 20, 500, 100}};
    for (std::size_t r = 0; r < std::size(rows); ++r) {
        const uint16_t words[] = {rows[r].x, rows[r].y, rows[r].cto, rows[r].intensity, rows[r].ito};
        // Row r starts at word 16 + 6 * r. Five words are copied, so the sixth keeps the 1 from
        // the fill.
        std::copy(std::begin(words), std::end(words), image.begin() + 16 + 6 * r);
    }
    return image;
}

class CtlSeparation : public ::testing::Test {
protected:
    std::string path(const std::string& name) const {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }
    QString qpath(const std::string& name) const { return QString::fromStdString(path(name)); }
    // Writes the image and returns its path, ready to be used as an argument; a second call with
    // the same name replaces the file.
    QString file(const std::string& name, const Image& image) {
        WriteAll(path(name), FileText(image));
        return qpath(name);
    }
    QTemporaryDir dir;
};

TEST_F(CtlSeparation, aFileListsItsPairsByRiskInTextAndJson) {
    const QString set = file("set.dat", TaughtSet(0));
    const CtlResult text = RunCtl({"separation", set});
    EXPECT_EQ(text.exitCode, 1) << "a pair at risk: " << text.err;
    const auto lines = text.outLines();
    // A title, a heading, six pairs and the totals. Four rows give 4 * 3 / 2 = 6 pairs, the first
    // of them in lines[2].
    ASSERT_EQ(lines.size(), 9u) << text.out;
    EXPECT_NE(lines[0].find("(X/Y, MAXCOL-No. 4, margin 10)"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[2], "0-1         10.0     -30.0  overlap    AT RISK");
    EXPECT_EQ(lines[4], "0-2         50.0       5.0  overlap    CLOSE");
    EXPECT_EQ(lines[8], "2 at risk, 1 close, 3 ok");

    const CtlResult json = RunCtl({"separation", "--json", set});
    EXPECT_EQ(json.exitCode, 1);
    // Compares the raw text, since a parsed document would no longer show the order of the keys,
    // the spacing or that 10 is written as 10.0.
    EXPECT_EQ(
        json.out.rfind("{\"margin\": 10, \"pairs\": [{\"rows\": [0, 1], \"distance\": 10.0, \"margin\": "
                       "-30.0, \"bands_overlap\": true, \"verdict\": \"at risk\"}, ",
                       0),
        0u)
        << json.out;
    const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    const QJsonArray pairs = doc["pairs"].toArray();
    ASSERT_EQ(pairs.size(), 6) << "rows 0-3 only";
    // The margin is the distance less both CTO values: rows 1 and 2 are 20 and 40 apart, so 44.7 -
    // 20 - 25 = -0.3. Pairs at risk come first, then close, then ok, which puts 1-2 before 0-2.
    // Rows 0 and 3 have -30.0 as well, but are ok because their bands do not meet.
    const struct {
        int a, b;
        double distance, margin;
        bool bands;
        const char* verdict;
    } expected[] = {{0, 1, 10.0, -30.0, true, "at risk"}, {1, 2, 44.7, -0.3, true, "at risk"},
                    {0, 2, 50.0, 5.0, true, "close"},     {0, 3, 20.0, -30.0, false, "ok"},
                    {1, 3, 22.4, -27.6, false, "ok"},     {2, 3, 36.1, -18.9, false, "ok"}};
    for (int k = 0; k < pairs.size(); ++k) {
        const QJsonObject p = pairs[k].toObject();
        const auto& e = expected[k];
        EXPECT_EQ(p["rows"].toArray()[0].toInt(), e.a) << "entry " << k;
        EXPECT_EQ(p["rows"].toArray()[1].toInt(), e.b) << "entry " << k;
        EXPECT_DOUBLE_EQ(p["distance"].toDouble(), e.distance) << "entry " << k;
        EXPECT_DOUBLE_EQ(p["margin"].toDouble(), e.margin) << "entry " << k;
        EXPECT_EQ(p["bands_overlap"].toBool(), e.bands) << "entry " << k;
        EXPECT_EQ(p["verdict"].toString().toStdString(), e.verdict) << "entry " << k;
    }
}

TEST_F(CtlSeparation, theMarginAndTheCalculationModeChangeOnlyWhatTheyShould) {
    Image set = TaughtSet(1);
    const CtlResult si = RunCtl({"separation", file("si.dat", set)});
    EXPECT_EQ(si.exitCode, 1);
    EXPECT_NE(si.out.find("(s/i, MAXCOL-No. 4, margin 10)"), std::string::npos) << si.out;
    EXPECT_NE(si.out.find("M BANDS"), std::string::npos) << si.out;
    EXPECT_NE(si.out.find("2 at risk, 1 close, 3 ok"), std::string::npos)
        << "the same words, the same verdicts";

    // Rows 0 and 2 have a margin of 5.0, which is below the default of 10 but not below 4, so the
    // one close pair becomes ok and the two at risk stay.
    const CtlResult wide = RunCtl({"separation", "--margin", "4", file("si.dat", set)});
    EXPECT_NE(wide.out.find("2 at risk, 0 close, 4 ok"), std::string::npos) << wide.out;

    // Only the two rows that are 50 apart: nothing at risk, exit code 0.
    set[kMaxcolno] = 3;
    // Word 25, the intensity of row 1. Its pairs with rows 0 and 2 are now ok, and 0-2 is left as
    // merely close, which does not raise the exit code.
    set[16 + 6 * 1 + 3] = 2000; // row 1's band far from the others
    const CtlResult safe = RunCtl({"separation", "--json", file("safe.dat", set)});
    EXPECT_EQ(safe.exitCode, 0) << safe.out;
    // A single row forms no pair; the list is then empty but still a complete JSON document.
    set[kMaxcolno] = 1;
    const CtlResult one = RunCtl({"separation", "--json", file("one.dat", set)});
    EXPECT_EQ(one.exitCode, 0);
    EXPECT_EQ(one.out, "{\"margin\": 10, \"pairs\": []}\n");
}

TEST_F(CtlSeparation, aFileTheProgramWouldRefuseIsAFileError) {
    // One number instead of 202, so the loader refuses the file.
    WriteAll(path("short.dat"), "       500\r\n");
    const CtlResult r = RunCtl({"separation", qpath("short.dat")});
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(r.errLines().size(), 1u) << r.err;
    EXPECT_NE(r.err.find(path("short.dat")), std::string::npos) << r.err;
}

TEST_F(CtlSeparation, theSensorsSetGivesTheSameListAsItsFile) {
    SimulatedSensor sensor;
    SimServer server{sensor};
    QStringList address;
    std::string error;
    ASSERT_TRUE(StartTcpSim(server, address, error)) << error;

    const QString set = file("set.dat", TaughtSet(0));
    // The sensor must hold the same words as the file before the two lists can be compared.
    ASSERT_EQ(RunCtl(address + QStringList{"send", set}).exitCode, 0);
    const CtlResult fromSensor = RunCtl(address + QStringList{"separation", "--json", "sensor"});
    EXPECT_EQ(fromSensor.exitCode, 1) << fromSensor.err;
    // Equal to the last byte, so the JSON must not tell where the set came from; the text form
    // below does name the sensor.
    EXPECT_EQ(fromSensor.out, RunCtl({"separation", "--json", set}).out);
    const CtlResult text = RunCtl(address + QStringList{"separation", "sensor"});
    EXPECT_NE(text.out.find("the sensor's RAM set at 127.0.0.1:"), std::string::npos) << text.out;

    // No sensor there: a line error, nothing on standard output.
    const CtlResult dead = RunCtl({"--tcp", QString("127.0.0.1:%1").arg(DeadPort()), "separation", "sensor"});
    EXPECT_EQ(dead.exitCode, 3);
    EXPECT_EQ(dead.out, "");
}

} // namespace
