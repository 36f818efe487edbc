// Names of output files. A name may hold {dir} (the input file's directory), {stem} (its name
// without directory and extension) and {page} (the page number, from 1), so that one option
// names the outputs of a whole batch. A file of several pages whose output name has no {page}
// gets "-N" before the name's extension.
#pragma once

#include <string>

std::string ExpandOutputPath(const std::string &pattern, const std::string &input, int page,
                             int pageCount);

// True when the name tells the files of a batch apart, that is when it holds {stem}.
bool NamesEachFile(const std::string &pattern);

// The name of the file that `path` leads to, whether or not it exists yet: absolute, with links
// and "." and ".." resolved as far as the path exists. Two names of one file give the same.
std::string CanonicalPath(const std::string &path);

// True when `path` (links followed) is a character device or a fifo, which outputs are written
// to as they are rather than replaced.
bool IsDeviceOrFifo(const std::string &path);
