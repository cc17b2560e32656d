// SPDX-License-Identifier: Apache-2.0
#include "rte/panels/compiledforms.h"

#include <QHash>

namespace hue3 {

namespace {
QHash<QString, FormBuilder>& Builders() {
    // Built on first use, because registration at program start may run before a global hash in
    // this file would be constructed.
    static QHash<QString, FormBuilder> builders;
    return builders;
}
} // namespace

bool RegisterCompiledForms(const CompiledForm* forms, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const QString digest = QString::fromLatin1(forms[i].digest);
        if (!Builders().contains(digest)) Builders().insert(digest, forms[i].build);
    }
    return true;
}

FormBuilder FindCompiledForm(const QString& digest) {
    // QHash::value gives a null FormBuilder for an unknown digest and adds no entry.
    return digest.isEmpty() ? nullptr : Builders().value(digest);
}

} // namespace hue3
