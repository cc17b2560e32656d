// SPDX-License-Identifier: Apache-2.0
#include "bridge/datastorage.h"

#include "link/parameterfile.h"

#include <filesystem>

// Keeps each sensor's set in a file whose name path() derives for load and save alike. Both copy
// between ImageWords and the plain array parameterfile works on; the copies check no bounds, so
// the two must have the same number of words.
std::string DataStorage::path(const std::string& sensor) const {
    return (std::filesystem::path(folder_) / (sensor + ".dat")).string();
}

std::optional<ImageWords> DataStorage::load(const std::string& sensor, std::string& error) const {
    const std::string file = path(sensor);
    std::error_code ec;
    // A file that cannot be looked up counts as nothing stored. error is left untouched here, so a
    // caller can tell this from a bad file only if error was empty before the call.
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    uint16_t words[parameterfile::kWords] = {};
    const parameterfile::Result r = parameterfile::Load(file, words);
    if (!r.ok) {
        error = file + ": " + r.error;
        return std::nullopt;
    }
    ImageWords image{};
    std::copy(std::begin(words), std::end(words), image.begin());
    return image;
}

bool DataStorage::save(const std::string& sensor, const ImageWords& image, std::string& error) const {
    uint16_t words[parameterfile::kWords] = {};
    std::copy(image.begin(), image.end(), std::begin(words));
    const parameterfile::Result r = parameterfile::Save(path(sensor), words);
    if (!r.ok) error = path(sensor) + ": " + r.error;
    return r.ok;
}
