// SPDX-License-Identifier: Apache-2.0
// The recorder against the simulated sensor: its panel and modes, the record file and its popups,
// the record loop with its wait, polling and manual records, time-outs and failed writes.
#include "link/sensortransactions.h"
#include "tests/scope/recorderfixture.h"

#include "common/core/programstate.h"
#include "rte/controls/graph.h"
#include "tests/support/filesizelimit.h"

#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QPalette>
#include <QProcess>

#include <cstdio>
#include <regex>

namespace {

using hue3::test::PopupRecord;
using hue3::test::ReadAll;
using hue3::test::WriteAll;

// The blanks are part of the text.
const std::string kFileWarning = " Make sure, that the file is not opened by any other program." +
                                 std::string(36, ' ') + "\n Otherwise it can not be saved.";

// Expected to be visible in mode 0 and hidden in mode 1. The mode test walks this list and the
// next one, so a control left out of both goes unchecked.
constexpr int kIntervalControls[] = {
    RECP_EDITINTERVAL, RECP_EDITRECVAL,   RECP_DISPDAYS,      RECP_DISPHOURS,         RECP_DISPMINUTES,
    RECP_DISPSECONDS,  RECP_DISPTIMELEFT, RECP_DISPREMAINING, RECP_BUTTONSTARTRECORD, RECP_BUTTONSTOPRECORD};
constexpr int kManualControls[] = {RECP_BUTTONSTARTPOLLING, RECP_BUTTONSTOPPOLLING, RECP_BUTTONMANUALRECORD};

// The caption of the time display is the label of its first field, the days. The recording tests
// read it during and after a run to see that it stays the same.
std::string timeCaption() {
    std::string caption;
    GetCtrlAttribute(panels.recp, RECP_DISPDAYS, ATTR_LABEL_TEXT, caption);
    return caption;
}

// QColor::rgb() carries the alpha in its top byte, so opaque red comes as 0xFFFF0000. The mask
// leaves 0xFF0000, which can be compared with a plain RRGGBB number.
int startRecordColour() {
    const QColor c = ControlWidget(panels.recp, RECP_BUTTONSTARTRECORD)->palette().color(QPalette::Button);
    return static_cast<int>(c.rgb() & 0xFFFFFF);
}

// ---------------------------------------------------------------------------------------------
// Panel and modes

TEST_F(RecorderTest, recorderTakesThePlaceOfTheMainPanelAndEndsGo) {
    // Closed first, so that the button press below is what opens the recorder and ends the
    // polling.
    CloseRecorder();
    Program().transactionState.poll = 1; // as while GO runs
    press(PANEL_BUTTONOPENRECORDER);
    EXPECT_EQ(Program().transactionState.poll, 0);
    EXPECT_FALSE(panelShown(panels.panel));
    EXPECT_TRUE(panelShown(panels.recp));

    // Set by hand, as no record loop runs in this test. Closing the panel has to clear the flag.
    shell.recorderRun = 1;
    press(RECP_BUTTONCLOSERECORDER, panels.recp);
    EXPECT_EQ(shell.recorderRun, 0);
    EXPECT_TRUE(panelShown(panels.panel));
    EXPECT_FALSE(panelShown(panels.recp));
}

TEST_F(RecorderTest, eachModeShowsOnlyItsOwnControls) {
    // The order 1, 0, 1 enters each mode from the other one, so controls hidden by one switch must
    // also come back with the next.
    for (int mode : {1, 0, 1}) {
        SCOPED_TRACE(mode);
        chooseMode(mode);
        for (int control : kIntervalControls)
            EXPECT_EQ(visible(panels.recp, control), mode == 0) << "control " << control;
        for (int control : kManualControls)
            EXPECT_EQ(visible(panels.recp, control), mode == 1) << "control " << control;
        // These two belong to both modes and must survive each switch.
        EXPECT_TRUE(visible(panels.recp, RECP_DISPRECORDEDVALUES));
        EXPECT_TRUE(visible(panels.recp, RECP_BUTTONSELRECFILE));
    }
}

TEST_F(RecorderTest, recordTimeIsIntervalTimesValuesInDaysHoursMinutesSeconds) {
    // The product is split from the largest unit down: 61 s x 61 is 3721 s, which is 1 h (3600 s)
    // and 121 s, so 2 min 1 s. In the last row 49708 days take 4294771200 s, and the 65025 s left
    // over are 18 h 3 min 45 s.
    const struct {
        int interval, values;
        int days, hours, minutes, seconds;
    } cases[] = {
        {1, 3, 0, 0, 0, 3},
        {3600, 48, 2, 0, 0, 0},
        {61, 61, 0, 1, 2, 1},
        {65535, 65535, 49708, 18, 3, 45}, // 4294836225 s: beyond 32 signed bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.interval) + " s x " + std::to_string(c.values));
        setRecording(c.interval, c.values);
        EXPECT_EQ(recp(RECP_DISPDAYS), c.days);
        EXPECT_EQ(recp(RECP_DISPHOURS), c.hours);
        EXPECT_EQ(recp(RECP_DISPMINUTES), c.minutes);
        EXPECT_EQ(recp(RECP_DISPSECONDS), c.seconds);
        // The settings alone already reset the progress: everything remains and nothing is
        // recorded, before any start.
        EXPECT_EQ(recp(RECP_DISPREMAINING), c.values);
        EXPECT_EQ(recp(RECP_DISPRECORDEDVALUES), 0);
    }
}

// ---------------------------------------------------------------------------------------------
// SELECT FILE

TEST_F(RecorderTest, newFileBeginsWithExactlyTheHeader) {
    const std::string file = path("new.dat");
    selectFile(VAL_NEW_FILE_SELECTED, file);
    // The header is on disk as soon as the file is selected, not only with the first record. The
    // whole content is compared, so an extra byte or a bare LF would fail.
    EXPECT_EQ(ReadAll(file), std::string(kHeader) + "\r\n");
    EXPECT_EQ(text(RECP_DISPRECFILE, panels.recp), file);
    // A new file brings up the file name popup and nothing else, neither a question nor a warning.
    ASSERT_EQ(popups.popups().size(), 1u);
    EXPECT_EQ(popups.popups()[0].title, "FILENAME!");
    EXPECT_EQ(popups.popups()[0].text, shell.proj_dir + "|record.dat");
}

TEST_F(RecorderTest, existingFileIsEmptiedAfterYesAndUntouchedAfterNo) {
    const std::string former = path("former.dat");
    const std::string existing = path("existing.dat");
    selectFile(VAL_NEW_FILE_SELECTED, former);
    WriteAll(existing, "lines of an earlier recording\r\n");

    // The answer has to be queued beforehand because the question is asked inside selectFile. 0
    // answers No, 1 answers Yes.
    popups.queueConfirm(0);
    // Drops the popups of the first selection, so that the count below covers this one alone.
    popups.clear();
    selectFile(VAL_EXISTING_FILE_SELECTED, existing);
    EXPECT_EQ(ReadAll(existing), "lines of an earlier recording\r\n");
    EXPECT_EQ(text(RECP_DISPRECFILE, panels.recp), former);
    ASSERT_EQ(popups.count(PopupRecord::Confirm), 1u);
    EXPECT_EQ(popups.last()->text, "File already exist! \nDo you want to select existing file?");
    // A manual record goes on into the file of the file box, not into the one declined.
    chooseMode(1);
    press(RECP_BUTTONMANUALRECORD, panels.recp);
    // The header and the one manual record.
    EXPECT_EQ(lines(former).size(), 2u);
    EXPECT_EQ(ReadAll(existing), "lines of an earlier recording\r\n");

    popups.queueConfirm(1);
    popups.clear();
    selectFile(VAL_EXISTING_FILE_SELECTED, existing);
    EXPECT_EQ(ReadAll(existing), std::string(kHeader) + "\r\n");
    EXPECT_EQ(text(RECP_DISPRECFILE, panels.recp), existing);
    // The warning about other programs follows only after Yes. The exact comparison also rules out
    // a second message.
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"ATTENTION!|" + kFileWarning});
}

