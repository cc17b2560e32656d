// SPDX-License-Identifier: Apache-2.0
// A name lookup that is slow for one name, for testing what a slow resolver does to a program
// without touching the machine's resolver. Put before the C library with LD_PRELOAD: the lookup of
// HUE3_SLOW_NAME takes HUE3_SLOW_MS milliseconds and answers as 127.0.0.1 would; every other name
// goes to the C library's own getaddrinfo.
#include <dlfcn.h>
#include <netdb.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** res) {
    using Real = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
    const char* slow = std::getenv("HUE3_SLOW_NAME");
    if (node && slow && std::strcmp(node, slow) == 0) {
        const char* ms = std::getenv("HUE3_SLOW_MS");
        usleep(static_cast<useconds_t>(ms ? std::atoi(ms) : 3000) * 1000);
        node = "127.0.0.1";
    }
    return real(node, service, hints, res);
}
