// terminal_session.cpp - the terminal session: the screens, the keys, the MPP run by imsrun.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/imsterm/terminal_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/imsrt/dli/message_queue.h"
#include "platform/imsrt/gen/operands.h"
#include "platform/imsrt/mfs/mfs_editing.h"
#include "platform/imsrt/store/catalog_store.h"
#include "platform/imsrt/store/record_codec.h"

extern char** environ;

namespace imsrt::term {

namespace {
using gen::detail::Upper;

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

bool Exists(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

TerminalSession::TerminalSession(TerminalSettings settings) : s_(std::move(settings)) { Unformatted(""); }
TerminalSession::~TerminalSession() = default;

bool TerminalSession::Start(std::string* error) {
  if (s_.locationDir.empty()) { *error = "no IMS Location is open"; return false; }
  const std::string& location_dir_ = s_.locationDir;
  if (s_.programs.empty()) s_.programs = location_dir_;
  store::Error storeError;
  catalog_ = store::Location::Open(location_dir_, store::Location::Mode::Read, false, &storeError);
  if (!catalog_) { *error = "cannot open the catalog of " + location_dir_ + ": " + storeError.message; return false; }
  // The location's stage 1 decks give the 3270-An sizes; its .mfs files the formats.
  std::vector<std::string> mfsFiles;
  if (DIR* d = opendir(location_dir_.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name, upper = Upper(name);
      if (upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".MFS") == 0) mfsFiles.push_back(location_dir_ + "/" + name);
    }
    closedir(d);
  }
  std::sort(mfsFiles.begin(), mfsFiles.end());
  if (s_.mfsFiles.empty()) s_.mfsFiles = mfsFiles;
  mfs::DeviceSizes sizes = mfs::SizesFromDecksIn(location_dir_);
  mfs::DeviceSizes rest = s_.deviceSizes;
  sizes.merge(rest);  // a size the decks give stays
  for (const std::string& file : s_.mfsFiles) {
    mfs::Source one;
    std::vector<macro::Diagnostic> diagnostics;
    std::string readError;
    if (!mfs::ReadSourceFile(file, &one, &diagnostics, &readError, sizes)) { *error = "cannot read " + file + ": " + readError; return false; }
    for (auto& f : one.formats) source_.formats.push_back(std::move(f));
    for (auto& m : one.messages) source_.messages.push_back(std::move(m));
  }
  Unformatted("");
  return true;
}

bool TerminalSession::Command(const std::string& line, std::string* failure, std::string* shown) {
  program_error_.clear();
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
    Type(Formatted() ? Upper(word) : "INPUT", Formatted() ? text : rest);
  } else if (uverb == "PRESS") {
    Press(Upper(word));
    if (s_.pictureAfterKey) *shown += Picture();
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
    *shown += Picture();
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

std::string TerminalSession::Picture() const {
  const mfs::Screen& screen = Screen();
  const std::string bar(static_cast<std::size_t>(screen.columns()), '-');
  std::string out = "+" + bar + "+ " + ScreenName() + "\n";
  auto lines = screen.Text();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string l = lines[i];
    if (i + 1 == lines.size() && !screen.message.empty()) {
      l = (" " + screen.message).substr(0, l.size());
      l.resize(lines[i].size(), ' ');
    }
    out += "|" + l + "|\n";
  }
  out += "+" + bar + "+ cursor " + std::to_string(screen.cursorLine) + "," + std::to_string(screen.cursorColumn) + "\n";
  return out;
}

std::string TerminalSession::ScreenName() const {
  std::string name = mod_.empty() ? std::string("(unformatted)") : mod_;
  if (screens_.size() > 1) name += " page " + std::to_string(page_ + 1) + " of " + std::to_string(screens_.size());
  return name;
}

void TerminalSession::Unformatted(const std::string& message) {
  screens_ = mfs::DefaultOutput({}, message);
  page_ = 0;
  mod_.clear();
  mid_.clear();
}

bool TerminalSession::Generated(const std::string& name) {
  store::Error e;
  return catalog_ && catalog_->Get(store::File::MfsGens, name, &e).has_value();
}

// IBM, IMS commands: /FORMAT modname shows the MOD's format; a MOD not in the format library
// is DFS057I.
void TerminalSession::Format(const std::string& modName) {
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

void TerminalSession::Type(const std::string& field, const std::string& text) {
  std::string error;
  if (!Screen().Type(Formatted() ? field : "INPUT", text, &error)) Tell(error);
}

void TerminalSession::Press(const std::string& key) {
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
std::string TerminalSession::SpaTransaction() const {
  return spa_.size() >= 10 ? TrimRight(Upper(spa_.substr(2, 8))) : std::string();
}

// Queues the message for its transaction, runs the MPP (and the transactions its output
// switches to), shows the reply.
// IBM, IMS conversations: a transaction defined with SPA= is conversational: its program
// gets the SPA (LL, 4 reserved bytes, the 8-byte transaction code, the data, binary zeros at
// the start) as the first segment, returns it as its first ISRT to the I/O PCB, and ends the
// conversation with blanks for the transaction code. While a conversation goes on, input goes
// to the transaction its SPA names (a deferred switch when the program changed it).
void TerminalSession::Send(std::vector<std::string> segments) {
  std::string first = segments.empty() ? std::string() : segments[0];
  std::string code = conversation_ ? SpaTransaction() : Upper(first.substr(0, std::min(first.find(' '), std::size_t{8})));
  store::Error e;
  auto record = code.empty() || !catalog_ ? std::nullopt : catalog_->Get(store::File::Transactions, code, &e);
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
void TerminalSession::RunTransaction(const std::string& code, const store::codec::Transaction& t,
                                     const std::vector<std::string>& segments, const std::string& shown, Outcome* outcome) {
  const bool conversational = t.spaSize > 0;
  std::vector<Message> messages;
  std::string errText;
  ++outcome->runs;
  const std::string module = Module(t.program, code);
  const bool ended = !module.empty() && Run(t.psb, module, segments, &messages, &errText);
  if (!ended) {
    if (conversational) conversation_ = false;
    if (outcome->abend.empty()) outcome->abend = "DFS555I TRAN " + code + " ABEND; MSG IN PROCESS: " + shown.substr(0, 40);
    if (program_error_.empty()) program_error_ = errText;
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
    if (outcome->runs > 16) break;  // against switch loops
    store::codec::Transaction st = store::codec::ParseTransaction(*target);
    if (conversational && st.spaSize > 0 && !m.segments.empty()) {
      spa_ = m.segments.front();
      conversation_ = true;
      RunTransaction(Upper(m.destination), st, m.segments, m.segments.size() > 1 ? m.segments[1] : std::string(), outcome);
    } else {
      RunTransaction(Upper(m.destination), st, m.segments, m.segments.empty() ? std::string() : m.segments[0], outcome);
    }
  }
}

// Runs the MPP on one input message under imsrun; false when it did not end normally. The
// messages it sent are read either way (an express PCB's leave before an abend).
bool TerminalSession::Run(const std::string& psb, const std::string& module, const std::vector<std::string>& segments,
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
  // This process's environment, with the settings' variables in place of its own.
  std::vector<std::string> variables;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (std::none_of(s_.environment.begin(), s_.environment.end(), [&](const auto& v) { return v.first == name; }))
      variables.push_back(entry);
  }
  for (const auto& [name, value] : s_.environment) variables.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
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
std::string TerminalSession::Module(const std::string& program, const std::string& code) const {
  for (const std::string& name : {program, code})
    for (const std::string& candidate : {s_.programs + "/" + name + ".so", s_.programs + "/" + Lower(name) + ".so"})
      if (!name.empty() && Exists(candidate)) return candidate;
  return {};
}

std::string TerminalSession::NextMod() const {
  const mfs::MessageDescriptor* mid = mid_.empty() ? nullptr : source_.FindMessage(mid_);
  return mid ? mid->next : std::string();
}

// IBM, MFS: the MOD a message names selects its format; eight blanks ask for IMS's
// default format, a MOD that is not in the format library gets the error default format.
void TerminalSession::ShowMessage(const Message& message) {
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

}  // namespace imsrt::term