TEST_F(RecorderTest, noFileOrAFileThatCannotBeBegunChangesNothing) {
    const std::string kept = path("kept.dat");
    // The test never creates this folder, so the file cannot be opened for writing.
    const std::string unwritable = path("nofolder/record.dat");
    const struct {
        const char* name;
        int result;
        std::string file;
        std::string message;
    } cases[] = {
        {"cancelled", VAL_NO_FILE_SELECTED, "",
         "ATTENTION!|No filename was choosen! \nRecording will not be done! "},
        {"folder missing", VAL_NEW_FILE_SELECTED, unwritable,
         "ATTENTION!| ATTENTION! \n \n Record file " + unwritable + " \n could not be written: "},
    };
    // A good file is selected first, so that there is a selection the failing cases could wrongly
    // replace.
    selectFile(VAL_NEW_FILE_SELECTED, kept);
    chooseMode(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        popups.clear();
        selectFile(c.result, c.file);
        EXPECT_EQ(text(RECP_DISPRECFILE, panels.recp), kept);
        const auto texts = messageTexts();
        ASSERT_EQ(texts.size(), 1u);
        // Only the beginning is compared, because the message about the unwritable file goes on
        // with a reason from the system.
        EXPECT_EQ(texts[0].substr(0, c.message.size()), c.message);
        // The lines still go to the file in the file box, also those of a recording that runs.
        EXPECT_EQ(recorder.recordPath, kept);
        press(RECP_BUTTONMANUALRECORD, panels.recp);
    }
    // The header and one manual record from each of the two cases, so neither failed selection
    // lost a line or emptied the file again.
    EXPECT_EQ(lines(kept).size(), 3u);
}

