/*
 * Defines the link's shared state, starting from the header's defaults.
 */
#include "link/linkstate.h"

LinkSettings linkSettings{};
LinkTransport linkTransport{};
LinkExchange linkExchange{};
LinkHooks linkHooks{};
