/*
 * Defines the link's shared state, which starts with the header's defaults.
 */
#include "common/linkstate.h"

LinkSettings linkSettings{};
LinkTransport linkTransport{};
LinkExchange linkExchange{};
LinkHooks linkHooks{};