// ---------------------------------------------------------------------------------------------
// Recording

TEST_F(RecorderTest, threeValuesAtOneSecondWriteThreeLinesAndShowProgress) {
    const std::string file = path("three.dat");
    selectFile(VAL_NEW_FILE_SELECTED, file);
    setRecording(1, 3);
    EXPECT_EQ(recp(RECP_DISPSECONDS), 3);
    // Leaves only the popups of the recording itself, so that the first entry checked below is the
    // question asked at the start.
    popups.clear();

    // The fields start at -1, which none of the checks expects, so a callback that never ran shows
    // up as a failure.
    struct During {
        int remaining = -1, recorded = -1, recordSeconds = -1, modeDimmed = -1, startMode = -1,
            startColour = -1;
        std::string timeCaption, timeLeft;
    } during;
    // Armed before the start, because startRecord returns only when the recording is over. Each
    // line follows a wait of 1 s, so 1500 ms falls between the first line and the second.
    after(1500, [&] {
        during = {recp(RECP_DISPREMAINING),
                  recp(RECP_DISPRECORDEDVALUES),
                  recp(RECP_DISPSECONDS),
                  attribute(RECP_SELECTDATAREC, ATTR_DIMMED, panels.recp),
                  attribute(RECP_BUTTONSTARTRECORD, ATTR_CTRL_MODE, panels.recp),
                  startRecordColour(),
                  timeCaption(),
                  text(RECP_DISPTIMELEFT, panels.recp)};
    });
    const double start = Timer();
    startRecord();
    const double took = Timer() - start;

    // Half-way through the second wait: one line written, two to go, about 2 s left.
    EXPECT_EQ(during.recorded, 1);
    EXPECT_EQ(during.remaining, 2);
    EXPECT_EQ(during.timeLeft, "0 d 0 h 0 min 2 s");
    EXPECT_EQ(during.recordSeconds, 3) << "the record time of the settings, also during the recording";
    // While it records, the mode cannot be changed and the start button is a red indicator instead
    // of something to press.
    EXPECT_EQ(during.modeDimmed, 1);
    EXPECT_EQ(during.startMode, VAL_INDICATOR);
    EXPECT_EQ(during.startColour, 0xFF0000);
    EXPECT_EQ(during.timeCaption, "RECORD TIME");

    const auto written = lines(file);
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[0], kHeader);
    // Date, time and exactly seven values of one to five digits. regex_match must cover the whole
    // line, so a TAB at the end or a tenth column fails.
    const std::regex dataLine(
        "[0-1][0-9]-[0-3][0-9]-[0-9]{4}\t[0-2][0-9]:[0-5][0-9]:[0-5][0-9](\t[0-9]{1,5}){7}");
    for (std::size_t i = 1; i < written.size(); ++i)
        EXPECT_TRUE(std::regex_match(written[i], dataLine)) << written[i];
    // The last line holds the frame the panels show.
    const auto last = fields(written.back());
    // The order has to follow the columns of the file: entry i is compared with field 2 + i,
    // behind date and time. RECP_DISPTEMP, the last with i = 6, is field 8.
    const int shown[] = {RECP_DISPRED, RECP_DISPGREEN, RECP_DISPBLUE, RECP_DISPX,
                         RECP_DISPY,   RECP_DISPINT,   RECP_DISPTEMP};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(last[2 + i], std::to_string(recp(shown[i]))) << "column " << 2 + i;

    EXPECT_EQ(recp(RECP_DISPRECORDEDVALUES), 3);
    EXPECT_EQ(recp(RECP_DISPREMAINING), 0);
    EXPECT_EQ(recp(RECP_DISPSECONDS), 3) << "the record time of the settings, as before the start";
    // One request for each line, with no extra one at the start or the end.
    EXPECT_EQ(recordRequests(), 3);
    // Three intervals of 1 s; the exact period is the benchmark's business, a busy machine may add to it.
    EXPECT_GE(took, 2.9);
    EXPECT_LT(took, 4.5);
    EXPECT_EQ(popups.popups()[0].text, "Are you sure, that you have selected the right file name?");
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"ATTENTION!|" + kFileWarning, kFileSaved}));
    // Editable again afterwards.
    EXPECT_EQ(attribute(RECP_SELECTDATAREC, ATTR_DIMMED, panels.recp), 0);
    EXPECT_EQ(attribute(RECP_BUTTONSTARTRECORD, ATTR_CTRL_MODE, panels.recp), VAL_HOT);
    EXPECT_EQ(attribute(RECP_EDITRECVAL, ATTR_CTRL_MODE, panels.recp), VAL_HOT);
    EXPECT_EQ(startRecordColour(), 0xE0E0E0);
    EXPECT_EQ(timeCaption(), "RECORD TIME");
    EXPECT_EQ(text(RECP_DISPTIMELEFT, panels.recp), "") << "no recording runs";
    // Drawn with the graph panel closed.
    EXPECT_FALSE(panelShown(panels.graphp));
    // The x values count the records from 0, not the seconds.
    EXPECT_EQ(recorderGraph.curveX, (std::vector<uint16_t>{0, 1, 2}));
    int plots = 0;
    GetGraphPlotCount(panels.graphp, GRAPHP_GRAPHTEMP, plots);
    // Three values still make a single plot, so the plots do not pile up with each new record.
    EXPECT_EQ(plots, 1);
}

