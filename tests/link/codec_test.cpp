// SPDX-License-Identifier: Apache-2.0
#include "link/codec.h"
#include "link/sensorwords.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Every test starts from buffers and variables that look like a previous program run; the steps
// are the program's, on the fixture's own buffers.
class CodecTest : public ::testing::Test {
protected:
    // The two patterns make leftovers visible: a frame byte still 0xEE was never written, and an
    // image word names its own index, so 1196 read anywhere must have come from word 196.
    void SetUp() override {
        std::memset(linkBuffers.szWriteBuf, 0xEE, sizeof linkBuffers.szWriteBuf);
        for (std::size_t i = 0; i < kImageWords; ++i)
            linkData.pp[i] = static_cast<uint16_t>(1000 + i);
    }
    // Counts in words, not bytes: word 0 is the 0x00 0x55 start, word 1 the order, and payload
    // word w is TxWord(2 + w).
    uint16_t TxWord(std::size_t i) const { return DecodeWord(linkBuffers.szWriteBuf, i); }
    // The buffer is not cleared between calls, so a second frame lies over the first; the tests of
    // orders 2 and 8 depend on that.
    void FillTxBuf(uint16_t order, uint16_t index) {
        EncodeRequest(linkBuffers.szWriteBuf, order, index, linkData.pp, calibFactors);
    }
    void GetRxBufPara() { DecodeWords(linkBuffers.szReadBuf, linkData.pp, kImageWords); }
    void GetRxBufData() { DecodeWords(linkBuffers.szReadBuf, linkData.databuf, kDataWords); }
    void CopyVarsToPP() { VarsToImage(paramVars, linkData.pp); }
    void CopyPPtoVars() { ImageToVars(linkData.pp, paramVars); }

    LinkBuffers linkBuffers{};
    LinkData linkData;
    ParameterVars paramVars;
    CalibrationFactors calibFactors;
};

TEST_F(CodecTest, wordsTravelHighByteFirst) {
    unsigned char buf[4] = {};
    // EncodeWord takes a byte offset, so offset 1 fills bytes 1 and 2, while DecodeWord takes a
    // word index.
    EncodeWord(buf, 1, 0xABCD);
    EXPECT_EQ(buf[1], 0xAB);
    EXPECT_EQ(buf[2], 0xCD);
    const unsigned char minus200[] = {0xFF, 0x38};
    const unsigned char plus200[] = {0x00, 0xC8};
    // 0xFF38 is 65336 unsigned; the cast to int16_t takes off 65536 and gives -200.
    EXPECT_EQ(static_cast<int16_t>(DecodeWord(minus200, 0)), -200);
    EXPECT_EQ(DecodeWord(plus200, 0), 200);
}

TEST_F(CodecTest, framesOtherThanRowCarryImageWords0To15) {
    for (uint16_t order : {1, 3, 4, 5, 6, 7, 9, 19}) {
        FillTxBuf(order, 0);
        EXPECT_EQ(linkBuffers.szWriteBuf[0], 0x00);
        EXPECT_EQ(linkBuffers.szWriteBuf[1], 0x55);
        EXPECT_EQ(TxWord(1), order);
        for (std::size_t i = 0; i < 16; ++i)
            EXPECT_EQ(TxWord(2 + i), 1000 + i) << "order " << order;
        // Start word, order and 16 payload words make 18 words, bytes 0 to 35; byte 36 must still
        // hold the fill from SetUp.
        EXPECT_EQ(linkBuffers.szWriteBuf[36], 0xEE) << "frame is 36 bytes";
    }
}

TEST_F(CodecTest, rowFrameCarriesIndexAndRowWordsAndKeepsTheRest) {
    FillTxBuf(1, 0);
    FillTxBuf(2, 30);
    EXPECT_EQ(TxWord(1), 2);
    EXPECT_EQ(TxWord(2), 30);
    // Rows start at image word 16 and take six words each, so row 30 starts at 16 + 30 * 6 = 196
    // and ends at 201, the last word checked in the image.
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_EQ(TxWord(3 + k), 1000 + 196 + k);
    // Payload words 7-15 are still the order-1 frame's image words 7-15.
    for (std::size_t w = 7; w < 16; ++w)
        EXPECT_EQ(TxWord(2 + w), 1000 + w);
}

TEST_F(CodecTest, rowFrameForRowBeyondTheTableReadsNothingOutsideTheImage) {
    FillTxBuf(1, 0);
    // Row 31 would start at word 202, past the last row. The index is still sent, but payload
    // words 1-15 keep what the order-1 frame left.
    FillTxBuf(2, 31);
    EXPECT_EQ(TxWord(2), 31);
    for (std::size_t w = 1; w < 16; ++w)
        EXPECT_EQ(TxWord(2 + w), 1000 + w);
}

