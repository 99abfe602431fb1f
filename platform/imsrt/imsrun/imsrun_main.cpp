// imsrun_main.cpp - imsrun: runs an IMS program against the local databases, as batch DL/I,
// a BMP or an MPP, with the PCBs of its generated PSB.
//
//   imsrun [--mode DLI|BMP|MPP] --psb NAME [--input FILE] [--input-format LINES|LLZZ]
//          [--output FILE] [--output-format LINES|MOD] [--lterm NAME] [--language COBOL|C]
//          [--entry NAME] [--trace FILE] [--print-trace] [--test] [--dd NAME=FILE ...]
//          [--ckptid ID] [IMSLIBNO(n)] PROGRAM
//
// The program runs in a process of its own: whatever it does, even when it is killed by a
// signal, imsrun reports where it ended, and its databases are as at its last commit point.
// The process does not outlive imsrun: a signal that ends imsrun is passed on to it, and
// when imsrun is killed outright the program's process is ended by the kernel and says so
// in the trace.
// SPDX-License-Identifier: Apache-2.0
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/imsrt/dli/dli_session.h"
#include "platform/imsrt/dlitest/test_program.h"
#include "platform/imsrt/imsrun/program_module.h"
#include "platform/imsrt/store/location_directories.h"
#include "private_file.h"
#include "command_line.h"

using namespace imsrt;

