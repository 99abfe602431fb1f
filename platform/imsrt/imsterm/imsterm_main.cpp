// imsterm_main.cpp - imsterm: a 3270 terminal for the transactions of a location. A screen
// shows an MFS format; typed fields and a key go through the MID into the input message, the
// MPP runs under imsrun, its reply comes back through the MOD. The same commands, read from
// a file, replay a recorded session and check what the screens show.
// SPDX-License-Identifier: Apache-2.0
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "platform/imsrt/dli/message_queue.h"
#include "platform/imsrt/gen/operands.h"
#include "platform/imsrt/mfs/mfs_editing.h"
#include "platform/imsrt/store/catalog_store.h"
#include "platform/imsrt/store/location_directories.h"
#include "platform/imsrt/store/record_codec.h"

extern char** environ;

using namespace imsrt;

namespace {

const char* const kUsage =
    "usage: imsterm [--mfs FILE ...] [--lterm NAME] [--programs DIR] [--imsrun PATH] [--quiet]\n"
    "               [SCRIPT|-]\n"
    "A 3270 terminal (the size of the format's DEV TYPE=) for the transactions\n"
    "of the open IMS Location (location 1: IMSDAT's first directory, else IMSLIB). Commands,\n"
    "one a line, from SCRIPT (else standard input):\n"
    "  /FORMAT mod          show the format of MOD mod; the next input uses its NXT= MID\n"
    "  type FIELD text      type into the named field (unformatted: type text)\n"
    "  press KEY            ENTER, PF1-PF24, PA1 (next page), PA2 (next message),\n"
    "                       PA3 (next message, this one dropped), CLEAR\n"
    "  expect FIELD text    the field must hold text (trailing blanks aside)\n"
    "  expect-message text  the message line must contain text\n"
    "  expect-screen text   some line of the screen must contain text\n"
    "  show                 print the screen; # starts a comment\n"
    "  save-svg FILE        write the screen as an SVG picture\n"
    "The MFS formats are read from the --mfs files, else every .mfs file of location 1 (3270-An\n"
    "at the SIZE= the location's stage 1 decks, .asm .s1 .stage1, give it, else 24x80); a\n"
    "MOD must also be generated in the catalog. A transaction's MPP (from its catalog entry)\n"
    "is the module PROGRAM.so, or TRANCODE.so, in --programs (default location 1), run with\n"
    "imsrun (--imsrun, else the imsrun beside imsterm). After each key the screen is printed\n"
    "unless --quiet. Exit 0 when every expectation held, 1 at the first that did not (its\n"
    "script line, screen and field named), 8 when the terminal cannot start, 2 for a wrong\n"
    "command line.\n";

using gen::detail::Upper;

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

bool Exists(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

class Terminal {
 public:
  struct Settings {
    std::vector<std::string> mfsFiles;
    std::string lterm = "LTERM1", programs, imsrun;
    bool quiet = false;
  };

  explicit Terminal(Settings settings) : s_(std::move(settings)) {}

  bool Start(std::string* error) {
    auto dir = imsrt::LocationDirectory(1);
    if (!dir) { *error = "no IMS Location is open (IMSDAT or IMSLIB is not set)"; return false; }
    location_dir_ = *dir;
    if (s_.programs.empty()) s_.programs = location_dir_;
    store::Error storeError;
    catalog_ = store::Location::Open(location_dir_, store::Location::Mode::Read, false, &storeError);
    if (!catalog_) { *error = "cannot open the catalog of " + location_dir_ + ": " + storeError.message; return false; }
    // The location's stage 1 decks give the 3270-An sizes; its .mfs files the formats.
    std::vector<std::string> decks, mfsFiles;
    if (DIR* d = opendir(location_dir_.c_str())) {
      while (dirent* e = readdir(d)) {
        std::string name = e->d_name, upper = Upper(name);
        auto ends = [&](const char* tail) {
          std::string t(tail);
          return upper.size() > t.size() && upper.compare(upper.size() - t.size(), t.size(), t) == 0;
        };
        if (ends(".MFS")) mfsFiles.push_back(location_dir_ + "/" + name);
        else if (ends(".ASM") || ends(".S1") || ends(".STAGE1")) decks.push_back(location_dir_ + "/" + name);
      }
      closedir(d);
    }
    std::sort(mfsFiles.begin(), mfsFiles.end());
    std::sort(decks.begin(), decks.end());
    if (s_.mfsFiles.empty()) s_.mfsFiles = mfsFiles;
    mfs::DeviceSizes sizes;
    for (const std::string& deck : decks) {
      std::vector<macro::Statement> statements;
      std::vector<macro::Diagnostic> ignored;
      std::string ignoredError;
      if (macro::ReadSourceFile(deck, macro::ReadOptions{}, &statements, &ignored, &ignoredError))
        sizes.merge(mfs::SizesFromStage1(statements));
    }
    for (const std::string& file : s_.mfsFiles) {
      mfs::Source one;
      std::vector<macro::Diagnostic> diagnostics;
      std::string readError;
      if (!mfs::ReadSourceFile(file, &one, &diagnostics, &readError, sizes)) { *error = "cannot read " + file + ": " + readError; return false; }
      for (auto& f : one.formats) source_.formats.push_back(std::move(f));
      for (auto& m : one.messages) source_.messages.push_back(std::move(m));
    }
    if (s_.imsrun.empty()) {
      char self[4096];
      ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
      std::string beside = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
      beside = beside.substr(0, beside.rfind('/') + 1) + "imsrun";
      s_.imsrun = Exists(beside) ? beside : "imsrun";
    }
    Unformatted("");
    return true;
  }

  // Runs one command; false ends the session with `failure` (an expectation that did not hold).
  bool Command(const std::string& line, std::string* failure) {
    std::string trimmed = line;
    while (!trimmed.empty() && (trimmed.back() == '\r' || trimmed.back() == ' ')) trimmed.pop_back();
    std::size_t start = trimmed.find_first_not_of(' ');
    if (start == std::string::npos || trimmed[start] == '#') return true;
    trimmed = trimmed.substr(start);
    std::string verb = trimmed.substr(0, trimmed.find(' '));
    std::string rest = trimmed.size() > verb.size() ? trimmed.substr(verb.size() + 1) : std::string();
    std::string word = rest.substr(0, rest.find(' '));
    std::string text = rest.size() > word.size() ? rest.substr(word.size() + 1) : std::string();
    std::string uverb = Upper(verb);
    if (uverb == "/FORMAT" || uverb == "/FOR") {
      Format(Upper(word));
    } else if (uverb == "TYPE") {
      Type(rest, word, text);
    } else if (uverb == "PRESS") {
      Press(Upper(word));
      if (!s_.quiet) Print();
    } else if (uverb == "EXPECT") {
      const mfs::ScreenField* f = Screen().Find(Upper(word));
      if (!f) { *failure = "no field " + Upper(word) + " on screen " + ScreenName(); return false; }
      if (TrimRight(f->text) != TrimRight(text)) {
        *failure = "field " + f->name + " on screen " + ScreenName() + " holds '" + TrimRight(f->text) +
                   "', expected '" + TrimRight(text) + "'";
        return false;
      }
    } else if (uverb == "EXPECT-MESSAGE") {
      if (Screen().message.find(rest) == std::string::npos) {
        *failure = "the message on screen " + ScreenName() + " is '" + Screen().message + "', expected '" + rest + "'";
        return false;
      }
    } else if (uverb == "EXPECT-SCREEN") {
      auto lines = Screen().Text();
      if (std::none_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(rest) != std::string::npos; })) {
        *failure = "screen " + ScreenName() + " shows no '" + rest + "'";
        return false;
      }
    } else if (uverb == "SHOW") {
      Print();
    } else if (uverb == "SAVE-SVG") {
      std::ofstream svg(rest, std::ios::binary | std::ios::trunc);
      if (!(svg << Screen().Svg()) || !svg.flush()) {
        *failure = "cannot write " + rest + ": " + std::strerror(errno);
        return false;
      }
    } else {
      *failure = "unknown command '" + verb + "' (type, press, expect, expect-message, expect-screen, show, save-svg, /FORMAT)";
      return false;
    }
    return true;
  }

