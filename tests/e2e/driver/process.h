#pragma once
// A child process owned by the test: started with a command line in a working folder,
// waited for with a time-out, and killed when the owner goes away while it still runs,
// so a failed test never leaves a player holding the single-instance mutex.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace tldriver {

class Process {
 public:
  // Starts exe_path with the given argument text appended verbatim after the quoted program
  // name (so a test can hand over an unquoted path with a blank as two arguments).
  // Returns nullopt when CreateProcess fails.
  static std::optional<Process> StartWithCommandTail(const std::string& exe_path, const std::string& tail,
                                                     const std::string& working_folder);
  // Same, each argument quoted when it holds a blank or is empty.
  static std::optional<Process> Start(const std::string& exe_path, const std::vector<std::string>& args,
                                      const std::string& working_folder);

  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  DWORD id() const { return id_; }
  HANDLE handle() const { return handle_; }
  bool IsRunning() const;
  // The exit code once the process has ended within timeout_ms, nullopt while it runs.
  std::optional<DWORD> WaitForExit(DWORD timeout_ms) const;
  // Ends the process at once (exit code 1) and waits for it to be gone.
  void Kill();

 private:
  Process(HANDLE handle, DWORD id) : handle_(handle), id_(id) {}
  void Release();

  HANDLE handle_ = nullptr;
  DWORD id_ = 0;
};

// Quotes one argument for the player's command-line rule (quotes group, no escapes).
std::string QuoteArgument(const std::string& arg);

}  // namespace tldriver
