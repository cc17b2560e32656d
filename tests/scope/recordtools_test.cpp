// SPDX-License-Identifier: Apache-2.0
// EXPORT CSV and REPLAY on the recorder panel: record files already written, as CSV for other tools
// and drawn again into the recorder graph; a bad record file is reported by line and changes nothing.
#include "tests/scope/recorderfixture.h"

#include "rte/controls/graph.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

// The fixture's kHeader with its line end, because these tests write and compare raw bytes. It
// must stay above the strings built from it: namespace-scope objects in one source file are
// initialized in order of definition.
const std::string kRecordHeader = "DATE\tTIME\tRED\tGREEN\tBLUE\tX s\tY i\tINT M\tTEMP\t\r\n";
// The last line holds a large red (9000) and temperature (150) so that a replay has to widen those
// two axes; the replay test expects tops of 16384 and 200.
const std::string kThreeLines = kRecordHeader + "12-31-2026\t23:59:57\t100\t200\t300\t400\t500\t600\t20\r\n" +
                                "12-31-2026\t23:59:58\t110\t210\t310\t410\t510\t610\t21\r\n" +
                                "12-31-2026\t23:59:59\t9000\t220\t320\t420\t520\t620\t150\r\n";
// What kThreeLines must become: date and time merge into one year-first field joined by T, commas
// replace tabs, and the header loses its trailing separator.
const std::string kThreeRows = "time,RED,GREEN,BLUE,X s,Y i,INT M,TEMP\r\n"
                               "2026-12-31T23:59:57,100,200,300,400,500,600,20\r\n"
                               "2026-12-31T23:59:58,110,210,310,410,510,610,21\r\n"
                               "2026-12-31T23:59:59,9000,220,320,420,520,620,150\r\n";
const std::string kBadThirdLine = kRecordHeader +
                                  "12-31-2026\t23:59:57\t100\t200\t300\t400\t500\t600\t20\r\n" +
                                  "12-31-2026\t23:59:58\t110\t210\r\n";

// A record file of lines data lines, red counting up from 0; the last one cut off when torn.
void WriteLongRecordFile(const std::string& path, int lines, bool torn = false) {
    // Binary mode writes the CR LF pairs exactly as given on any platform.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs(kRecordHeader.c_str(), f);
    // One line per second from midnight: i = 3661 gives 01:01:01. Red wraps at 65536 just as the
    // graph's x counter does, so after a replay a point's red equals its x.
    for (int i = 0; i < lines; ++i)
        std::fprintf(f, "12-15-2026\t%02d:%02d:%02d\t%d\t200\t300\t400\t500\t600\t20\r\n", i / 3600 % 24,
                     i / 60 % 60, i % 60, i % 65536);
    if (torn) std::fputs("12-15-2026\t20:34:4", f);
    std::fclose(f);
}

class RecordToolsTest : public RecorderTest {
protected:
    bool dimmed(int control) { return !widget(panels.recp, control)->isEnabled(); }
    int plots(int graph) {
        int n = 0;
        GetGraphPlotCount(panels.graphp, graph, n);
        return n;
    }
    // Gives the upper end of the left axis; the mode and lower end are fetched because the call
    // returns all three together.
    double yTop(int graph) {
        int mode = 0;
        double low = 0, high = 0;
        GetAxisScalingMode(panels.graphp, graph, VAL_LEFT_YAXIS, mode, low, high);
        return high;
    }
};

TEST_F(RecordToolsTest, exportCsvOffersTheFileBoxFileAndItsCsvNameAndWritesTheCsv) {
    selectFile(VAL_NEW_FILE_SELECTED, path("run.dat")); // the file box now names run.dat
    // Written after the selection, so the export reads these three lines whatever choosing a new
    // file put there.
    hue3::test::WriteAll(path("run.dat"), kThreeLines);
    // Forgets the popups of the selection, so that indexes 0 and 1 below are the export's own two
    // dialogs. The answers are queued after the clear.
    popups.clear();
    popups.queueFile(VAL_EXISTING_FILE_SELECTED, path("run.dat"));
    popups.queueFile(VAL_NEW_FILE_SELECTED, path("run.csv"));
    press(RECP_BUTTONEXPORTCSV, panels.recp);

    // An ASSERT, because the next lines index both entries. A file dialog's text is its folder and
    // its suggested name, joined by a bar.
    ASSERT_EQ(popups.count(hue3::test::PopupRecord::SelectFile), 2u);
    EXPECT_EQ(popups.popups()[0].text, dir.path().toStdString() + "|run.dat");
    EXPECT_EQ(popups.popups()[1].text, dir.path().toStdString() + "|run.csv");
    EXPECT_EQ(hue3::test::ReadAll(path("run.csv")), kThreeRows);
    EXPECT_EQ(messageTexts(), std::vector<std::string>{kFileSaved});
}

