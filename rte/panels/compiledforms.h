// SPDX-License-Identifier: Apache-2.0
// Forms the build turned into code: their windows are made by creating the widgets directly instead
// of reading the form. A form is known by the digest of its text, which the form index carries, so a
// resource file whose form is not the one built in is read as it stands.
#pragma once

#include <QString>

#include <cstddef>

class QWidget;

namespace hue3 {

using FormBuilder = QWidget* (*)();

struct CompiledForm {
    const char* digest; // of the form's text, as FormDigest gives it
    FormBuilder build;  // a new top-level window with every widget of the form
};

// Called by the generated code when the program starts; a digest known already keeps its builder.
bool RegisterCompiledForms(const CompiledForm* forms, std::size_t count);
// nullptr when no form with this digest was built in.
FormBuilder FindCompiledForm(const QString& digest);

} // namespace hue3
