#include "report/RuleNames.h"

#include "ostrane.h"

// The record's kinds are the interface's: one table of names serves the library and the reports.
const char *RuleName(int rule)
{
    return ostrane_rule_name(rule);
}
