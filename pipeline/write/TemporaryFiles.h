// The named temporary files of outputs in progress, process-wide, so that an interrupt can remove
// them. Creating, renaming and removing such a file all happen under one lock, which the signal
// thread takes for good before it removes what is listed: no file appears or moves after that.
#pragma once

#include <functional>
#include <string>

// Runs `create` (which makes the file and returns its name, or "" on a failure) under the lock
// and lists the name it returns.
std::string CreateListedTemporary(const std::function<std::string()> &create);

// Runs `settle` (a rename or an unlink of the listed file `name`) under the lock, then takes
// the name off the list. Returns what `settle` returns.
int SettleListedTemporary(const std::string &name, const std::function<int()> &settle);

// Runs `work` under the lock, for a short step that must not be cut by an interrupt (a link of an
// unnamed temporary file to a name, then its rename over the target).
int UnderTemporaryLock(const std::function<int()> &work);

// Makes later outputs use named temporary files (or not), as on a file system that has no unnamed
// ones: the tests of that road use it.
void PreferNamedTemporaryFiles(bool prefer);
bool NamedTemporaryFilesPreferred();
