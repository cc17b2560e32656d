// Every callback name the operator program's panels use, bound to its function.
#pragma once

void RegisterVoruvCallbacks();
