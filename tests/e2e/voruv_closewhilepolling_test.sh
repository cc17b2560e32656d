#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Closing the main window while GO polls: the polling loop runs nested inside GO's callback, so the
# close must end that loop as well as the event loop, or the program would poll on without a window.
#   voruv_closewhilepolling_test.sh BIN_DIR SIM X11TOOL WORK
# shellcheck source=SCRIPTDIR/e2elib.sh
source "$(dirname "$0")/e2elib.sh"

e2e_require_tools
e2e_start_display
e2e_start_sim
e2e_start_voruv
e2e_expect_startup

e2e_key F11
e2e_wait_for 5 "the first data frames after GO" e2e_order_count_at_least 5 3
e2e_close_and_expect_exit0
echo "PASS"
