// Generated form pages: an A4 sheet with a ruled table, optional text-like writing in and around
// it, and an optional skew. Deterministic for a given seed, so tests, benchmarks and the sample
// pages see the same pixels on every machine.
#pragma once

#include <vector>

#include "support/TestPage.h"

struct FormPageOptions {
    int dpi = 300;
    bool text = true;    // writing in the cells and paragraphs above and below the table
    double slope = 0.0;  // rows descended per column (the page is sheared by it)
    unsigned seed = 1;
};

// Where the table of a generated page lies before any skew: the rows of its horizontal rules and
// the columns of its vertical rules (top or left edge of each rule), and the rule thickness.
struct FormPageLayout {
    std::vector<int> rows;
    std::vector<int> cols;
    int thickness = 0;
};

TestPage MakeFormPage(const FormPageOptions &options, FormPageLayout *pLayout = nullptr);

// Pixels for a length in millimetres at a resolution in dots per inch.
int MillimetresToPixels(double mm, int dpi);