TEST_F(RecorderTest, answeringNoToTheFileQuestionRecordsNothing) {
    const std::string file = path("no.dat");
    selectFile(VAL_NEW_FILE_SELECTED, file);
    popups.queueConfirm(0);
    press(RECP_BUTTONSTARTRECORD, panels.recp);
    // Only the header that the selection wrote.
    EXPECT_EQ(lines(file).size(), 1u);
    EXPECT_EQ(recordRequests(), 0);
}

TEST_F(RecorderTest, stopDuringTheSecondWaitWritesThatLineAndEnds) {
    const std::string file = path("stopped.dat");
    selectFile(VAL_NEW_FILE_SELECTED, file);
    setRecording(1, 5);
    // The first line is written after 1 s, so the stop comes halfway through the wait for the
    // second.
    after(1500, [&] { press(RECP_BUTTONSTOPRECORD, panels.recp); });
    const double start = Timer();
    startRecord();
    // Without the early end the second wait would last until 2 s. The limit of 1.8 s lies between
    // that and the stop at 1.5 s.
    EXPECT_LT(Timer() - start, 1.8); // the wait ends at once
    // The header, the line from 1 s and the one taken at the stop. Stopping cuts the wait short
    // but not the record that belongs to it.
    EXPECT_EQ(lines(file).size(), 3u);
    EXPECT_EQ(recp(RECP_DISPRECORDEDVALUES), 2);
    EXPECT_EQ(recp(RECP_DISPREMAINING), 3);
    EXPECT_EQ(recp(RECP_DISPSECONDS), 5) << "the record time of the settings, as before the start";
    EXPECT_EQ(timeCaption(), "RECORD TIME");
    EXPECT_EQ(recordRequests(), 2);
    EXPECT_EQ(messageTexts().back(), kFileSaved);
}

