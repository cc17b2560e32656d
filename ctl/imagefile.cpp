// SPDX-License-Identifier: Apache-2.0
#include "ctl/imagefile.h"

#include "link/parameterfile.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>

namespace ctl {

namespace {

using FileWords = std::uint16_t[parameterfile::kWords];
// The copies below run from the first to the last word of one array into the other with no check
// of the target's size, so both must hold the same number of words.
static_assert(parameterfile::kWords == kImageWords);

struct StdinImage {
    parameterfile::Result result;
    ImageWords image{};
};

// The stream can be consumed only once, so the first call parses it and keeps the words and the
// result, a failure included; each later load of "-" gets that same outcome.
const StdinImage& ReadStdinOnce() {
    static std::optional<StdinImage> once;
    if (!once) {
        once.emplace();
        FileWords words = {};
        once->result = parameterfile::Read(std::cin, words);
        std::copy(std::begin(words), std::end(words), once->image.begin());
    }
    return *once;
}

} // namespace

bool LoadImageFile(const std::string& path, ImageWords& image, std::string& error) {
    parameterfile::Result result;
    if (path == "-") {
        const StdinImage& in = ReadStdinOnce();
        result = in.result;
        // Copied only on success, so after a failed load the caller's image still holds what it
        // held before.
        if (result.ok) image = in.image;
    } else {
        FileWords words = {};
        result = parameterfile::Load(path, words);
        if (result.ok) std::copy(std::begin(words), std::end(words), image.begin());
    }
    if (!result.ok)
        error =
            "parameter file " + std::string(path == "-" ? "on standard input" : path) + ": " + result.error;
    return result.ok;
}

bool SaveImageFile(const std::string& path, const ImageWords& image, std::string& error) {
    FileWords words;
    std::copy(image.begin(), image.end(), std::begin(words));
    if (path == "-") {
        const std::string text = parameterfile::Text(words);
        // Output to stdout is buffered, so a full disk or a closed pipe may show only at the
        // flush; without it a lost file would count as written.
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
            error = "standard output cannot be written";
            return false;
        }
        return true;
    }
    const parameterfile::Result result = parameterfile::Save(path, words);
    if (!result.ok) error = "parameter file " + path + ": " + result.error;
    return result.ok;
}

} // namespace ctl
