// SPDX-License-Identifier: Apache-2.0
// The application object for headless tests: created once per test program, on the offscreen
// platform unless the environment chose another (the end-to-end tests run under Xvfb).
#pragma once

#include <gtest/gtest.h>

#include <vector>

namespace hue3::test {

// Creates the application on first call; later calls do nothing.
void EnsureQtApp();

// Base fixture for tests that load panels: application ready, callback registry empty before and
// after every test, panels loaded by the test discarded afterwards.
class QtAppTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureQtApp(); }
    void SetUp() override;
    void TearDown() override;

    // Loads a panel and remembers it for discarding; the handle (or the negative code).
    int loadPanel(const char* resourceFile, int panelId, int parent = 0);

private:
    std::vector<int> panels_;
};

} // namespace hue3::test
