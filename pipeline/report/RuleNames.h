// The names of the kinds of ruling, as the program's outputs spell them.
#pragma once

// "none" (a border the analysis added), "single", "double", "thick-thin", "thin-thick",
// "triple", "dotted"; "unknown" for any other value.
const char *RuleName(int rule);
