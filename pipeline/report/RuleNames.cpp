#include "report/RuleNames.h"

#include "ostrane.h"

const char *RuleName(int rule)
{
    switch (rule) {
    case LINE_NONE:
        return "none";
    case LINE_SINGLE:
        return "single";
    case LINE_DOUBLE:
        return "double";
    case LINE_THICKTHIN:
        return "thick-thin";
    case LINE_THINTHICK:
        return "thin-thick";
    case LINE_TRIPLE:
        return "triple";
    case LINE_DOTTED:
        return "dotted";
    default:
        return "unknown";
    }
}
