// SPDX-License-Identifier: Apache-2.0
// Bytes from a file or a sensor quoted in a message: cut to a short excerpt and with every control
// character, escape sequence and byte outside printable ASCII shown escaped, so that a message stays
// one readable line whatever the bytes were and sends nothing raw to a terminal or a popup.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr std::size_t kExcerptBytes = 40;

// "text" in double quotes; control bytes as \t, \r, \n or \xHH; a longer text is cut after
// maxBytes of its bytes and ends with ..." (N bytes) so that the reader sees it was longer.
std::string QuotedExcerpt(std::string_view bytes, std::size_t maxBytes = kExcerptBytes);