TEST_F(RecorderTest, timeoutOnTheFirstRequestWritesNoLine) {
    const std::string file = path("timeout.dat");
    selectFile(VAL_NEW_FILE_SELECTED, file);
    setRecording(1, 3);
    // Only the record order goes unanswered; the fault leaves other orders alone.
    server.setFaults(FaultPlan{.noAnswer = true, .onlyOrder = ORDER_RECORD});
    popups.clear();
    startRecord();
    EXPECT_EQ(lines(file).size(), 1u);
    EXPECT_EQ(recp(RECP_DISPRECORDEDVALUES), 0);
    // The recording ends with the first time-out and does not ask again for the remaining values.
    EXPECT_EQ(recordRequests(), 1);
    EXPECT_EQ(text(PANEL_STATUS), "TIMEOUT");
    const auto texts = messageTexts();
    // The file warning, the time-out and the closing message, which appears even though the file
    // holds no more than its header.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1], std::string(Program().linkData.version) + "|" + InfoTimeoutVer);
    EXPECT_EQ(texts[2], kFileSaved);
}

TEST_F(RecorderTest, failedWriteStopsTheRecordingAndNamesTheFile) {
    const struct {
        const char* name;
        std::string file;
        bool removeDuringSecondWait;
        int recorded;
        const char* reason;
    } cases[] = {
        {"disk full", "/dev/full", false, 0, "No space left on device"},
        {"file removed", path("removed.dat"), true, 1, "The file does not exist."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Selecting a file writes its header, which /dev/full refuses, and a file that cannot be
        // begun does not reach the file box. Its name is therefore put there directly.
        if (c.removeDuringSecondWait)
            selectFile(VAL_NEW_FILE_SELECTED, c.file);
        else
            SetCtrlVal(panels.recp, RECP_DISPRECFILE, c.file); // as if chosen earlier
        setRecording(1, 5);
        // At 1.5 s the first line is written and the second still to come, so one record counts
        // and the next write finds no file.
        if (c.removeDuringSecondWait) after(1500, [&] { QFile::remove(QString::fromStdString(c.file)); });
        // Both cases share one sensor, so its requests are counted afresh for each.
        sensor.clearReceived();
        popups.clear();
        startRecord();
        EXPECT_EQ(recp(RECP_DISPRECORDEDVALUES), c.recorded);
        // The value is fetched before it is written, so the line that failed has cost a request
        // too.
        EXPECT_EQ(recordRequests(), c.recorded + 1);
        EXPECT_EQ(shell.recorderRun, 0);
        const auto texts = messageTexts();
        // The file warning and the failure. The message that the file was saved must not follow a
        // failed write.
        ASSERT_EQ(texts.size(), 2u);
        // rfind with position 0 can match only at the beginning, which makes this a test for the
        // prefix.
        EXPECT_EQ(texts[1].rfind(
                      "ATTENTION!| ATTENTION! \n \n Record file " + c.file + " \n could not be written: ", 0),
                  0u)
            << texts[1];
        EXPECT_NE(texts[1].find("Recording has been stopped."), std::string::npos);
        EXPECT_NE(texts[1].find(c.reason), std::string::npos) << texts[1];
        // Not brought back as a file without its header.
        if (c.removeDuringSecondWait) {
            EXPECT_FALSE(QFile::exists(QString::fromStdString(c.file)));
        }
    }
}

// The disk fills up in the middle of a line: the recording stops with the system's reason, the file
// ends with its last whole line, and the command-line export takes every line that was kept.
TEST_F(RecorderTest, diskFullMidLineKeepsEveryWholeLineForTheExport) {
    const std::string file = path("full.dat");
    selectFile(VAL_NEW_FILE_SELECTED, file);
    setRecording(1, 2);
    startRecord();
    const std::string kept = ReadAll(file);
    ASSERT_EQ(lines(file).size(), 3u);
    // The length of the last line with its CR LF. The search starts at size - 3 to pass over the
    // final CR LF and find the one before. With 100 bytes and that one at 58, the last line begins
    // at 60 and has 100 - 58 - 2 = 40 bytes.
    const std::size_t lineBytes = kept.size() - kept.rfind("\r\n", kept.size() - 3) - 2;

    popups.clear();
    {
        // Lasts for this block only, so the export further down can write its file without the
        // limit.
        hue3::test::FileSizeLimit limit(kept.size() + lineBytes / 2); // the next line is cut in half
        // Sets the counters back to zero, so the 0 expected below belongs to this second recording
        // and not to the two lines kept from the first.
        setRecording(1, 3);
        startRecord();
    }
    EXPECT_EQ(recp(RECP_DISPRECORDEDVALUES), 0);
    // The limit leaves room for half a line, so equal content means that the half line was taken
    // off again. It also shows that a new start appends to the file instead of emptying it.
    EXPECT_EQ(ReadAll(file), kept);
    const auto texts = messageTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[1].find("could not be written: File too large"), std::string::npos) << texts[1];

    QProcess exporter;
    exporter.start(QCoreApplication::applicationDirPath() + "/Hue3-Voruv",
                   {"--export-csv", QString::fromStdString(file), dir.filePath("full.csv")});
    // Also false when the program could not be started, so the exit code is looked at only after a
    // real run.
    ASSERT_TRUE(exporter.waitForFinished(10000));
    EXPECT_EQ(exporter.exitCode(), 0) << exporter.readAllStandardError().toStdString();
    // The CSV header and the two whole lines.
    EXPECT_EQ(hue3::test::CrLfLines(path("full.csv")).size(), 3u);
}

