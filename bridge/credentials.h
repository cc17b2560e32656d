// SPDX-License-Identifier: Apache-2.0
// Secrets handed over by systemd (LoadCredential=NAME:PATH): the service reads them from
// $CREDENTIALS_DIRECTORY, where systemd put them readable for the service's user alone, even a
// dynamic one that could never read the file the credential came from.
#pragma once

#include <string>

// The credential standing for the configured file: the file of the same name in
// $CREDENTIALS_DIRECTORY, when the variable is set and the file is there; else empty.
std::string CredentialFile(const std::string& configuredPath);
