// SPDX-License-Identifier: Apache-2.0
// Prometheus's text exposition format: metric families, each its HELP and TYPE lines followed by its
// samples, label values escaped as the format asks.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

class PromText {
public:
    using Labels = std::initializer_list<std::pair<std::string_view, std::string_view>>;

    // Starts a family; type "counter" (its name ends in _total) or "gauge".
    void family(std::string_view name, std::string_view type, std::string_view help);
    // A sample of the family begun last.
    void sample(Labels labels, std::uint64_t value);
    void sample(Labels labels, double value);

    const std::string& text() const { return out_; }

private:
    void begin(Labels labels);

    std::string out_;
    std::string name_;
};
