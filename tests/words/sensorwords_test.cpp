// SPDX-License-Identifier: Apache-2.0
// Every program's output of one data frame and one parameter set, held against the table of the
// sensor's words: each field under the name that output gives it, with the value of its word, and
// nothing else; and the calculation mode read the same way everywhere.
#include "bridge/payloads.h"
#include "calib/calibframe.h"
#include "common/core/programstate.h"
#include "ctl/ctlformat.h"
#include "ctl/separationreport.h"
#include "link/imagewords.h"
#include "link/sensorwords.h"
#include "scope/live/livedisplay.h"
#include "scope/recorder/recorder.h"
#include "scope/recorder/recordfile.h"
#include "scope/recorder/recordloop.h"
#include "scope/voruvstate.h"
#include "sim/sensormodel.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

namespace {

using Output = std::map<std::string, long>;

// Every word its own value, so that a field read from the wrong word shows.
DataWords TheFrame() {
    // Word 0 holds 1000, word 1 holds 1037, word 2 holds 1074 and so on.
    DataWords words{};
    for (std::size_t w = 0; w < kDataWords; ++w)
        words[w] = static_cast<uint16_t>(1000 + 37 * w);
    return words;
}

ImageWords TheParameterSet(uint16_t calcmode) {
    ImageWords image{};
    for (std::size_t w = 0; w < kImageWords; ++w)
        image[w] = static_cast<uint16_t>(3 + 7 * w);
    // Set after the loop, which writes this word too; set earlier, the mode asked for would be
    // overwritten.
    image[kCalcmodeWord] = calcmode;
    return image;
}

std::vector<std::string> Split(const std::string& line, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(line);
    // With a space as separator, empty parts are dropped, so columns padded with runs of spaces
    // still split cleanly. With a comma or a TAB an empty part is kept, so "a,,b" gives three
    // parts and later values stay under their own names.
    for (std::string part; std::getline(in, part, separator);)
        if (separator != ' ' || !part.empty()) parts.push_back(part);
    return parts;
}

// A header line and a value line side by side, the first `skip` columns left out.
Output Columns(const std::string& header, const std::string& line, char separator, std::size_t skip) {
    const auto names = Split(header, separator);
    const auto values = Split(line, separator);
    Output out;
    // Stops at the end of the shorter list. std::stol throws on a cell that does not start with a
    // number, so text columns have to be covered by `skip`.
    for (std::size_t i = skip; i < names.size() && i < values.size(); ++i)
        out[names[i]] = std::stol(values[i]);
    // Pairing stops at the shorter list, so a surplus column would go unnoticed. This extra key
    // matches no field name and makes the comparison of the maps fail.
    if (names.size() != values.size()) out["(columns and values differ in number)"] = 0;
    return out;
}

Output JsonNumbers(const QJsonObject& o, std::initializer_list<const char*> skip) {
    Output out;
    // A value that is not an integer becomes -1, which no 16-bit word can equal, so it shows up as
    // a difference instead of being passed over.
    for (auto it = o.begin(); it != o.end(); ++it)
        if (std::find(skip.begin(), skip.end(), it.key().toStdString()) == skip.end())
            out[it.key().toStdString()] = it.value().toInteger(-1);
    return out;
}

// Takes off the whole run of line ends, so "12\r\n" becomes "12". Left on, the line end would
// become part of the last column's name in the header.
std::string Chomp(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// A program's struct of frame values: which of its members holds which field, by the field's index.
template <typename Struct> struct Member {
    uint16_t DataFrame::*field;
    uint16_t Struct::*member;
};
// These structs have no printed names, so each value goes under "#" and the index of its field in
// kFrameFields. StructKey builds the same keys for the expected side, and the two must stay in
// step.
template <typename Struct, std::size_t N>
Output StructFields(const Struct& s, const Member<Struct> (&members)[N]) {
    Output out;
    for (const auto& m : members)
        for (std::size_t i = 0; i < kFrameFields.size(); ++i)
            if (kFrameFields[i].value == m.field) out["#" + std::to_string(i)] = s.*m.member;
    return out;
}
// The returned function keeps a reference to the member table, so the table must outlive it; the
// tables passed here have static storage. The index comes from pointer subtraction, so `f` has to
// be an element of kFrameFields itself, not a copy.
template <typename Struct, std::size_t N>
std::function<std::string(const FrameField&)> StructKey(const Member<Struct> (&members)[N]) {
    return [&members](const FrameField& f) -> std::string {
        for (const auto& m : members)
            if (m.field == f.value) return "#" + std::to_string(&f - kFrameFields.data());
        // A field that no member holds gets an empty key, which the test reads as left out of this
        // output.
        return {};
    };
}

// The live display and the calibration tool keep their own names for the fields they show.
constexpr Member<FrameVars> kLiveMembers[] = {
    {&DataFrame::red, &FrameVars::dataR},       {&DataFrame::green, &FrameVars::dataG},
    {&DataFrame::blue, &FrameVars::dataB},      {&DataFrame::xs, &FrameVars::dataX},
    {&DataFrame::yi, &FrameVars::dataY},        {&DataFrame::intm, &FrameVars::dataINT},
    {&DataFrame::cno, &FrameVars::dataCOL},     {&DataFrame::temp, &FrameVars::dataTEMP},
    {&DataFrame::group, &FrameVars::dataGROUP},
};
// Holds the raw colour values but not temp or group; for the live display it is the other way
// round.
constexpr Member<calib::CalibFrame> kCalibMembers[] = {
    {&DataFrame::red, &calib::CalibFrame::dataR},         {&DataFrame::green, &calib::CalibFrame::dataG},
    {&DataFrame::blue, &calib::CalibFrame::dataB},        {&DataFrame::xs, &calib::CalibFrame::dataX},
    {&DataFrame::yi, &calib::CalibFrame::dataY},          {&DataFrame::intm, &calib::CalibFrame::dataINT},
    {&DataFrame::cno, &calib::CalibFrame::dataCOL},       {&DataFrame::rawRed, &calib::CalibFrame::dataRawR},
    {&DataFrame::rawGreen, &calib::CalibFrame::dataRawG}, {&DataFrame::rawBlue, &calib::CalibFrame::dataRawB},
};

// Sends the words through the recorder into a temporary file and reads the result back. It works
// on Program(), so the caller must have set up a current program first.
Output RecordFileOf(const DataWords& words) {
    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).filePath("record.txt").toStdString();
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray::fromStdString(recordfile::HeaderLine()));
    // Closing flushes the header to disk before the recorder writes to the same path, so the
    // header is the first line read back and the record the second.
    file.close();
    std::copy(words.begin(), words.end(), Program().linkData.databuf);
    CopyDatatoVars();
    recorder.recordPath = path;
    // A failed write comes back as an entry of its own, so the recorder's error text appears in
    // the failed comparison.
    if (!WriteRecordLine()) return {{"(not written: " + recorder.writeError + ")", 0}};
    file.open(QIODevice::ReadOnly);
    const std::string header = Chomp(file.readLine().toStdString());
    const std::string line = Chomp(file.readLine().toStdString());
    return Columns(header.substr(0, header.size() - 1), line, '\t', 2); // the header ends in a TAB
}

