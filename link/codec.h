// SPDX-License-Identifier: Apache-2.0
// The frame codec of the sensor link: request frames in the transmit buffer, responses decoded from
// the receive buffer, and the 202-word parameter image that travels to the sensor, back from it and
// into parameter files. No Qt here: the simulated sensor builds on the same word helpers.
#pragma once

#include <cstddef>
#include <cstdint>

// Link constants. Fixed for the life of the program; both programs and the sensor agree on them.
struct LinkConstants {
    uint16_t sync = 0x55;   // first word of every request frame
    uint16_t anzframe = 16; // payload words in a request frame
    uint16_t anzpara = 202; // words in the parameter image
    uint16_t anzdata = 16;  // words in a data frame
};
inline constexpr LinkConstants linkConstants{};

inline constexpr std::size_t kLinkBufSize = 1024; // also the size of the serial queues
inline constexpr std::size_t kFrameBytes = 36;    // every request: sync, order, 16 words
inline constexpr std::size_t kImageWords = 202;
inline constexpr std::size_t kImageBytes = 2 * kImageWords;
inline constexpr std::size_t kDataWords = 16;
inline constexpr std::size_t kDataBytes = 2 * kDataWords;
inline constexpr std::size_t kVersionBytes = 48;
inline constexpr std::size_t kCalibBytes = 6;
inline constexpr std::size_t kTeachRows = 31;
inline constexpr std::size_t kRowWords = 5;      // X, Y, CTO, INT, ITO (or s, i, siTO, M, MTO)
inline constexpr std::size_t kImageRowWords = 6; // the five row words and the group word
inline constexpr std::size_t kFirstRowWord = 16; // image word of row 0
inline constexpr uint16_t kMaxColours = 31;

// Image word of word k of teach row r (k = kRowWords: the row's group word).
constexpr std::size_t RowWordOf(std::size_t row, std::size_t k) {
    return kFirstRowWord + row * kImageRowWords + k;
}
constexpr std::size_t GroupWordOf(std::size_t row) {
    return RowWordOf(row, kRowWords);
}

// Order codes of a request frame.
enum : uint16_t {
    ORDER_PARA = 1,        // parameter words 0-15 into RAM
    ORDER_ROW = 2,         // one teach row and its group word into RAM
    ORDER_READ_RAM = 3,    // 404-byte image from RAM
    ORDER_READ_EEPROM = 4, // 404-byte image from EEPROM
    ORDER_DATA = 5,        // 32-byte data frame
    ORDER_STORE = 6,       // RAM image into EEPROM
    ORDER_VERSION = 7,     // 48-byte version text
    ORDER_SET_CF = 8,      // three calibration factors
    ORDER_GET_CF = 9,      // 6 bytes: the three factors
    ORDER_RECORD = 19,     // 32-byte data frame for the recorder
};

// Every order the sensor knows: what it answers, and whether it changes what the sensor keeps (the
// parameter set, the teach rows, the factors).
struct OrderInfo {
    uint16_t order;
    std::size_t answerBytes; // 0: none
    bool writes;
};
inline constexpr OrderInfo kOrders[] = {
    {ORDER_PARA, 0, true},
    {ORDER_ROW, 0, true},
    {ORDER_READ_RAM, kImageBytes, false},
    {ORDER_READ_EEPROM, kImageBytes, false},
    {ORDER_DATA, kDataBytes, false},
    {ORDER_STORE, 0, true},
    {ORDER_VERSION, kVersionBytes, false},
    {ORDER_SET_CF, 0, true},
    {ORDER_GET_CF, kCalibBytes, false},
    {ORDER_RECORD, kDataBytes, false},
};

// The order's entry; nullptr for an order the sensor does not know.
const OrderInfo* FindOrder(uint16_t order);
// Bytes the sensor answers to an order; 0 for none (also for unknown orders).
std::size_t ResponseLength(uint16_t order);

// Words travel high byte first, in both directions.
inline void EncodeWord(unsigned char* buf, std::size_t offset, uint16_t w) {
    buf[offset] = static_cast<unsigned char>(w >> 8);
    buf[offset + 1] = static_cast<unsigned char>(w & 0xFF);
}
inline uint16_t DecodeWord(const unsigned char* buf, std::size_t wordIndex) {
    return static_cast<uint16_t>(buf[2 * wordIndex] * 256u + buf[2 * wordIndex + 1]);
}

// The link's two buffers; never cleared between exchanges (an order-2 frame relies on that).
struct LinkBuffers {
    unsigned char szWriteBuf[kLinkBufSize];
    unsigned char szReadBuf[kLinkBufSize];
};

// The program side of the parameter image: sixteen parameter words, the colour teach table and the
// group words of its rows.
struct ParameterVars {
    uint16_t power = 0;
    uint16_t pmode = 0;
    uint16_t average = 0;
    uint16_t evalmode = 0;
    uint16_t hold = 0;
    uint16_t intlim = 0;
    uint16_t maxcolno = 0;
    uint16_t outmode = 0;
    uint16_t trigger = 0;
    uint16_t exteach = 0;
    uint16_t calcmode = 0;
    uint16_t dynwinlo = 0;
    uint16_t dynwinhi = 0;
    uint16_t colorgroup = 0;
    uint16_t frei15 = 0;
    uint16_t frei16 = 0;
    uint16_t ctt[kTeachRows][kRowWords] = {};
    uint16_t groupbuf[kTeachRows + 1] = {}; // one spare entry; only rows 0-30 travel
};

// What travels on the link: the image, the last data frame, the version text, the current order.
struct LinkData {
    uint16_t pp[kImageWords] = {};
    uint16_t databuf[kDataWords] = {};
    char version[kVersionBytes + 1] = {};
    uint16_t order = ORDER_PARA;
};

// The calibration tool's factors, carried by order 8.
struct CalibrationFactors {
    uint16_t cfrot = 0;
    uint16_t cfgruen = 0;
    uint16_t cfblau = 0;
};

// Builds the request frame for order in a frame buffer of kFrameBytes, from the given image
// (kImageWords) and factors, writing only the bytes that order owns: order 2 leaves bytes 18-35 and
// order 8 bytes 10-35 as the previous frame left them. An order-2 row index beyond the last teach row
// gets no row words (there is no such row in the image).
void EncodeRequest(unsigned char* frame, uint16_t order, uint16_t index, const uint16_t* image,
                   const CalibrationFactors& factors);
// The first count words of an answer.
void DecodeWords(const unsigned char* answer, uint16_t* words, std::size_t count);
