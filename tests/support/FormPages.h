// Generated form pages: an A4 sheet with a ruled table, optional text-like writing in and around
// it, and an optional skew. Deterministic for a given seed, so tests, benchmarks and the sample
// pages see the same pixels on every machine.
#pragma once

#include <vector>

#include "support/TestPage.h"

// What real documents add to a ruled table: grey shading, scanned or printed in 1 bit as a
// texture of dots, and rules drawn as rows of dots or dashes.
enum class FormExtra {
    None,
    ShadedHeader, // the header row shaded, its writing bold
    ShadedBands,  // two bands of body rows shaded
    ShadedCells,  // two neighbouring cells of one row shaded
    DarkHeader,   // a short header row shaded dark, touching the table's top rule
    DottedFrame,  // a frame of grey dots around a title, the table and its notes
    FillInRules,  // some rules of the table drawn dotted or dashed
};

// How grey becomes dots: an ordered dither (a regular fine texture) or a random one (the grain
// of error diffusion and of scans).
enum class Dither { Ordered, Random };

struct FormPageOptions {
    int dpi = 300;
    bool text = true;    // writing in the cells and paragraphs above and below the table
    double slope = 0.0;  // rows descended per column (the page is sheared by it)
    unsigned seed = 1;
    FormExtra extra = FormExtra::None;
    double density = 0.35; // the share of black dots in a shaded area
    Dither dither = Dither::Ordered;
    // A denser form, as ledgers and invoices are: eight columns and twenty-two rows of 8 mm
    // under a header of 12 mm, and with text writing in every cell and paragraphs filling the
    // space above and below the table (about 120k black runs at 300 dpi, where the ordinary
    // form has 80k).
    bool dense = false;
};

// Where the table of a generated page lies before any skew: the rows of its horizontal rules and
// the columns of its vertical rules (top or left edge of each rule), and the rule thickness.
struct FormPageLayout {
    std::vector<int> rows;
    std::vector<int> cols;
    int thickness = 0;
    // FillInRules: the indices in rows (cols) of the rules drawn dotted or dashed.
    std::vector<int> dottedRows;
    std::vector<int> dottedCols;
};

TestPage MakeFormPage(const FormPageOptions &options, FormPageLayout *pLayout = nullptr);

// Pixels for a length in millimetres at a resolution in dots per inch.
int MillimetresToPixels(double mm, int dpi);
