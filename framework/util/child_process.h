#pragma once
// Runs another program with an argument vector (never through a shell):
// its standard input is empty, its output and errors are gathered, and it
// is killed when it runs past its time.

#include <chrono>
#include <string>
#include <vector>

namespace fw::util {

struct ProgramResult {
    bool started = false;     //!< false: the program could not be run (not installed, say)
    bool timed_out = false;   //!< killed after the time allowed
    int exit_code = -1;       //!< the program's exit status; -1 when it did not exit by itself
    std::string output;       //!< standard output and standard error, interleaved
};

struct ProgramOptions {
    std::chrono::milliseconds limit = std::chrono::minutes(5);  //!< killed past it
    std::string folder;  //!< the program's working folder; empty: this process's
    //! False: the call returns once the program started; its output is
    //! discarded and it is reaped in the background when it ends.
    bool wait = true;
};

//! Runs `argv[0]` (looked up in PATH, or a path) with the arguments that
//! follow and waits for it, at most `limit`.
ProgramResult RunProgram(const std::vector<std::string>& argv,
                         std::chrono::milliseconds limit = std::chrono::minutes(5));
ProgramResult RunProgram(const std::vector<std::string>& argv, const ProgramOptions& options);

}  // namespace fw::util