namespace {

const char* const kUsage =
    "usage: imsrun [--mode DLI|BMP|MPP] --psb NAME [--input FILE] [--input-format LINES|LLZZ]\n"
    "              [--output FILE] [--output-format LINES|MOD] [--lterm NAME] [--language COBOL|C]\n"
    "              [--entry NAME] [--trace FILE] [--print-trace] [--test] [--dd NAME=FILE ...]\n"
    "              [--ckptid ID] [IMSLIBNO(n)] PROGRAM\n"
    "Runs PROGRAM (a GnuCOBOL module made with cobc -m, or a shared library with a C entry)\n"
    "against the local databases of the open IMS Location, with the PCBs of PSB NAME: as batch\n"
    "DL/I (the default; the database PCBs), a BMP or an MPP (the I/O PCB first). An MPP reads\n"
    "its input messages from --input and writes its output messages to --output (else to\n"
    "standard output; '-' for a file is standard input or output). Input messages are one a\n"
    "line ('+' starts a further segment), or with --input-format LLZZ segments as the program\n"
    "gets them (LL, ZZ, text; LL 0 ends a message); a segment has at most 32,763 bytes. Output\n"
    "messages are one segment a line (destination, ' ' or '+' for a further segment, text);\n"
    "with --output-format MOD a message that names a MOD (ISRT's or PURG's fourth parameter)\n"
    "is preceded by a line of its destination, '=' and the MOD name. An express alternate PCB's\n"
    "message is written at its PURG, other messages at the commit point. The\n"
    "entry is the module's name, else DLITCBL; a GnuCOBOL module is called as COBOL, any other\n"
    "as C, whatever the PSB's LANG= (--language only warns when it differs). Each call is\n"
    "written to the trace file of the IMS system record (or --trace). Ending imsrun (a signal,\n"
    "the terminal closing) ends the program too. A commit point (CHKP, the next GU\n"
    "on the I/O PCB, the program's end) commits; an abend (a signal, a return code other than\n"
    "0, going on after an I/O or open error AO or AI, an address that is no PCB) rolls back to\n"
    "the last one. Exit 0 when the program ended normally, 8 when it did not or could not\n"
    "start, 2 for a wrong command line.\n"
    "--print-trace prints the run's trace lines at its end; --test keeps nothing: every change\n"
    "is rolled back at the end (the output messages are still written).\n"
    "--dd NAME=FILE names the data set of DD NAME (the program sees it as DD_NAME).\n"
    "--ckptid ID restarts from a checkpoint (its ID or time stamp) at the program's XRST.\n"
    "PROGRAM ZQDLTST0 is the DL/I test program: it reads control statements from DD SYSIN,\n"
    "makes their calls and prints its listing to DD PRINTDD (else standard output); exit 4\n"
    "when a comparison was unequal.\n";

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// What the program's process tells imsrun, in memory both share.
struct Report {
  enum Phase : int { kStarting, kRunning, kEnded, kAbended, kFailed };
  int phase = kStarting;
  int returnCode = 0;
  long calls = 0, commits = 0, lastCommitCall = 0, messagesRead = 0, messagesWritten = 0;
  long unequal = -1;  // the test program's unequal comparisons; -1 for other programs
  char lastCall[64] = {};
  dli::DliSession::CallInProgress inCall;  // ahead of `calls` while a call is being made
  char reason[1024] = {};
  char trace[1024] = {};
  long traceStart = 0;
};

// The report and the trace's buffer, in memory the program's process and imsrun share, so
// that imsrun writes out the trace lines of a program that was killed before it could.
struct Shared {
  Report report;
  dli::TraceBuffer trace;
};

Report* g_report = nullptr;
Shared* g_shared = nullptr;
dli::DliSession* g_session = nullptr;
pid_t g_runner = 0;                     // imsrun, as the program's process knows it
volatile sig_atomic_t g_child = 0;      // the program's process, as imsrun knows it
volatile sig_atomic_t g_passedOn = 0;   // the signal imsrun passed on to it

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
// How long a program may take to end after imsrun passed a signal on, before it is killed.
constexpr unsigned kEndSeconds = 5;

void WriteText(int fd, const char* text) {
  for (std::size_t size = std::strlen(text); size > 0;) {
    const ssize_t n = write(fd, text, size);
    if (n <= 0) return;
    text += n;
    size -= static_cast<std::size_t>(n);
  }
}

// In the program's process: a signal that ends it. With imsrun gone (the kernel sends
// SIGTERM then), the trace says so itself; either way the trace is written out first and the
// process ends by the signal. The databases roll back to the last commit point as the
// process ends: an open transaction never commits.
void OnProgramSignal(int signal) {
  if (g_session && g_session->TraceDescriptor() >= 0) {
    const int fd = g_session->TraceDescriptor();
    g_shared->trace.Flush(fd);
    if (getppid() != g_runner)
      WriteText(fd, "ABEND imsrun, the program's runner, ended: the program is ended with it; changes after the "
                    "last commit point are rolled back\n");
  }
  ::signal(signal, SIG_DFL);
  raise(signal);
}

// In imsrun: a signal that ends it is passed on to the program, which is killed when it
// does not end soon.
void OnRunnerSignal(int signal) {
  if (signal == SIGALRM) {
    if (g_child > 0) kill(g_child, SIGKILL);
    return;
  }
  if (g_passedOn == 0) g_passedOn = signal;
  if (g_child > 0) kill(g_child, signal);
  alarm(kEndSeconds);
}

// `from`, cut to fit, ending with a NUL (after every call: no formatting).
void Copy(char* to, std::size_t size, const std::string& from) {
  const std::size_t n = std::min(from.size(), size - 1);
  std::memcpy(to, from.data(), n);
  to[n] = 0;
}

void Account() {
  g_report->calls = g_session->Calls();
  g_report->commits = g_session->CommitPoints();
  g_report->lastCommitCall = g_session->LastCommitCall();
  g_report->messagesRead = g_session->MessagesRead();
  g_report->messagesWritten = g_session->MessagesWritten();
  Copy(g_report->lastCall, sizeof g_report->lastCall, g_session->LastCall());
}

// The end of the program's process: commit when it went well, else roll back, and say why.
void End(int returnCode) {
  if (!g_session || g_report->phase != Report::kRunning) return;
  g_report->returnCode = returnCode;
  std::string problem;
  if (returnCode != 0) problem = "the program ended with return code " + std::to_string(returnCode);
  else if (std::string unanswered = g_session->UnansweredError(); !unanswered.empty())
    problem = "the program ended normally after " + unanswered + ", which it cannot go on from";
  std::string error;
  if (problem.empty() && !g_session->Finish(&error)) problem = "the last commit failed: " + error;
  if (!problem.empty()) {
    g_session->RollBack();
    g_session->Trace("ABEND " + problem);
    Copy(g_report->reason, sizeof g_report->reason, problem);
    g_report->phase = Report::kAbended;
  } else {
    g_report->phase = Report::kEnded;
  }
  Account();
}

// A program that ends the process itself (COBOL STOP RUN) ends here.
void OnExit(int status, void*) { End(status); }

// `language`: what the command line said (empty: nothing); the module's kind decides.
int RunProgram(const dli::RunOptions& options, const std::string& program, const std::string& language,
               const std::string& entry) {
  auto* session = new dli::DliSession();  // lives until the process ends
  session->UseTraceBuffer(&g_shared->trace);
  g_session = session;
  std::string error;
  std::vector<std::string> warnings;
  if (!session->Start(options, &error, &warnings)) {
    Copy(g_report->reason, sizeof g_report->reason, error);
    g_report->phase = Report::kFailed;
    return 8;
  }
  Copy(g_report->trace, sizeof g_report->trace, session->TracePath());
  g_report->traceStart = session->TraceStart();
  for (const std::string& w : warnings) std::fprintf(stderr, "imsrun: warning: %s\n", w.c_str());
  imsrun::ProgramModule module;
  const bool testProgram = program == dlitest::kProgramName;
  if (!testProgram && !module.Load(program, entry, &error)) {
    Copy(g_report->reason, sizeof g_report->reason, error);
    g_report->phase = Report::kFailed;
    return 8;
  }
  const char* kind = module.Kind() == imsrun::Language::Cobol ? "COBOL" : "C";
  if (!testProgram && !language.empty() && language != kind)
    std::fprintf(stderr, "imsrun: warning: %s is a %s module and is called as one, not as %s\n", program.c_str(), kind,
                 language.c_str());
  if (session->ProgramPcbs().size() > imsrun::ProgramModule::kMaxPcbs) {
    Copy(g_report->reason, sizeof g_report->reason, "PSB " + options.psb + " has more PCBs than a program can take here");
    g_report->phase = Report::kFailed;
    return 8;
  }
  session->onCall = Account;
  session->WatchCalls(&g_report->inCall);
  session->onAbend = [](const std::string& reason) {
    g_session->RollBack();
    g_session->Trace("ABEND " + reason);
    Copy(g_report->reason, sizeof g_report->reason, reason);
    Account();
    g_report->phase = Report::kAbended;
    std::fflush(stdout);
    _exit(8);
  };
  dli::DliSession::SetCurrent(session);
  // A program killed by a fault ends by its signal, so that imsrun can say so (run-times such
  // as COBOL's and the sanitizers would turn it into an exit of their own).
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) signal(fault, SIG_DFL);
  // Set after the module's run-time set its own, so that the trace is written out first.
  for (int ending : kEndingSignals) signal(ending, OnProgramSignal);
  std::fflush(stdout);
  g_report->phase = Report::kRunning;
  on_exit(OnExit, nullptr);
  int rc = 0;
  if (testProgram) {
    dlitest::Totals totals;
    if (!dlitest::RunTestProgram(*session, &totals, &error)) {
      // Nothing was called: the run did not start.
      g_report->phase = Report::kFailed;
      Copy(g_report->reason, sizeof g_report->reason, error);
      std::fflush(stdout);
      _exit(8);
    }
    g_report->unequal = totals.unequal;
  } else {
    rc = module.Run(session->ProgramPcbs());
  }
  End(rc);
  std::fflush(stdout);
  return g_report->phase == Report::kEnded ? 0 : 8;
}