TEST_F(RecordToolsTest, exportOfABadRecordFileNamesFileAndLineAndWritesNothing) {
    hue3::test::WriteAll(path("bad.dat"), kBadThirdLine);
    popups.queueFile(VAL_EXISTING_FILE_SELECTED, path("bad.dat"));
    // An answer for the CSV dialog is ready too, so the missing bad.csv can't be put down to a
    // dialog left without a name.
    popups.queueFile(VAL_NEW_FILE_SELECTED, path("bad.csv"));
    press(RECP_BUTTONEXPORTCSV, panels.recp);

    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_NE(messageTexts()[0].find(path("bad.dat") + ", line 3:"), std::string::npos) << messageTexts()[0];
    EXPECT_FALSE(std::filesystem::exists(path("bad.csv")));
}

TEST_F(RecordToolsTest, cancelledDialogsExportNothing) {
    hue3::test::WriteAll(path("run.dat"), kThreeLines);
    // The first export is cancelled at the record file, the second at the CSV name; neither may
    // write a file or show a message.
    popups.queueFile(VAL_NO_FILE_SELECTED);
    press(RECP_BUTTONEXPORTCSV, panels.recp);
    popups.queueFile(VAL_EXISTING_FILE_SELECTED, path("run.dat"));
    popups.queueFile(VAL_NO_FILE_SELECTED);
    press(RECP_BUTTONEXPORTCSV, panels.recp);
    EXPECT_FALSE(std::filesystem::exists(path("run.csv")));
    EXPECT_TRUE(messageTexts().empty());
}

TEST_F(RecordToolsTest, replayDrawsEveryLineAsOneCurveAndShowsTheGraph) {
    hue3::test::WriteAll(path("run.dat"), kThreeLines);
    popups.queueFile(VAL_EXISTING_FILE_SELECTED, path("run.dat"));
    press(RECP_BUTTONREPLAYRECORD, panels.recp);

    EXPECT_TRUE(panelShown(panels.graphp));
    // x is the line's position in the file, not its time stamp.
    EXPECT_EQ(recorderGraph.curveX, (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(recorderGraph.curveY[0], (std::vector<uint16_t>{100, 110, 9000}));
    EXPECT_EQ(recorderGraph.curveY[6], (std::vector<uint16_t>{20, 21, 150}));
    EXPECT_EQ(plots(GRAPHP_GRAPHRED), 1);
    EXPECT_EQ(plots(GRAPHP_GRAPHTEMP), 1);
    // The axes widened for the largest values; the displays show the last line.
    EXPECT_EQ(yTop(GRAPHP_GRAPHRED), 16384.0);
    EXPECT_EQ(yTop(GRAPHP_GRAPHTEMP), 200.0);
    EXPECT_EQ(value(GRAPHP_DISPRED, panels.graphp), 9000);
    EXPECT_EQ(value(GRAPHP_DISPTEMP, panels.graphp), 150);
    EXPECT_TRUE(messageTexts().empty());

    // A second replay starts from a cleared graph.
    popups.queueFile(VAL_EXISTING_FILE_SELECTED, path("run.dat"));
    press(RECP_BUTTONREPLAYRECORD, panels.recp);
    // Without the clear, the second replay would leave six points or a second plot.
    EXPECT_EQ(recorderGraph.curveX.size(), 3u);
    EXPECT_EQ(plots(GRAPHP_GRAPHRED), 1);
}

TEST_F(RecordToolsTest, replayOfABadRecordFileLeavesTheGraphAsItWas) {
    frameVars.dataR = 1234;
    PlotRecordedFrame();
    hue3::test::WriteAll(path("bad.dat"), kBadThirdLine);
    popups.queueFile(VAL_EXISTING_FILE_SELECTED, path("bad.dat"));
    press(RECP_BUTTONREPLAYRECORD, panels.recp);

    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_NE(messageTexts()[0].find(path("bad.dat") + ", line 3:"), std::string::npos) << messageTexts()[0];
    EXPECT_EQ(recorderGraph.curveY[0], std::vector<uint16_t>{1234});
}

// A long file is replayed in slices: the panels keep answering (no pause over 100 ms), the progress
// is shown, and the graph ends up with every line. A pause is measured in the CPU time the program's
// thread spent between two turns of a 5 ms timer: that is the pause on a machine of its own, which a
// busy machine (other builds and tests beside this one) only stretches.
TEST_F(RecordToolsTest, replayOfALongFileKeepsThePanelsAnsweringAndShowsProgress) {
    constexpr int kLines = 300000; // 15 MB
    WriteLongRecordFile(path("long.dat"), kLines);
    popups.queueFile(VAL_EXISTING_FILE_SELECTED, path("long.dat"));
    auto threadMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
    };
    QElapsedTimer clock;
    double lastCpu = 0.0, longestPause = 0.0;
    qint64 lastWall = 0, longestWall = 0;
    std::vector<std::string> progress;
    std::string longestAt; // the progress shown after the longest pause
    QTimer watch;
    // This runs while press() below is still busy, whenever the replay serves events. The CPU time
    // since the previous turn is therefore the time the panels could not answer.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const std::string shown = text(RECP_REPLAYPROGRESS, panels.recp);
        if (threadMs() - lastCpu > longestPause) {
            longestPause = threadMs() - lastCpu;
            longestAt = shown;
        }
        longestWall = std::max(longestWall, clock.elapsed() - lastWall);
        lastCpu = threadMs();
        lastWall = clock.elapsed();
        // Stores a text when it differs from the one before, so the size counts changes of the
        // display and not timer turns.
        if (progress.empty() || progress.back() != shown) progress.push_back(shown);
    });
    clock.start();
    // Taken again just before the start; otherwise the CPU time spent writing the long file would
    // count as the first pause.
    lastCpu = threadMs();
    watch.start(5);
    press(RECP_BUTTONREPLAYRECORD, panels.recp);
    watch.stop();

    // The limit applies to CPU time; the wall-clock pause is printed to help explain a failure.
    EXPECT_LT(longestPause, 100.0) << "before " << longestAt << "; longest pause by the clock " << longestWall
                                   << " ms";
    EXPECT_GT(progress.size(), 2u);
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(),
                            [](const std::string& p) { return p.rfind("REPLAY: DRAWING", 0) == 0; }));
    EXPECT_EQ(text(RECP_REPLAYPROGRESS, panels.recp), "");
    EXPECT_TRUE(messageTexts().empty());
    // 300000 frames: four runs of the x counter kept as their range, the fifth as the curve.
    EXPECT_EQ(recorderGraph.curveX.size(), static_cast<std::size_t>(kLines % 65536));
    // 300000 = 4 x 65536 + 37856, so the running curve has 37856 points and its last red is 299999
    // % 65536 = 37855.
    EXPECT_EQ(recorderGraph.curveY[0].back(), (kLines - 1) % 65536);
    EXPECT_EQ(plots(GRAPHP_GRAPHRED), 2);
    EXPECT_FALSE(dimmed(RECP_BUTTONREPLAYRECORD));
    EXPECT_TRUE(dimmed(RECP_BUTTONCANCELREPLAY));
}

