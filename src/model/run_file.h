#pragma once
// Two small utilities of a run that every step may use: writing a text to
// one of the run's own files, and the wall-clock time of its timing stamps.
#include <cstdio>
#include <filesystem>
#include <string>

namespace nivra {

// Opens a file the run writes, with `mode` "w" (emptied or created) or "a"
// (appended to or created), "b" allowed; null when it cannot be opened.
// A symbolic link where the file should be is never followed: the open
// fails, so a name in the case folder cannot make the run empty or fill a
// file elsewhere.
FILE* openRunFile(const std::filesystem::path& path, const char* mode);
// Writes a text to a file of the run opened with `mode` ("w" or "a");
// false when it cannot be opened or written.
bool writeRunFile(const std::filesystem::path& path, const char* mode, const std::string& text);
// Wall-clock time (s) for the timing stamps of a run.
double wallClockSeconds();

}  // namespace nivra
