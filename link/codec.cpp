// SPDX-License-Identifier: Apache-2.0
#include "link/codec.h"

// Looks orders up in kOrders, lays request frames out in a caller's buffer and turns answer bytes
// back into words.
const OrderInfo* FindOrder(uint16_t order) {
    for (const OrderInfo& o : kOrders)
        if (o.order == order) return &o;
    return nullptr;
}

std::size_t ResponseLength(uint16_t order) {
    const OrderInfo* o = FindOrder(order);
    return o ? o->answerBytes : 0;
}

void EncodeRequest(unsigned char* buf, uint16_t order, uint16_t index, const uint16_t* image,
                   const CalibrationFactors& factors) {
    EncodeWord(buf, 0, linkConstants.sync);
    EncodeWord(buf, 2, order);
    if (order == ORDER_ROW) {
        EncodeWord(buf, 4, index);
        // Row 31 would start at image word 16 + 31 * 6 = 202, one past the last; the frame then
        // carries the index alone.
        if (index >= kTeachRows) return;
        // Row 2, for example, takes image words 28 to 33 into frame bytes 6 to 17.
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
