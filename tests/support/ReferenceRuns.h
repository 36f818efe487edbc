// A page's runs found the slow way, for checking the component pass against the rule.
#pragma once

#include <tuple>
#include <vector>

#include "support/TestPage.h"

typedef std::tuple<int, int, int> RunSpan; // x1, x2, y

// The runs of each row: every byte's white gaps of at most 3 pixels between two black ones filled,
// then the black stretches of the row, all 8 x bytes-per-row positions read.
std::vector<std::vector<RunSpan>> RowRunsByRule(const TestPage &page);
