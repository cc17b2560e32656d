// SPDX-License-Identifier: Apache-2.0
#include "bridge/paramsrequest.h"

#include "link/imagewords.h"
#include "link/sensorwords.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <set>

namespace {

// Turns a JSON write request into a list of word indices and values, and refuses it at the first
// problem. ParseParamsRequest() looks up parameter names itself and gives each entry of "rows" to
// ParseRow(); on both ways Value() checks the range and one shared Collector refuses a word named
// twice. After a failure the list may be partly filled, so it counts only when the result is true.
// CheckWordValue() applies the same ranges to a plain number, and ApplyWords() puts a list into an
// image.
struct Range {
    uint16_t low;
    uint16_t high;
};

// The ranges the operator program's controls allow, by parameter word; the free words take any.
constexpr Range kParameterRanges[kParameterWords] = {
    {0, 1000},                // power
    {0, 1},                   // pmode: STAT, DYN
    {0, 32768},               // average
    {0, 3},                   // evalmode
    {0, 65535},               // hold
    {0, 65535},               // intlim
    {0, kMaxColours}, {0, 2}, // outmode
    {0, 2},                   // trigger
    {0, 3},                   // exteach
    {0, 1},                   // calcmode: X/Y, s/i
    {0, 65535},               // dynwinlo
    {0, 65535},               // dynwinhi
    {0, 1},                   // colorgroup: off, on
    {0, 65535},               // frei15
    {0, 65535},               // frei16
};
constexpr Range kRowWordRange{0, 65535};
constexpr Range kGroupRange{0, 30}; // the group table's cells: both output modes

// Gives, for example, "row 3 group: 31 is not a whole number from 0 to 30".
std::string OutOfRange(const std::string& what, const std::string& given, Range range) {
    return what + ": " + given + " is not a whole number from " + std::to_string(range.low) + " to " +
           std::to_string(range.high);
}

// Takes JSON numbers only: 2 and 2.0 pass, 2.5 and the string "2" do not. The range is tested
// before the cast, because converting a double that does not fit is undefined in C++.
bool Value(const QJsonValue& v, const std::string& what, Range range, uint16_t& out, std::string& error) {
    const double d = v.toDouble(-1);
    if (!v.isDouble() || d != std::floor(d) || d < range.low || d > range.high) {
        // QJsonDocument writes only arrays and objects, so the value goes in as a list of one and
        // the brackets are cut off: ["5"] becomes "5", quotes included, which shows the sender
        // that a string was given.
        const QByteArray given = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
        error = OutOfRange(what, given.mid(1, given.size() - 2).toStdString(), range);
        return false;
    }
    out = static_cast<uint16_t>(d);
    return true;
}

// Refuses a second value for a word instead of letting the last one win. It goes by index, not by
// key, so two names of one word, such as x and s, also clash.
class Collector {
public:
    explicit Collector(ParamsRequest& out) : out_(out) {}
    bool add(std::size_t index, uint16_t value, std::string& error) {
        if (!seen_.insert(index).second) {
            error = WordName(index) + " is given twice";
            return false;
        }
        out_.words.push_back({index, value});
        return true;
    }

private:
    ParamsRequest& out_;
    std::set<std::size_t> seen_;
};

// A row word's key in either mode (x and s are one word).
bool RowWord(const QString& key, std::size_t& k) {
    // The key is compared as given with the names in lower case, so a key in capitals matches
    // none.
    for (int mode = 0; mode < 2; ++mode)
        for (std::size_t i = 0; i < kRowWords; ++i)
            if (key == QString::fromLatin1(kRowWordNames[mode][i]).toLower()) {
                k = i;
                return true;
            }
    return false;
}

bool ParseRow(const QJsonValue& v, Collector& words, std::string& error) {
    if (!v.isObject()) {
        error = "rows: each row must be an object with \"row\"";
        return false;
    }
    const QJsonObject o = v.toObject();
    uint16_t row = 0;
    if (!o.contains("row")) {
        error = "rows: a row without \"row\"";
        return false;
    }
    // Read ahead of the loop: QJsonObject goes through its keys in sorted order, so "group" would
    // come up before the row it belongs to is known.
    if (!Value(o["row"], "row", {0, static_cast<uint16_t>(kTeachRows - 1)}, row, error)) return false;
    const std::string where = "row " + std::to_string(row);
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString key = it.key();
        if (key == "row") continue;
        std::size_t k = 0;
        uint16_t value = 0;
        if (key == "group") {
            if (!Value(*it, where + " group", kGroupRange, value, error)) return false;
            if (!words.add(GroupWordOf(row), value, error)) return false;
        } else if (RowWord(key, k)) {
            if (!Value(*it, where + " " + key.toStdString(), kRowWordRange, value, error)) return false;
            if (!words.add(RowWordOf(row, k), value, error)) return false;
        } else {
            error = where + ": unknown name '" + key.toStdString() + "'";
            return false;
        }
    }
    return true;
}

} // namespace

