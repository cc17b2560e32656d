// SPDX-License-Identifier: Apache-2.0
// What a set/params request asks to change: parameter words by name and teach-row words by row, each
// checked against the word's range before anything is sent.
#pragma once

#include "link/sensortransactions.h"

#include <QJsonObject>

#include <cstddef>
#include <string>
#include <vector>

struct WordValue {
    std::size_t index; // in the image
    uint16_t value;
};

struct ParamsRequest {
    std::vector<WordValue> words;
    bool store = false;
};

// The request's keys besides the words: the id it is answered with and the client it names.
inline constexpr const char* kIdKey = "id";
inline constexpr const char* kClientKey = "client";
inline constexpr const char* kStoreKey = "store";

// "power", ... (the sixteen names), "rows": [{"row", "x", "y", "cto", "int", "ito" or "s", "i",
// "sito", "m", "mto", "group"}, ...], "store". False with the reason: an unknown name, a value that
// is no whole number in the word's range, a row outside 0-30, a word given twice, nothing to do.
bool ParseParamsRequest(const QJsonObject& request, ParamsRequest& out, std::string& error);

// "store" when given: true or false; false with the reason when it is something else.
bool ParseStore(const QJsonObject& request, bool& store, std::string& error);

// value for image word index, checked against the word's range as a request's words are; false with
// the reason, which names the word as what, when it is out of range.
bool CheckWordValue(std::size_t index, uint64_t value, const std::string& what, uint16_t& out,
                    std::string& error);

void ApplyWords(const std::vector<WordValue>& words, ImageWords& image);
