/*
 * Starts, waits for and ends a child process through the one process handle each Process owns.
 * Start quotes each argument and joins them into a tail. StartWithCommandTail puts that tail after
 * the quoted program path and calls CreateProcessA, then closes the thread handle at once and
 * keeps the process handle. A move hands the handle over and leaves the source empty. Release runs
 * from the destructor and from move assignment, and kills a still-running process before it closes
 * the handle.
 */
#include "process.h"

#include <utility>

namespace tldriver {

std::string QuoteArgument(const std::string& arg) {
  // Empty text is still quoted so that it stands as an argument. For example, my file comes back
  // wrapped in double quotes, while x.swf is returned unchanged.
  if (!arg.empty() && arg.find_first_of(" \t") == std::string::npos) return arg;
  return "\"" + arg + "\"";
}

std::optional<Process> Process::StartWithCommandTail(const std::string& exe_path, const std::string& tail,
                                                     const std::string& working_folder) {
  std::string command_line = "\"" + exe_path + "\"";
  if (!tail.empty()) command_line += " " + tail;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // CreateProcessA may write into the command line buffer, so it gets a private copy.
  if (!CreateProcessA(exe_path.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      working_folder.empty() ? nullptr : working_folder.c_str(), &startup, &info)) {
    return std::nullopt;
  }
  CloseHandle(info.hThread);
  return Process(info.hProcess, info.dwProcessId);
}

std::optional<Process> Process::Start(const std::string& exe_path, const std::vector<std::string>& args,
                                      const std::string& working_folder) {
  std::string tail;
  for (const std::string& arg : args) {
    if (!tail.empty()) tail += ' ';
    tail += QuoteArgument(arg);
  }
  return StartWithCommandTail(exe_path, tail, working_folder);
}

Process::Process(Process&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), id_(std::exchange(other.id_, 0)) {}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    Release();
    handle_ = std::exchange(other.handle_, nullptr);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

Process::~Process() { Release(); }

void Process::Release() {
  if (!handle_) return;
  // Killing first means that a Process going out of scope never leaves its child running behind
  // it.
  if (IsRunning()) Kill();
  CloseHandle(handle_);
  handle_ = nullptr;
}

bool Process::IsRunning() const { return handle_ && WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT; }

std::optional<DWORD> Process::WaitForExit(DWORD timeout_ms) const {
  if (!handle_ || WaitForSingleObject(handle_, timeout_ms) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  if (!GetExitCodeProcess(handle_, &code)) return std::nullopt;
  return code;
}

void Process::Kill() {
  if (!handle_) return;
  // Exit code 1 marks the forced end. The wait of up to 10 s lets the process finish ending before
  // Release closes the handle.
  TerminateProcess(handle_, 1);
  WaitForSingleObject(handle_, 10000);
}

}  // namespace tldriver