// `read` runs the program's own output code and `key` says where the table expects each field, so
// the two sides of the comparison come from different sources.
struct FrameCase {
    const char* output;
    std::function<Output(const DataWords&)> read;
    std::function<std::string(const FrameField&)> key; // empty: the output leaves the field out
};

// A null name in the table means the output does not carry the field. It becomes an empty string
// here, because building a std::string from a null pointer is undefined.
std::string Named(const char* name) {
    return name ? name : "";
}

const FrameCase kFrameCases[] = {
    {"hue3ctl text",
     [](const DataWords& w) {
         // Header and line must be asked for with the same options, or their columns would not
         // pair up. The skipped first column holds the "T" given as time, which is not a number.
         return Columns(Chomp(ctl::FrameTextHeader(0)),
                        Chomp(ctl::FrameTextLine("T", DecodeFrame(w.data()), "", 0)), ' ', 1);
     },
     [](const FrameField& f) { return Named(f.column); }},
    {"hue3ctl CSV",
     [](const DataWords& w) {
         return Columns(Chomp(ctl::FrameCsvHeader(false)),
                        Chomp(ctl::FrameCsvLine("T", DecodeFrame(w.data()), "", false)), ',', 1);
     },
     [](const FrameField& f) { return Named(f.csvColumn); }},
    {"hue3ctl JSON",
     [](const DataWords& w) { return JsonNumbers(ctl::FrameJson("T", DecodeFrame(w.data())), {"time"}); },
     [](const FrameField& f) { return Named(f.jsonKey); }},
    {"bridge MQTT frame",
     [](const DataWords& w) {
         const QByteArray payload = FramePayload(QDateTime::currentDateTimeUtc(), 1, ValuesOf(w), false);
         return JsonNumbers(QJsonDocument::fromJson(payload).object(), {"time", "seq", "calcmode"});
     },
     [](const FrameField& f) { return Named(f.mqttKey); }},
    {"bridge Modbus registers",
     [](const DataWords& w) {
         std::array<uint16_t, 14> block;
         block.fill(0xFFFF); // what FrameRegisters leaves alone
         FrameRegisters(ValuesOf(w), block.data());
         Output out;
         // Registers are keyed by their number, so a field with modbusRegister 3 is expected under
         // "3". A register still at 0xFFFF counts as not written, so a frame used here must not
         // carry that value in a field.
         for (std::size_t r = 0; r < block.size(); ++r)
             if (block[r] != 0xFFFF) out[std::to_string(r)] = block[r];
         return out;
     },
     [](const FrameField& f) { return f.modbusRegister >= 0 ? std::to_string(f.modbusRegister) : ""; }},
    {"recorder file", RecordFileOf, [](const FrameField& f) { return f.recorded ? Named(f.csvColumn) : ""; }},
    {"live display",
     [](const DataWords& w) {
         // The copy has to come first: CopyDatatoVars takes the frame from the link's buffer into
         // frameVars, which is read next.
         std::copy(w.begin(), w.end(), Program().linkData.databuf);
         CopyDatatoVars();
         return StructFields(frameVars, kLiveMembers);
     },
     StructKey(kLiveMembers)},
    {"calibration tool",
     [](const DataWords& w) { return StructFields(calib::FrameOfData(w.data()), kCalibMembers); },
     StructKey(kCalibMembers)},
};

