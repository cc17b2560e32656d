// SPDX-License-Identifier: Apache-2.0
// The sets data storage keeps, one parameter file per sensor (NAME.dat in the storage folder), in the
// format SEND to FILE and `hue3ctl get` write, so a stored set can be read, compared and sent by hand.
#pragma once

#include "link/sensortransactions.h"

#include <optional>
#include <string>

class DataStorage {
public:
    explicit DataStorage(std::string folder) : folder_(std::move(folder)) {}

    std::string path(const std::string& sensor) const;
    // The stored set of SENSOR; none when nothing is stored, or with ERROR when the file is there
    // but no parameter file.
    std::optional<ImageWords> load(const std::string& sensor, std::string& error) const;
    // Stores IMAGE as SENSOR's set: written beside the old file and renamed over it, so that a crash
    // never leaves half a file. False with the reason.
    bool save(const std::string& sensor, const ImageWords& image, std::string& error) const;

private:
    std::string folder_;
};