TEST_F(RecordToolsTest, cancelEndsAReplayAndUnlocksThePanel) {
    WriteLongRecordFile(path("long.dat"), 300000);
    popups.queueFile(VAL_EXISTING_FILE_SELECTED, path("long.dat"));
    bool lockedMeanwhile = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Turns before the drawing phase are skipped: the locks are looked at, and the cancel
        // pressed, while curves are being drawn.
        if (text(RECP_REPLAYPROGRESS, panels.recp).rfind("REPLAY: DRAWING", 0) != 0) return;
        lockedMeanwhile = dimmed(RECP_BUTTONSTARTRECORD) && dimmed(RECP_BUTTONREPLAYRECORD) &&
                          dimmed(RECP_BUTTONEXPORTCSV) && !dimmed(RECP_BUTTONCANCELREPLAY);
        // Pressed from inside the replay's own event handling; the outer press() returns once the
        // replay has given up.
        press(RECP_BUTTONCANCELREPLAY, panels.recp);
    });
    watch.start(5);
    press(RECP_BUTTONREPLAYRECORD, panels.recp);
    watch.stop();

    EXPECT_TRUE(lockedMeanwhile);
    // A replay that runs to its end leaves this display empty, while a cancelled one leaves its
    // notice here and opens no message.
    EXPECT_EQ(text(RECP_REPLAYPROGRESS, panels.recp), "REPLAY CANCELLED");
    EXPECT_TRUE(messageTexts().empty());
    EXPECT_FALSE(dimmed(RECP_BUTTONSTARTRECORD));
    EXPECT_FALSE(dimmed(RECP_BUTTONREPLAYRECORD));
}