TEST_F(CodecTest, calibrationFactorFrameKeepsBytesAfterTheFactors) {
    calibFactors = {1024, 1000, 1100};
    FillTxBuf(9, 0);
    FillTxBuf(8, 0);
    EXPECT_EQ(TxWord(1), 8);
    EXPECT_EQ(TxWord(2), 1024);
    EXPECT_EQ(TxWord(3), 1000);
    EXPECT_EQ(TxWord(4), 1100);
    for (std::size_t w = 3; w < 16; ++w)
        EXPECT_EQ(TxWord(2 + w), 1000 + w);
}

TEST_F(CodecTest, responsesDecodeFromByteZero) {
    // The offset is in bytes, hence 2 * i. A response has no start word or order before its data,
    // unlike a request.
    for (std::size_t i = 0; i < kImageWords; ++i)
        EncodeWord(linkBuffers.szReadBuf, 2 * i, static_cast<uint16_t>(0xF000 + i));
    GetRxBufPara();
    EXPECT_EQ(linkData.pp[0], 0xF000);
    EXPECT_EQ(linkData.pp[201], 0xF000 + 201);
    GetRxBufData();
    EXPECT_EQ(linkData.databuf[0], 0xF000);
    EXPECT_EQ(linkData.databuf[15], 0xF000 + 15);
}

TEST_F(CodecTest, maxcolnoIsCappedAt31AndNothingElseIsLimited) {
    struct Case {
        uint16_t word6;
        uint16_t expected;
    };
    // 0x8000 and 0xFFFF would be negative as signed numbers and slip under the cap, so they show
    // that the comparison is unsigned.
    for (Case c : {Case{0, 0}, Case{31, 31}, Case{32, 31}, Case{40, 31}, Case{0x7FFF, 31}, Case{0x8000, 31},
                   Case{0xFFFF, 31}}) {
        linkData.pp[6] = c.word6;
        linkData.pp[7] = 0xFFFF;
        CopyPPtoVars();
        EXPECT_EQ(paramVars.maxcolno, c.expected) << c.word6;
        EXPECT_EQ(paramVars.outmode, 0xFFFF);
    }
}

TEST_F(CodecTest, imageLayoutPlacesRowsAndGroupWords) {
    CopyPPtoVars();
    EXPECT_EQ(paramVars.power, 1000);
    EXPECT_EQ(paramVars.frei16, 1015);
    // With word i holding 1000 + i, each expected value is a position: row 0 has its ctt words at
    // 16-20 and its group word at 21.
    EXPECT_EQ(paramVars.ctt[0][0], 1016);
    EXPECT_EQ(paramVars.ctt[0][4], 1020);
    EXPECT_EQ(paramVars.groupbuf[0], 1021);
    EXPECT_EQ(paramVars.ctt[30][0], 1196);
    EXPECT_EQ(paramVars.groupbuf[30], 1201);
}

TEST_F(CodecTest, varsToImageAndBackRestoresEveryUnlimitedWord) {
    uint16_t v = 1;
    for (uint16_t* w : {&paramVars.power, &paramVars.pmode, &paramVars.average, &paramVars.evalmode,
                        &paramVars.hold, &paramVars.intlim, &paramVars.outmode, &paramVars.trigger,
                        &paramVars.exteach, &paramVars.calcmode, &paramVars.dynwinlo, &paramVars.dynwinhi,
                        &paramVars.colorgroup, &paramVars.frei15, &paramVars.frei16})
        *w = static_cast<uint16_t>(v++ * 977);
    // Set apart from the others because the way back caps it at 31; 17 is below the cap and
    // survives the round trip.
    paramVars.maxcolno = 17;
    for (std::size_t r = 0; r < kTeachRows; ++r) {
        for (std::size_t k = 0; k < kRowWords; ++k)
            paramVars.ctt[r][k] = static_cast<uint16_t>(r * 100 + k);
        paramVars.groupbuf[r] = static_cast<uint16_t>(r % 5);
    }
    const ParameterVars before = paramVars;
    CopyVarsToPP();
    // Cleared first, so that the values compared below can only have come back through the image.
    paramVars = ParameterVars{};
    CopyPPtoVars();
    EXPECT_EQ(std::memcmp(&before, &paramVars, sizeof before), 0);
}

} // namespace
