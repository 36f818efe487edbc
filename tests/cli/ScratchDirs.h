// Directories of the tests' scratch space: a fresh empty one, and what one holds.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/ImageFixtures.h"

namespace fixtures {

// An empty directory of that name in the scratch directory (what was there is removed).
inline std::string EmptyDir(const std::string &name)
{
    const std::string dir = ScratchDir() + name;
    EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
    mkdir(dir.c_str(), 0755);
    return dir;
}

// The names in a directory, other than . and .., sorted.
inline std::vector<std::string> Listing(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace fixtures
