// Generated A4 pages that the plain form generator does not draw: writing that stands on the
// rulings and so touches and thickens them, thick and multiple rules (double, thick-thin,
// thin-thick, triple), shaded cells, and the form worn the way scans wear rules. Deterministic
// for a given seed, like the form pages.
#pragma once

#include "support/TestPage.h"

struct TouchingPageOptions {
    int dpi = 300;
    double ruleMM = 0.75; // thickness of every rule
    unsigned seed = 1;
};

// A table of thick rules whose cells hold handwriting standing on the rule below: the letters'
// feet and the strokes joining them lie on the rule's top rows, so that the rule's band grows by
// the writing's height there. Some words hang from the rule above, some strokes run through the
// rule below or into the vertical rule on the right.
TestPage MakeTouchingFormPage(const TouchingPageOptions &options);

// A table with every kind of multiple rule: a thick-thin frame, a double rule under the header,
// a triple rule above the totals row, thin-thick rules between groups of columns, a thick rule
// between two columns, writing kept clear of the rules.
TestPage MakeMultipleRulesPage(int dpi, unsigned seed = 1);

// A table whose header row and every third cell are shaded with a dot screen (nPercent of the
// pixels black, dots in a staggered raster) that reaches the rules, writing on top of some of the
// shading.
TestPage MakeShadedFormPage(int dpi, int nPercent, unsigned seed = 1);

// The generated form (FormPageOptions{dpi, true, 0.0, 1}) worn the way scans wear rules: most
// inner rules broken by a 4 mm gap inside a cell, every other inner rule running 2 mm past the
// border (the horizontal ones to the right, the vertical ones upwards), one vertical stopping
// 2 mm short of the bottom rule, and a stray 6 mm stroke 4 mm below the top of every third cell.
TestPage MakeWornFormPage(int dpi);