TEST(SensorWordsTest, everyOutputOfAFrameShowsEachFieldByItsNameWithTheValueOfItsWord) {
    // Needed before the loop, since the recorder and live display cases write into Program().
    ProgramState program; // the operator program's, for its live display and recorder
    const CurrentProgram current(program);
    const DataWords words = TheFrame();
    for (const FrameCase& c : kFrameCases) {
        SCOPED_TRACE(c.output);
        Output expected;
        for (const FrameField& f : kFrameFields)
            if (const std::string key = c.key(f); !key.empty()) expected[key] = words[f.word];
        // Without this, a key function that named no field at all would match an output that is
        // empty too.
        EXPECT_FALSE(expected.empty());
        // Comparing whole maps catches a wrong value, an absent field and an extra one alike.
        EXPECT_EQ(c.read(words), expected);
    }
}

TEST(SensorWordsTest, theSimulatorsFrameCarriesEachFieldInItsWord) {
    DataFrame f;
    for (std::size_t i = 0; i < kFrameFields.size(); ++i)
        f.*kFrameFields[i].value = static_cast<uint16_t>(500 + i);
    DataWords words;
    // Filled with a value other than zero, so the zeros checked below must have been written by
    // EncodeFrame and not left over.
    words.fill(0xFFFF);
    EncodeFrame(f, words.data());
    // The round trip shows that encoder and decoder agree. That the decoder reads the right words
    // is held against the table by the frame test above.
    EXPECT_EQ(DecodeFrame(words.data()), f);
    for (std::size_t w = 12; w < kDataWords; ++w)
        EXPECT_EQ(words[w], 0) << "word " << w << " names no field";

    // The simulator's colour number and group come from the row its point lies in.
    ImageWords image{};
    image[kMaxcolnoWord] = 3;
    image[kColorgroupWord] = 1;
    const std::array<uint16_t, 3> point = {1200, 1500, 900};
    // Row 2 gets exactly the point's X, Y and intensity, with 10 in its CTO and ITO words, while
    // the other rows stay zero; so 2 is the expected answer.
    image[RowWordOf(2, kRowX)] = point[0];
    image[RowWordOf(2, kRowY)] = point[1];
    image[RowWordOf(2, kRowCto)] = 10;
    image[RowWordOf(2, kRowInt)] = point[2];
    image[RowWordOf(2, kRowIto)] = 10;
    image[GroupWordOf(2)] = 6;
    EXPECT_EQ(EvaluateColour(image, point, point[2]), 2);
}

// The row words of one parameter set under the names each output gives them.
struct ImageCase {
    const char* output;
    std::function<Output(const ImageWords&)> read;
    // The mode is passed in because the names of the row words depend on it. Unlike a frame's
    // fields, every word must have a name here.
    std::function<std::string(std::size_t index, CalcMode mode)> key;
};

// The same word names recur in each row, so the row number is needed to keep the keys apart.
std::string RowPrefix(std::size_t row) {
    return "row " + std::to_string(row) + " ";
}