  void Print() const {
    const mfs::Screen& screen = Screen();
    std::string bar(static_cast<std::size_t>(screen.columns()), '-');
    std::printf("+%s+ %s\n", bar.c_str(), ScreenName().c_str());
    auto lines = screen.Text();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string l = lines[i];
      if (i + 1 == lines.size() && !screen.message.empty()) l = (" " + screen.message).substr(0, l.size()) + std::string(l.size() > screen.message.size() + 1 ? l.size() - screen.message.size() - 1 : 0, ' ');
      std::printf("|%s|\n", l.c_str());
    }
    std::printf("+%s+ cursor %d,%d\n", bar.c_str(), screen.cursorLine, screen.cursorColumn);
  }

 private:
  const mfs::Screen& Screen() const { return screens_[page_]; }
  mfs::Screen& Screen() { return screens_[page_]; }
  std::string ScreenName() const {
    std::string name = mod_.empty() ? std::string("(unformatted)") : mod_;
    if (screens_.size() > 1) name += " page " + std::to_string(page_ + 1) + " of " + std::to_string(screens_.size());
    return name;
  }

  void Unformatted(const std::string& message) {
    screens_ = mfs::DefaultOutput({}, message);
    page_ = 0;
    mod_.clear();
    mid_.clear();
  }

  // Keeps the screen as it is and shows an IMS message on its last line.
  void Tell(const std::string& message) { Screen().message = message; }

  bool Generated(const std::string& name) {
    store::Error e;
    return catalog_->Get(store::File::MfsGens, name, &e).has_value();
  }

  // IBM, IMS commands: /FORMAT modname shows the MOD's format; a MOD not in the format library
  // is DFS057I.
  void Format(const std::string& modName) {
    const mfs::MessageDescriptor* mod = source_.FindMessage(modName);
    const mfs::Format* format = mod ? source_.FindFormat(mod->source) : nullptr;
    if (!mod || !mod->output || !format || !Generated(modName)) {
      Tell("DFS057I REQUESTED BLOCK NOT AVAILABLE: " + modName);
      return;
    }
    screens_ = {mfs::Screen::FromFormat(*format)};
    page_ = 0;
    mod_ = modName;
    mid_ = mod->next;
  }

  void Type(const std::string& rest, const std::string& word, const std::string& text) {
    std::string error;
    mfs::Screen& screen = Screen();
    if (mid_.empty()) {
      if (!screen.Type("INPUT", rest, &error)) Tell(error);
      return;
    }
    if (!screen.Type(Upper(word), text, &error)) Tell(error);
  }

  void Press(const std::string& key) {
    if (key == "CLEAR") { Unformatted(""); queue_.clear(); return; }  // a conversation goes on, as in IMS
    // IBM, 3270 paging: PA1 the next physical page (NEXTPP), PA2 the next message (NEXTMSG),
    // PA3 the next message, the current one dropped (NEXTMSGP).
    if (key == "PA1") {
      if (page_ + 1 < screens_.size()) ++page_;
      else Tell("no more pages of this message");
      return;
    }
    if (key == "PA2" || key == "PA3") {
      if (queue_.empty()) { Tell("no more messages for " + s_.lterm); return; }
      ShowMessage(queue_.front());
      queue_.pop_front();
      return;
    }
    int pf = 0;
    if (key.rfind("PF", 0) == 0 && key.size() > 2 && key.size() <= 4 &&
        std::all_of(key.begin() + 2, key.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
      pf = std::atoi(key.c_str() + 2);
      if (pf < 1 || pf > 24) pf = -1;
    } else if (key != "ENTER") {
      pf = -1;
    }
    if (pf < 0) { Tell("unknown key " + key); return; }
    std::vector<std::string> segments;
    if (mid_.empty()) {
      if (pf > 0) { Tell("PF" + std::to_string(pf) + " has no assignment"); return; }
      const mfs::ScreenField* input = Screen().Find("INPUT");
      std::string text = input ? TrimRight(input->text) : std::string();
      if (text.empty()) return;
      if (text[0] == '/') {
        std::string command = Upper(text.substr(0, text.find(' ')));
        std::string arg = text.size() > command.size() ? Upper(text.substr(command.size() + 1)) : std::string();
        if (command == "/FORMAT" || command == "/FOR") Format(arg.substr(0, arg.find(' ')));
        else Tell("command " + command + " is not available on this terminal");
        return;
      }
      segments.push_back(text);
    } else {
      const mfs::MessageDescriptor* mid = source_.FindMessage(mid_);
      if (!mid) { Tell("DFS057I REQUESTED BLOCK NOT AVAILABLE: " + mid_); return; }
      std::string error;
      if (!mfs::EditInput(*mid, Screen(), pf, &segments, &error)) { Tell(error); return; }
    }
    Send(std::move(segments));
  }

  // The transaction code the SPA names (bytes 2-9 of its text, after LL and the first two
  // reserved bytes); blank when the program ended the conversation.
  std::string SpaTransaction() const {
    return spa_.size() >= 10 ? TrimRight(Upper(spa_.substr(2, 8))) : std::string();
  }

  // An output message as imsrun wrote it; `mod` is resolved when the message reaches the
  // terminal's queue (empty: IMS's default format).
  using Message = dli::OutputMessage;

  // What one key's input led to: the messages for this terminal, in the order they came, and
  // the abend message of a program that did not end normally.
  struct Outcome {
    std::vector<Message> replies;
    std::string abend;
    int runs = 0;  // programs run, against switch loops
  };

  // Queues the message for its transaction, runs the MPP (and the transactions its output
  // switches to), shows the reply.
  // IBM, IMS conversations: a transaction defined with SPA= is conversational: its program
  // gets the SPA (LL, 4 reserved bytes, the 8-byte transaction code, the data, binary zeros at
  // the start) as the first segment, returns it as its first ISRT to the I/O PCB, and ends the
  // conversation with blanks for the transaction code. While a conversation goes on, input goes
  // to the transaction its SPA names (a deferred switch when the program changed it).
  void Send(std::vector<std::string> segments) {
    std::string first = segments.empty() ? std::string() : segments[0];
    std::string code = conversation_ ? SpaTransaction() : Upper(first.substr(0, std::min(first.find(' '), std::size_t{8})));
    store::Error e;
    auto record = code.empty() ? std::nullopt : catalog_->Get(store::File::Transactions, code, &e);
    // IBM, IMS messages: DFS064I, no transaction or terminal of that name.
    if (!record) { Tell("DFS064I DESTINATION CANNOT BE FOUND OR CREATED"); return; }
    store::codec::Transaction t = store::codec::ParseTransaction(*record);
    if (Module(t.program, code).empty()) { Tell("no module " + t.program + ".so or " + code + ".so for transaction " + code + " in " + s_.programs); return; }
    if (t.spaSize > 0) {
      if (!conversation_) {
        std::string padded = (code + "        ").substr(0, 8);
        std::size_t data = t.spaSize > 14 ? static_cast<std::size_t>(t.spaSize) - 14 : 0;
        spa_ = std::string(2, '\0') + padded + std::string(data, '\0');
      }
      segments.insert(segments.begin(), spa_);
    }
    // The MOD of a reply that names none: the one the MID's NXT= names (IMS puts it in the I/O
    // PCB for the reply).
    next_mod_ = NextMod();
    Outcome outcome;
    RunTransaction(code, t, segments, first, &outcome);
    if (outcome.replies.empty()) { Tell(outcome.abend); return; }
    queue_.assign(outcome.replies.begin() + 1, outcome.replies.end());
    ShowMessage(outcome.replies.front());
    if (!outcome.abend.empty()) Tell(outcome.abend);
  }

  // Runs transaction `code` on its input message, then what its output leads to.
  // IBM, passing the conversation to another conversational program: a conversational
  // program that inserts the SPA to an alternate PCB naming a conversational transaction
  // switches at once (an immediate switch): that transaction runs on the SPA and the message
  // that follows, and its reply is the conversation's. IBM, IMS message switching: a message
  // to another transaction (CHNG and ISRT on a modifiable alternate PCB, or an alternate PCB
  // naming it) runs that transaction after the program's commit point, its replies coming to
  // this terminal after the program's own. IBM, IMS messages: DFS555I, the transaction
  // abended; the screen keeps its format, a conversation ends, and what left an express PCB
  // before the abend is delivered.
  void RunTransaction(const std::string& code, const store::codec::Transaction& t, const std::vector<std::string>& segments,
                      const std::string& shown, Outcome* outcome) {
    const bool conversational = t.spaSize > 0;
    std::vector<Message> messages;
    std::string errText;
    ++outcome->runs;
    const std::string module = Module(t.program, code);
    const bool ended = !module.empty() && Run(t.psb, module, segments, &messages, &errText);
    if (!ended) {
      if (conversational) conversation_ = false;
      if (outcome->abend.empty()) outcome->abend = "DFS555I TRAN " + code + " ABEND; MSG IN PROCESS: " + shown.substr(0, 40);
      if (!s_.quiet && !errText.empty()) std::fprintf(stderr, "imsterm: %s\n", errText.c_str());
    }
    bool spaTaken = false;
    std::vector<Message> switches;
    for (Message& m : messages) {
      if (m.destination != s_.lterm) { switches.push_back(std::move(m)); continue; }
      if (ended && conversational && !spaTaken && !m.segments.empty()) {
        spa_ = m.segments.front();
        m.segments.erase(m.segments.begin());
        spaTaken = true;
        if (m.segments.empty()) continue;
      }
      if (!m.hasMod) m.mod = next_mod_;
      m.hasMod = true;
      outcome->replies.push_back(std::move(m));
    }
    if (ended && conversational) conversation_ = !SpaTransaction().empty();
    for (Message& m : switches) {
      store::Error se;
      auto target = catalog_->Get(store::File::Transactions, Upper(m.destination), &se);
      if (!target) continue;  // a printer or another terminal: it leaves the queue there
      if (outcome->runs > 16) break;
      store::codec::Transaction st = store::codec::ParseTransaction(*target);
      const std::string text = m.segments.empty() ? std::string() : m.segments[0];
      if (conversational && st.spaSize > 0 && !m.segments.empty()) {
        spa_ = m.segments.front();
        conversation_ = true;
        RunTransaction(Upper(m.destination), st, m.segments, m.segments.size() > 1 ? m.segments[1] : std::string(), outcome);
      } else {
        RunTransaction(Upper(m.destination), st, m.segments, text, outcome);
      }
    }
  }

  // Runs the MPP on one input message under imsrun; false when it did not end normally. The
  // messages it sent are read either way (an express PCB's leave before an abend).
  bool Run(const std::string& psb, const std::string& module, const std::vector<std::string>& segments,
           std::vector<Message>* messages, std::string* errText) {
    char dir[] = "/tmp/imsterm.XXXXXX";
    if (!mkdtemp(dir)) { *errText = "cannot make a work directory"; return false; }
    std::string in = std::string(dir) + "/in", out = std::string(dir) + "/out", err = std::string(dir) + "/err";
    {
      std::ofstream file(in, std::ios::binary);
      for (const std::string& seg : segments) {
        std::size_t ll = seg.size() + 4;
        file.put(static_cast<char>(ll >> 8)).put(static_cast<char>(ll & 0xff)).put('\0').put('\0') << seg;
      }
    }
    std::vector<std::string> args = {s_.imsrun, "--mode", "MPP", "--psb", psb, "--input", in, "--input-format",
                                     "LLZZ", "--output", out, "--output-format", "MOD", "--lterm", s_.lterm, module};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (rc == 0) waitpid(pid, &status, 0);
    {
      std::ifstream file(out, std::ios::binary);
      std::stringstream data;
      data << file.rdbuf();
      std::string ignored;
      dli::ParseOutputMessages(data.str(), messages, &ignored);
    }
    {
      std::ifstream ef(err);
      std::getline(ef, *errText);
    }
    for (const char* f : {"in", "out", "err"}) unlink((std::string(dir) + "/" + f).c_str());
    rmdir(dir);
    return rc == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // The MPP's module: PROGRAM.so, else TRANCODE.so (either in lower case too).
  std::string Module(const std::string& program, const std::string& code) const {
    for (const std::string& name : {program, code})
      for (const std::string& candidate : {s_.programs + "/" + name + ".so", s_.programs + "/" + Lower(name) + ".so"})
        if (!name.empty() && Exists(candidate)) return candidate;
    return {};
  }

  std::string NextMod() const {
    const mfs::MessageDescriptor* mid = mid_.empty() ? nullptr : source_.FindMessage(mid_);
    return mid ? mid->next : std::string();
  }

  // IBM, MFS: the MOD a message names selects its format; eight blanks ask for IMS's
  // default format, a MOD that is not in the format library gets the error default format.
  void ShowMessage(const Message& message) {
    const std::string& modName = message.mod;
    const std::vector<std::string>& segments = message.segments;
    const mfs::MessageDescriptor* mod = modName.empty() ? nullptr : source_.FindMessage(modName);
    const mfs::Format* format = mod ? source_.FindFormat(mod->source) : nullptr;
    page_ = 0;
    if (!modName.empty() && (!mod || !mod->output || !format || !Generated(modName))) {
      screens_ = mfs::DefaultOutput(segments, "DFS057I REQUESTED BLOCK NOT AVAILABLE: " + modName);
      mod_.clear();
      mid_.clear();
      return;
    }
    if (!mod) {
      screens_ = mfs::DefaultOutput(segments);
      mod_.clear();
      mid_.clear();
      return;
    }
    mfs::OutputContext context;
    context.lterm = s_.lterm;
    context.modName = modName;
    context.sequence = ++sequence_;
    screens_ = mfs::EditOutput(*mod, *format, segments, context);
    if (screens_.empty()) screens_ = mfs::DefaultOutput(segments);
    mod_ = modName;
    mid_ = mod->next;
  }

  static std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }

  Settings s_;
  std::string location_dir_;
  std::unique_ptr<store::Location> catalog_;
  mfs::Source source_;
  std::vector<mfs::Screen> screens_;
  std::size_t page_ = 0;
  std::string mod_, mid_, next_mod_;
  std::deque<Message> queue_;
  long sequence_ = 0;
  bool conversation_ = false;
  std::string spa_;  // the conversation's SPA, its text after LL ZZ
};

}  // namespace