// ---------------------------------------------------------------------------------------------
// Manual mode

TEST_F(RecorderTest, manualRecordsCountFromZeroAndHoldTheLastFrame) {
    const std::string file = path("manual.dat");
    selectFile(VAL_NEW_FILE_SELECTED, file);
    // Stands for the count left by an earlier recording, which choosing the manual mode has to
    // reset.
    recorder.recordCount = 7;
    chooseMode(1);
    EXPECT_EQ(recp(RECP_DISPRECORDEDVALUES), 0);

    // No frame yet: the values of start-up.
    for (int n = 1; n <= 3; ++n) {
        press(RECP_BUTTONMANUALRECORD, panels.recp);
        EXPECT_EQ(recp(RECP_DISPRECORDEDVALUES), n);
    }
    auto written = lines(file);
    ASSERT_EQ(written.size(), 4u);
    // The date takes 10 characters, the TAB 1 and the time 8, so position 19 is the TAB before the
    // first value.
    EXPECT_EQ(written[3].substr(19), "\t0\t0\t0\t0\t0\t0\t0");
    // A manual record writes the values already held and asks the sensor for nothing.
    EXPECT_EQ(recordRequests(), 0);

    // While polling: the frame polling last showed; polling itself writes nothing.
    std::string duringPoll;
    // Both callbacks are armed before polling starts, because that press returns only once polling
    // has been stopped.
    after(400, [&] {
        press(RECP_BUTTONMANUALRECORD, panels.recp);
        duringPoll = std::to_string(recp(RECP_DISPRED));
    });
    after(700, [&] { press(RECP_BUTTONSTOPPOLLING, panels.recp); });
    press(RECP_BUTTONSTARTPOLLING, panels.recp);
    EXPECT_EQ(shell.recorderRun, 0);
    written = lines(file);
    // The header, the three records from before and the single one taken while polling.
    ASSERT_EQ(written.size(), 5u);
    EXPECT_EQ(fields(written[4])[2], duringPoll);
    EXPECT_EQ(recp(RECP_DISPRECORDEDVALUES), 4);
    // About one request per 50 ms pause plus the exchange, as GO polls; MANUAL RECORD may hold the
    // loop for what is left of the quiet time behind its frame.
    EXPECT_GE(recordRequests(), (700 - kKeptAnswerSettleMs) / (50 + 10) - 1);
    // At most one request per 50 ms pause makes 14 in 700 ms, and 2 more are allowed for the
    // edges.
    EXPECT_LE(recordRequests(), 700 / 50 + 2);
    EXPECT_EQ(attribute(RECP_BUTTONSTARTPOLLING, ATTR_DIMMED, panels.recp), 0);
    // Counts the four manual records; the polled frames do not move the graph on.
    EXPECT_EQ(recorderGraph.xCounter, 4);
}

