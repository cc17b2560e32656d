#include "link/codec.h"

#include "link/sensorwords.h"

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
        for (std::size_t k = 0; k < kImageRowWords; ++k)
            EncodeWord(buf, 6 + 2 * k, image[RowWordOf(index, k)]);
        return;
    }
    if (order == ORDER_SET_CF) {
        EncodeWord(buf, 4, factors.cfrot);
        EncodeWord(buf, 6, factors.cfgruen);
        EncodeWord(buf, 8, factors.cfblau);
        return;
    }
    for (std::size_t i = 0; i < linkConstants.anzframe; ++i)
        EncodeWord(buf, 4 + 2 * i, image[i]);
}

void DecodeWords(const unsigned char* answer, uint16_t* words, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        words[i] = DecodeWord(answer, i);
}

void VarsToImage(const ParameterVars& paramVars, uint16_t* pp) {
    for (const ParameterWord& p : kParameterTable)
        pp[p.word] = paramVars.*p.var;
    for (std::size_t r = 0; r < kTeachRows; ++r) {
        for (std::size_t k = 0; k < kRowWords; ++k)
            pp[RowWordOf(r, k)] = paramVars.ctt[r][k];
        pp[GroupWordOf(r)] = paramVars.groupbuf[r];
    }
}

void ImageToVars(const uint16_t* pp, ParameterVars& paramVars) {
    for (const ParameterWord& p : kParameterTable)
        paramVars.*p.var = pp[p.word];
    for (std::size_t r = 0; r < kTeachRows; ++r) {
        for (std::size_t k = 0; k < kRowWords; ++k)
            paramVars.ctt[r][k] = pp[RowWordOf(r, k)];
        paramVars.groupbuf[r] = pp[GroupWordOf(r)];
    }
    if (paramVars.maxcolno > kMaxColours) paramVars.maxcolno = kMaxColours;
}
