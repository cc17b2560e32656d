/*
 * Moves words between the program's variables, the parameter image and the link's byte buffers. On
 * the way out, CopyVarsToPP packs the variables into linkData.pp and FillTxBuf encodes a frame
 * from there, so changed variables reach a frame only after that copy. On the way back,
 * GetRxBufPara decodes the answer into the image and CopyPPtoVars unpacks it. All of them share
 * the globals defined here.
 */
#include "link/codec.h"

LinkBuffers linkBuffers{};
ParameterVars paramVars{};
LinkData linkData{};
CalibrationFactors calibFactors{};

namespace {

// The sixteen parameter words in image order.
uint16_t* ParameterWord(std::size_t i) {
    // Both copy directions go through this table, so a wrong order would still survive a round
    // trip here while the sensor got the words in the wrong places.
    uint16_t* const words[16] = {
        &paramVars.power,    &paramVars.pmode,      &paramVars.average,  &paramVars.evalmode,
        &paramVars.hold,     &paramVars.intlim,     &paramVars.maxcolno, &paramVars.outmode,
        &paramVars.trigger,  &paramVars.exteach,    &paramVars.calcmode, &paramVars.dynwinlo,
        &paramVars.dynwinhi, &paramVars.colorgroup, &paramVars.frei15,   &paramVars.frei16,
    };
    return words[i];
}

void DecodeInto(uint16_t* words, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        words[i] = DecodeWord(linkBuffers.szReadBuf, i);
}

} // namespace

std::size_t ResponseLength(uint16_t order) {
    switch (order) {
    case ORDER_READ_RAM:
    case ORDER_READ_EEPROM:
        return kImageBytes;
    case ORDER_DATA:
    case ORDER_RECORD:
        return kDataBytes;
    case ORDER_VERSION:
        return kVersionBytes;
    case ORDER_GET_CF:
        return kCalibBytes;
    default:
        return 0;
    }
}

void EncodeRequest(unsigned char* buf, uint16_t order, uint16_t index, const uint16_t* image,
                   const CalibrationFactors& factors) {
    EncodeWord(buf, 0, linkConstants.sync);
    EncodeWord(buf, 2, order);
    if (order == ORDER_ROW) {
        EncodeWord(buf, 4, index);
        if (index >= kTeachRows) return;
        // Row 2 starts at image word 16 + 6 * 2 = 28; words 28 to 33 go to bytes 6 to 17.
        const std::size_t first = kFirstRowWord + kImageRowWords * index;
        for (std::size_t k = 0; k < kImageRowWords; ++k)
            EncodeWord(buf, 6 + 2 * k, image[first + k]);
        return;
    }
    if (order == ORDER_SET_CF) {
        EncodeWord(buf, 4, factors.cfrot);
        EncodeWord(buf, 6, factors.cfgruen);
        EncodeWord(buf, 8, factors.cfblau);
        return;
    }
    // Every other order, the read orders included, carries image words 0 to 15 in bytes 4 to 35.
    for (std::size_t i = 0; i < linkConstants.anzframe; ++i)
        EncodeWord(buf, 4 + 2 * i, image[i]);
}

void FillTxBuf(uint16_t order, uint16_t index) {
    EncodeRequest(linkBuffers.szWriteBuf, order, index, linkData.pp, calibFactors);
}

void GetRxBufPara() {
    DecodeInto(linkData.pp, kImageWords);
}

void GetRxBufData() {
    DecodeInto(linkData.databuf, kDataWords);
}

void CopyVarsToPP() {
    for (std::size_t i = 0; i < 16; ++i)
        linkData.pp[i] = *ParameterWord(i);
    // n runs on through 31 rows of six words, from 16 up to 202, and so ends exactly at the
    // image's end.
    std::size_t n = kFirstRowWord;
    for (std::size_t r = 0; r < kTeachRows; ++r) {
        for (std::size_t k = 0; k < kRowWords; ++k)
            linkData.pp[n++] = paramVars.ctt[r][k];
        linkData.pp[n++] = paramVars.groupbuf[r];
    }
}

void CopyPPtoVars() {
    for (std::size_t i = 0; i < 16; ++i)
        *ParameterWord(i) = linkData.pp[i];
    std::size_t n = kFirstRowWord;
    for (std::size_t r = 0; r < kTeachRows; ++r) {
        for (std::size_t k = 0; k < kRowWords; ++k)
            paramVars.ctt[r][k] = linkData.pp[n++];
        paramVars.groupbuf[r] = linkData.pp[n++];
    }
    // Caps the variable only: an image word of 40 becomes 31 here, while pp keeps 40 until the
    // next CopyVarsToPP.
    if (paramVars.maxcolno > kMaxColours) paramVars.maxcolno = kMaxColours;
}