TEST_F(RecorderTest, manualRecordThatCannotBeWrittenIsNotCounted) {
    chooseMode(1);
    SetCtrlVal(panels.recp, RECP_DISPRECFILE, "/dev/full");
    press(RECP_BUTTONMANUALRECORD, panels.recp);
    EXPECT_EQ(recp(RECP_DISPRECORDEDVALUES), 0);
    ASSERT_EQ(popups.count(PopupRecord::Message), 1u);
    EXPECT_NE(popups.last()->text.find("Record file /dev/full"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Calculation mode s/i

TEST_F(RecorderTest, siModeKeepsTheHeaderAndRecordsSiAndM) {
    // Starts from the sensor's present words, so that only the calculation mode differs.
    ImageWords words = sensor.ram();
    words[10] = 1; // calcmode: s/i with M
    setSensorWords(words);
    const std::string file = path("si.dat");
    selectFile(VAL_NEW_FILE_SELECTED, file);
    setRecording(1, 1);
    startRecord();
    const auto written = lines(file);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], kHeader);
    const auto values = fields(written[1]);
    // With a single record, the frame held in frameVars is the one that was written, so file and
    // variables can be compared directly.
    EXPECT_EQ(values[5], std::to_string(frameVars.dataX));   // s
    EXPECT_EQ(values[6], std::to_string(frameVars.dataY));   // i
    EXPECT_EQ(values[7], std::to_string(frameVars.dataINT)); // M
    EXPECT_EQ(values[8], std::to_string(frameVars.dataTEMP));
    // s reaches beyond the 12 bits of X: the graph's range takes it.
    int mode = 0;
    double low = 0, high = 0;
    GetAxisScalingMode(panels.graphp, GRAPHP_GRAPHX, VAL_LEFT_YAXIS, mode, low, high);
    EXPECT_GE(high, frameVars.dataX);
}

} // namespace
