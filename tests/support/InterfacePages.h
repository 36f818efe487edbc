// The small drawn pages that show the paths of the C interface: no page content, writing without
// a table, small grids (one with a width that leaves spare bits in each row's last byte, one with a
// diagonal stroke in its top-left cell, one with a double and a thick rule), and resolutions at
// and outside the accepted range. The Windows interface test and the result dump both use them.
#pragma once

#include <string>
#include <vector>

#include "support/TestPage.h"

struct NamedPage {
    std::string name;
    TestPage page;
    int resolution; // pixels per metre
};

std::vector<NamedPage> InterfacePages();