int main(int argc, char** argv) {
  imside::CommandLine line("imsterm", kUsage,
                           {{"mfs", 0, true}, {"lterm", 0, true}, {"programs", 0, true}, {"imsrun", 0, true},
                            {"quiet", 'q', false}});
  if (int rc = line.Parse(argc, argv); rc >= 0) return rc;
  Terminal::Settings settings;
  for (const auto& [name, value] : line.Given())
    if (name == "mfs") settings.mfsFiles.push_back(value);
  settings.lterm = Upper(line.Value("lterm", "LTERM1"));
  if (settings.lterm.empty() || settings.lterm.size() > 8) return line.Error("--lterm needs a name of 1 to 8 characters");
  settings.programs = line.Value("programs");
  settings.imsrun = line.Value("imsrun");
  settings.quiet = line.Has("quiet");
  if (line.Operands().size() > 1) return line.Error("more than one script");
  std::string script = line.Operands().empty() ? "-" : line.Operands()[0];
  std::ifstream file;
  if (script != "-") {
    file.open(script);
    if (!file) {
      std::fprintf(stderr, "imsterm: cannot read %s: %s\n", script.c_str(), std::strerror(errno));
      return 8;
    }
  }
  std::istream& in = script == "-" ? std::cin : file;
  Terminal terminal(settings);
  std::string error;
  if (!terminal.Start(&error)) {
    std::fprintf(stderr, "imsterm: %s\n", error.c_str());
    return 8;
  }
  int number = 0;
  for (std::string text; std::getline(in, text);) {
    ++number;
    std::string failure;
    if (!terminal.Command(text, &failure)) {
      terminal.Print();
      std::fflush(stdout);
      std::fprintf(stderr, "%s:%d: %s\n", script == "-" ? "-" : script.c_str(), number, failure.c_str());
      return 1;
    }
  }
  return 0;
}