// A last line cut off (the disk full, the power gone) costs that line only: replay and export take
// every whole line and name the one left out.
TEST_F(RecordToolsTest, cutOffLastLineIsLeftOutByReplayAndExportWithAWarning) {
    WriteLongRecordFile(path("torn.dat"), 3, true);
    popups.queueFile(VAL_EXISTING_FILE_SELECTED, path("torn.dat"));
    press(RECP_BUTTONREPLAYRECORD, panels.recp);
    EXPECT_EQ(recorderGraph.curveY[0], (std::vector<uint16_t>{0, 1, 2}));
    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_NE(messageTexts()[0].find(path("torn.dat") + ", line 5 is cut off"), std::string::npos)
        << messageTexts()[0];

    // Drops the replay's warning, so the export's messages are counted from index 0: first the
    // warning, then the saved notice.
    popups.clear();
    popups.queueFile(VAL_EXISTING_FILE_SELECTED, path("torn.dat"));
    popups.queueFile(VAL_NEW_FILE_SELECTED, path("torn.csv"));
    press(RECP_BUTTONEXPORTCSV, panels.recp);
    // The CSV header and the three whole lines.
    EXPECT_EQ(hue3::test::CrLfLines(path("torn.csv")).size(), 4u);
    ASSERT_EQ(messageTexts().size(), 2u);
    EXPECT_NE(messageTexts()[0].find("line 5 is cut off"), std::string::npos) << messageTexts()[0];
    EXPECT_EQ(messageTexts()[1], kFileSaved);
}

// The command line: Hue3-Voruv --export-csv RECORD.dat OUT.csv, without a window.
TEST_F(RecordToolsTest, commandLineExportExitsZeroOrNamesFileAndLine) {
    // The program is expected in the same folder as the test's own executable.
    const QString program = QCoreApplication::applicationDirPath() + "/Hue3-Voruv";
    hue3::test::WriteAll(path("run.dat"), kThreeLines);
    hue3::test::WriteAll(path("bad.dat"), kBadThirdLine);
    WriteLongRecordFile(path("torn.dat"), 3, true);
    // A red field of 20 x 1024 x 1024 nines followed by a terminal escape sequence. The error must
    // name the line's length without echoing its content, which the size and escape checks in the
    // loop verify.
    hue3::test::WriteAll(path("long.dat"), kRecordHeader + "12-15-2026\t20:34:43\t" +
                                               std::string(20 << 20, '9') + "\x1b[2J\r\n");
    // This record file has the output's name plus .tmp; the export to tmp.csv must read it and
    // leave it unchanged, as the comparison after the loop shows.
    hue3::test::WriteAll(path("tmp.csv.tmp"), kThreeLines);
    // Exit code 0 means the CSV was written, even with a warning for a cut-off last line; 1 means
    // the record file could not be used, and 2 that the arguments were wrong. An empty stderrHolds
    // matches any output, so those cases don't prove that stderr is empty.
    const struct {
        const char* name;
        QStringList args;
        int exitCode;
        std::string stderrHolds;
    } cases[] = {
        {"good", {"--export-csv", dir.filePath("run.dat"), dir.filePath("out.csv")}, 0, ""},
        {"bad line",
         {"--export-csv", dir.filePath("bad.dat"), dir.filePath("bad.csv")},
         1,
         path("bad.dat") + ", line 3:"},
        {"missing file",
         {"--export-csv", dir.filePath("none.dat"), dir.filePath("none.csv")},
         1,
         path("none.dat")},
        {"one file only", {"--export-csv", dir.filePath("run.dat")}, 2, "--export-csv wants"},
        {"cut-off last line",
         {"--export-csv", dir.filePath("torn.dat"), dir.filePath("torn.csv")},
         0,
         "warning: " + path("torn.dat") + ", line 5 is cut off"},
        {"20 MB field",
         {"--export-csv", dir.filePath("long.dat"), dir.filePath("long.csv")},
         1,
         path("long.dat") + ", line 2: the line is longer than 256 bytes"},
        {"record file named like a temporary file",
         {"--export-csv", dir.filePath("tmp.csv.tmp"), dir.filePath("tmp.csv")},
         0,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess process;
        process.start(program, c.args);
        // The exit code and output mean something after the process has ended, so a run over ten
        // seconds ends the whole test here.
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), c.exitCode);
        const std::string err = process.readAllStandardError().toStdString();
        EXPECT_NE(err.find(c.stderrHolds), std::string::npos) << err;
        // A short message, with nothing raw for the terminal.
        EXPECT_LT(err.size(), 600u);
        EXPECT_EQ(err.find('\x1b'), std::string::npos);
    }
    EXPECT_EQ(hue3::test::ReadAll(path("out.csv")), kThreeRows);
    EXPECT_EQ(hue3::test::ReadAll(path("tmp.csv.tmp")), kThreeLines);
    EXPECT_EQ(hue3::test::ReadAll(path("tmp.csv")), kThreeRows);
    EXPECT_EQ(hue3::test::CrLfLines(path("torn.csv")).size(), 4u);
    EXPECT_FALSE(std::filesystem::exists(path("bad.csv")));
}

} // namespace
