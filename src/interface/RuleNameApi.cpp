// The names of the kinds of ruling, as the program's outputs write them.
#include "ostrane.h"

extern "C" OSTRANE_API const char *ostrane_rule_name(int kind)
{
    switch (kind) {
    case OSTRANE_RULE_NONE:
        return "none";
    case OSTRANE_RULE_SINGLE:
        return "single";
    case OSTRANE_RULE_DOUBLE:
        return "double";
    case OSTRANE_RULE_THICK_THIN:
        return "thick-thin";
    case OSTRANE_RULE_THIN_THICK:
        return "thin-thick";
    case OSTRANE_RULE_TRIPLE:
        return "triple";
    case OSTRANE_RULE_DOTTED:
        return "dotted";
    default:
        return "unknown";
    }
}