// The result tells whether the request is well formed, not whether to store: a missing key is true
// with store false. 1 or "true" is an error and is not converted.
bool ParseStore(const QJsonObject& request, bool& store, std::string& error) {
    store = false;
    if (!request.contains(kStoreKey)) return true;
    if (!request[kStoreKey].isBool()) {
        error = "store must be true or false";
        return false;
    }
    store = request[kStoreKey].toBool();
    return true;
}

bool ParseParamsRequest(const QJsonObject& request, ParamsRequest& out, std::string& error) {
    out = {};
    // One for the whole request: two entries for row 3 may set different cells, but giving "group"
    // in both is refused.
    Collector words(out);
    if (!ParseStore(request, out.store, error)) return false;
    for (auto it = request.begin(); it != request.end(); ++it) {
        const std::string key = it.key().toStdString();
        // These go with the request and name no word of the image.
        if (key == kIdKey || key == kClientKey || key == kStoreKey) continue;
        if (key == "rows") {
            if (!it->isArray()) {
                error = "rows must be a list of rows";
                return false;
            }
            for (const QJsonValue& row : it->toArray())
                if (!ParseRow(row, words, error)) return false;
            continue;
        }
        const ParameterWord* p = nullptr;
        for (const ParameterWord& w : kParameterTable)
            if (key == w.name) p = &w;
        if (!p) {
            error = "unknown name '" + key + "'";
            return false;
        }
        uint16_t value = 0;
        if (!Value(*it, key, kParameterRanges[p->word], value, error)) return false;
        if (!words.add(p->word, value, error)) return false;
    }
    // "store": true alone is a valid request with no words; an empty "rows" list without it is
    // refused here.
    if (out.words.empty() && !out.store) {
        error = "nothing to change: give parameter names, rows or \"store\": true";
        return false;
    }
    return true;
}

// The value comes in 64 bits so that it is compared before it is narrowed: 65537 is refused, where
// a cast first would have made it 1.
bool CheckWordValue(std::size_t index, uint64_t value, const std::string& what, uint16_t& out,
                    std::string& error) {
    const ImageWordPlace place = PlaceOf(index);
    const Range range = place.kind == ImageWordPlace::Parameter ? kParameterRanges[place.k]
                        : place.kind == ImageWordPlace::Group   ? kGroupRange
                                                                : kRowWordRange;
    // An index beyond the image's known words is refused whatever its value.
    if (place.kind == ImageWordPlace::Beyond || value < range.low || value > range.high) {
        error = OutOfRange(what, std::to_string(value), range);
        return false;
    }
    out = static_cast<uint16_t>(value);
    return true;
}

// Words not in the list keep their value. The indices are used as they are, so they must already
// be valid for the image.
void ApplyWords(const std::vector<WordValue>& words, ImageWords& image) {
    for (const WordValue& w : words)
        image[w.index] = w.value;
}