std::string Lower(std::string s) {
    // The cast to unsigned char matters: std::tolower is undefined for negative values other than
    // EOF.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

const ImageCase kImageCases[] = {
    {"hue3ctl word names",
     [](const ImageWords& image) {
         Output out;
         // Should two words be given one name, the later would replace the earlier and the map
         // would come out short of an entry.
         for (std::size_t i = 0; i < kImageWords; ++i)
             out[WordName(i, NamingOf(image))] = image[i];
         return out;
     },
     [](std::size_t i, CalcMode mode) -> std::string {
         // `k` indexes kParameterTable for a parameter and picks the word within the row for a row
         // word, so the kind has to be checked first.
         const ImageWordPlace p = PlaceOf(i);
         if (p.kind == ImageWordPlace::Parameter) return kParameterTable[p.k].name;
         if (p.kind == ImageWordPlace::Group) return "group of row " + std::to_string(p.row);
         return RowPrefix(p.row) + RowWordName(mode, p.k);
     }},
    {"bridge MQTT parameter set",
     [](const ImageWords& image) {
         const QJsonObject o =
             QJsonDocument::fromJson(ParamsPayload(QDateTime::currentDateTimeUtc(), image)).object();
         Output out = JsonNumbers(o, {"time", "mode", "rows"});
         // Flattens the nested rows into the keys of the expected map: "mto" in the object whose
         // "row" is 2 becomes "row 2 mto".
         for (const QJsonValue& v : o["rows"].toArray()) {
             const QJsonObject row = v.toObject();
             for (auto it = row.begin(); it != row.end(); ++it)
                 if (it.key() != "row")
                     out[RowPrefix(row["row"].toInt()) + it.key().toStdString()] = it->toInteger();
         }
         return out;
     },
     [](std::size_t i, CalcMode mode) -> std::string {
         const ImageWordPlace p = PlaceOf(i);
         if (p.kind == ImageWordPlace::Parameter) return kParameterTable[p.k].name;
         if (p.kind == ImageWordPlace::Group) return RowPrefix(p.row) + "group";
         return RowPrefix(p.row) + Lower(RowWordName(mode, p.k));
     }},
};

TEST(SensorWordsTest, everyOutputOfAParameterSetNamesEachWordAsTheTableDoes) {
    // Run in both modes, as the row words change their names with the mode while their positions
    // stay the same.
    for (const CalcMode mode : {CalcMode::XY, CalcMode::SI}) {
        const ImageWords image = TheParameterSet(static_cast<uint16_t>(mode));
        for (const ImageCase& c : kImageCases) {
            SCOPED_TRACE(std::string(c.output) + (mode == CalcMode::SI ? " s/i" : " X/Y"));
            Output expected;
            for (std::size_t i = 0; i < kImageWords; ++i)
                expected[c.key(i, mode)] = image[i];
            EXPECT_EQ(c.read(image), expected);
        }
    }
}

// s/i exactly when CALCMODE is 1; any other value is X/Y, in every program that reads the word.
TEST(SensorWordsTest, calcmodeIsSiOnlyWhenTheWordIsOne) {
    // 2 and 65535 are there to catch a reader that takes any non-zero word for s/i.
    const struct {
        uint16_t calcmode;
        bool si;
    } cases[] = {{0, false}, {1, true}, {2, false}, {65535, false}};
    const std::array<uint16_t, 3> cal = {2000, 1200, 600};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.calcmode);
        const ImageWords image = TheParameterSet(c.calcmode);
        const QJsonObject params =
            QJsonDocument::fromJson(ParamsPayload(QDateTime::currentDateTimeUtc(), image)).object();
        EXPECT_EQ(params["mode"].toString(), c.si ? "si" : "xy") << "bridge";
        // The bridge has to switch its row keys along with its mode text: "mto" appears in a row
        // only under s/i.
        EXPECT_EQ(params["rows"].toArray()[0].toObject().contains("mto"), c.si) << "bridge";
        EXPECT_EQ(NamingOf(image), c.si ? RowNaming::SI : RowNaming::XY) << "hue3ctl";
        EXPECT_EQ(ctl::SeparationOf(image, 10).siMode, c.si) << "hue3ctl separation";
        // The simulator returns coordinates and no mode, so results are compared: calcmode 2 or
        // 65535 must give what 0 gives.
        EXPECT_EQ(ColourCoordinates(cal, c.calcmode), ColourCoordinates(cal, c.si ? 1 : 0)) << "simulator";
    }
}

} // namespace