std::string SignalName(int signal) {
  const char* name = strsignal(signal);
  return "signal " + std::to_string(signal) + (name ? " (" + std::string(name) + ")" : std::string());
}

}  // namespace

int main(int argc, char** argv) {
  imside::CommandLine line("imsrun", kUsage,
                           {{"mode", 0, true}, {"psb", 0, true}, {"input", 0, true}, {"output", 0, true},
                            {"input-format", 0, true}, {"output-format", 0, true}, {"lterm", 0, true}, {"language", 0, true}, {"entry", 0, true},
                            {"trace", 0, true}, {"print-trace", 0, false}, {"test", 0, false}, {"dd", 0, true}, {"ckptid", 0, true}});
  if (int rc = line.Parse(argc, argv); rc >= 0) return rc;
  auto Usage = [&](const std::string& message) { return line.Error(message); };
  dli::RunOptions options;
  std::string program, entry, language;
  const bool printTrace = line.Has("print-trace");
  options.testRun = line.Has("test");
  for (const auto& [name, value] : line.Given()) {
    if (name == "mode") {
      const std::string mode = Upper(value);
      if (mode == "DLI" || mode == "BATCH") options.mode = dli::RunMode::Batch;
      else if (mode == "BMP") options.mode = dli::RunMode::Bmp;
      else if (mode == "MPP") options.mode = dli::RunMode::Mpp;
      else return Usage("--mode takes DLI, BMP or MPP");
    } else if (name == "psb") {
      options.psb = Upper(value);
      if (options.psb.empty() || options.psb.size() > 8) return Usage("--psb needs a PSB name");
    } else if (name == "input") {
      // '-': the messages come from standard input, which the program's process inherits.
      if ((options.inputFile = imside::IsStandardStream(value) ? "/dev/stdin" : value).empty())
        return Usage("--input needs a file");
    } else if (name == "input-format") {
      const std::string format = Upper(value);
      if (format == "LINES") options.inputFormat = dli::MessageFormat::Lines;
      else if (format == "LLZZ") options.inputFormat = dli::MessageFormat::Llzz;
      else return Usage("--input-format takes LINES or LLZZ");
    } else if (name == "output-format") {
      const std::string format = Upper(value);
      if (format == "LINES") options.outputModNames = false;
      else if (format == "MOD") options.outputModNames = true;
      else return Usage("--output-format takes LINES or MOD");
    } else if (name == "output") {
      if (value.empty()) return Usage("--output needs a file");
      options.outputFile = imside::IsStandardStream(value) ? "" : value;
    } else if (name == "lterm") {
      if ((options.lterm = Upper(value)).empty() || options.lterm.size() > 8) return Usage("--lterm needs a name");
    } else if (name == "language") {
      language = Upper(value);
      if (language != "COBOL" && language != "C") return Usage("--language takes COBOL or C");
    } else if (name == "ckptid") {
      // CKPTID=: the checkpoint XRST restarts from, an 8-byte ID or a 14-byte time stamp.
      if (value.empty() || value.size() > 14) return Usage("--ckptid needs a checkpoint ID (1 to 8) or time stamp (14)");
      options.checkpointId = value.size() > 8 ? value : value + std::string(8 - value.size(), ' ');
    } else if (name == "dd") {
      const std::size_t eq = value.find('=');
      const std::string dd = Upper(value.substr(0, eq));
      bool good = eq != std::string::npos && eq > 0 && eq <= 8 && eq + 1 < value.size();
      for (char c : dd) good = good && (std::isalnum(static_cast<unsigned char>(c)) || c == '@' || c == '#' || c == '$');
      if (!good) return Usage("--dd needs NAME=FILE, NAME 1 to 8 letters or digits");
      // The program finds the data set as GnuCOBOL finds an ASSIGN name.
      setenv(("DD_" + dd).c_str(), value.substr(eq + 1).c_str(), 1);
    } else if (name == "entry") {
      if ((entry = value).empty()) return Usage("--entry needs a name");
    } else if (name == "trace") {
      if ((options.tracePath = imside::IsStandardStream(value) ? "/dev/stdout" : value).empty())
        return Usage("--trace needs a file");
    }
  }
  for (const std::string& arg : line.Operands()) {
    if (Upper(arg).rfind("IMSLIBNO(", 0) == 0 && arg.back() == ')') {
      const std::string digits = arg.substr(9, arg.size() - 10);
      char* end = nullptr;
      long n = std::strtol(digits.c_str(), &end, 10);
      if (digits.empty() || *end || n < 1 || n > 999) return Usage("IMSLIBNO needs a location number");
      options.location = static_cast<int>(n);
    } else if (program.empty()) {
      program = arg;
    } else {
      return Usage("more than one program: " + program + " and " + arg);
    }
  }
  if (options.psb.empty()) return Usage("the PSB is missing (--psb NAME)");
  if (program.empty()) return Usage("the program is missing");
  const bool testProgram = Upper(program) == dlitest::kProgramName && access(program.c_str(), R_OK) != 0;
  if (testProgram) program = dlitest::kProgramName;
  if (!testProgram && access(program.c_str(), R_OK) != 0 && program.find('/') == std::string::npos) {
    // A bare name is also looked for in location 1, where the catalog keeps the programs.
    const auto first = imsrt::LocationCatalog(1);
    if (first && first->kind == imsloc::EntryKind::Directory && access((first->text + "/" + program).c_str(), R_OK) == 0)
      program = first->text + "/" + program;
  }
  if (!testProgram && access(program.c_str(), R_OK) != 0) {
    std::fprintf(stderr, "imsrun: the program %s cannot be read\n", program.c_str());
    return 8;
  }
  if (!testProgram && program.find('/') == std::string::npos) program = "./" + program;
  options.program = program;

  void* shared = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    std::fprintf(stderr, "imsrun: cannot set up the run: %s\n", std::strerror(errno));
    return 8;
  }
  g_shared = new (shared) Shared();
  g_report = &g_shared->report;
  std::fflush(stdout);
  std::fflush(stderr);
  // The ending signals wait until imsrun knows its program's process, so that none is lost.
  sigset_t ending, before;
  sigemptyset(&ending);
  for (int signal : kEndingSignals) sigaddset(&ending, signal);
  sigprocmask(SIG_BLOCK, &ending, &before);
  g_runner = getpid();
  const pid_t child = fork();
  if (child < 0) {
    std::fprintf(stderr, "imsrun: cannot start the program: %s\n", std::strerror(errno));
    return 8;
  }
  if (child == 0) {
    // The kernel ends this process when imsrun ends, however it ends; one that ended before
    // this was asked has left already.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != g_runner) _exit(8);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    _exit(RunProgram(options, program, language, entry));
  }
  if (child > 0) g_child = child;
  struct sigaction passOn {};
  passOn.sa_handler = OnRunnerSignal;
  sigemptyset(&passOn.sa_mask);
  for (int signal : kEndingSignals) sigaction(signal, &passOn, nullptr);
  sigaction(SIGALRM, &passOn, nullptr);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  alarm(0);
  // What the program's process had not written of the trace when it ended.
  int traceFd = -1;
  if (g_report->trace[0]) {
    std::string reason;
    traceFd = std::strncmp(g_report->trace, "/dev/", 5) == 0 ? open(g_report->trace, O_WRONLY | O_APPEND | O_CLOEXEC)
                                                              : fileio::OpenOwnFileForAppend(g_report->trace, &reason);
    if (traceFd >= 0) g_shared->trace.Flush(traceFd);
  }
  const Report& r = *g_report;
  const std::string rolledBack = "; changes after commit point " + std::to_string(r.commits) + " (call " +
                                 std::to_string(r.lastCommitCall) + ") are rolled back";
  const std::string where = "after call " + std::to_string(r.calls) + (r.lastCall[0] ? std::string(" (") + r.lastCall + ")" : "") +
                            rolledBack;
  // A program that dies inside a call: by a fault, most often because the call was given an
  // area shorter than it needs. IBM, "Defining I/O areas": the I/O area must hold the longest
  // segment, else storage is overlaid; a reference past the program's storage is abend S0C4.
  const bool inCall = r.inCall.number > r.calls;
  std::string during = where;
  if (inCall) {
    during = "in call " + std::to_string(r.inCall.number) + " (" + std::string(r.inCall.function, 4) + ")";
    if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGSEGV || WTERMSIG(status) == SIGBUS))
      during += ", which reached past the storage the program has: an I/O area shorter than the segment, an SSA "
                "without its end, or a parameter that is no area of the program's (IMS: storage overlaid or abend S0C4)";
    during += rolledBack;
  }
  std::string result;
  int exitCode = 8;
  if (r.phase == Report::kFailed) {
    result = "imsrun: " + std::string(r.reason);
  } else if (WIFSIGNALED(status) || r.phase == Report::kRunning || r.phase == Report::kStarting) {
    std::string why = WIFSIGNALED(status) ? "the program was ended by " + SignalName(WTERMSIG(status))
                                          : "the program ended its process with status " + std::to_string(WEXITSTATUS(status));
    if (g_passedOn != 0) why = "imsrun was ended by " + SignalName(g_passedOn) + ", and " + why;
    result = "imsrun: ABEND: " + why + " " + during;
    // The program's process could not say so itself.
    if (traceFd >= 0) {
      const std::string line = "ABEND " + why + " " + during + "\n";
      WriteText(traceFd, line.c_str());
    }
  } else if (r.phase == Report::kAbended) {
    result = "imsrun: ABEND: " + std::string(r.reason) + " " + where;
  } else {
    result = "imsrun: " + program + " ended normally: PSB " + options.psb + ", " + std::to_string(r.calls) +
             " call(s), " + std::to_string(r.commits) + " commit point(s), " + std::to_string(r.messagesRead) +
             " input and " + std::to_string(r.messagesWritten) + " output message(s)" +
             (options.testRun ? "; a test run: every change rolled back" : "") +
             (r.unequal > 0 ? "; " + std::to_string(r.unequal) + " unequal comparison(s)" : "");
    exitCode = r.unequal > 0 ? 4 : 0;
  }
  if (traceFd >= 0) close(traceFd);
  std::fflush(stdout);
  // A trace written to standard output has been shown already.
  if (printTrace && r.trace[0] && options.tracePath != "/dev/stdout") {
    // This run's lines of the trace, as Trace Print would show them.
    if (std::FILE* trace = std::fopen(r.trace, "r")) {
      std::fseek(trace, r.traceStart, SEEK_SET);
      char line[4096];
      while (std::fgets(line, sizeof line, trace)) std::printf("trace: %s", line);
      std::fclose(trace);
    }
  }
  // The end of a run that did not end normally is an error message; a normal end (also the
  // test program's exit 4 for unequal comparisons) is not.
  std::fprintf(r.phase == Report::kEnded ? stdout : stderr, "%s\n", result.c_str());
  return exitCode;
}
