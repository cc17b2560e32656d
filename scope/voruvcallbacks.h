// SPDX-License-Identifier: Apache-2.0
// Every callback name the operator program's panels use, bound to its function.
#pragma once

void RegisterVoruvCallbacks();
