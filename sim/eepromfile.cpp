// SPDX-License-Identifier: Apache-2.0
#include "sim/eepromfile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <vector>

// Keeps the simulated sensor's EEPROM as text, image words first and factors after them, an order
// that loading and saving must share. Loading collects the words in a local list and copies them
// out only when every line and the total count fit, so a failed load leaves image and factors as
// they were. Saving reports failure by its result alone, without a reason.
bool LoadEepromFile(const std::string& path, ImageWords& image, FactorWords& factors, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::vector<uint16_t> words;
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
        // The whole line must be one number: "12x" stops short of the end, "-1" does not parse as
        // unsigned, and 65536 passes 16 bits.
        if (ec != std::errc() || end != line.data() + line.size() || value > 0xFFFF) {
            error = path + ": not a 16-bit word: " + line;
            return false;
        }
        words.push_back(static_cast<uint16_t>(value));
    }
    if (words.size() != image.size() + factors.size()) {
        error = path + ": expected " + std::to_string(image.size() + factors.size()) + " words, found " +
                std::to_string(words.size());
        return false;
    }
    std::copy_n(words.begin(), image.size(), image.begin());
    std::copy_n(words.begin() + image.size(), factors.size(), factors.begin());
    return true;
}

bool SaveEepromFile(const std::string& path, const ImageWords& image, const FactorWords& factors) {
    // Written beside the old file and renamed over it, so a crash never leaves half an EEPROM.
    const std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << "# hue3-sensor-sim EEPROM: 202 image words, then calibration factors red, green, blue\n";
        for (uint16_t w : image)
            out << w << '\n';
        for (uint16_t f : factors)
            out << f << '\n';
        // A failed open or a full disk shows here, before the rename, so the old file survives it.
        if (!out.flush()) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}
