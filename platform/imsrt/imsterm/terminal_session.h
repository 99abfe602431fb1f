// terminal_session.h - one 3270 terminal session over a location: MFS screens, typed fields and
// keys through the MID, the MPP run by imsrun, its reply through the MOD. imsterm and the
// desktop's terminal window both drive it.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/imsrt/dli/message_queue.h"
#include "platform/imsrt/mfs/mfs_format.h"
#include "platform/imsrt/mfs/screen.h"

namespace imsrt::store {
class Location;
namespace codec {
struct Transaction;
}
}

namespace imsrt::term {

struct TerminalSettings {
  std::string locationDir;             // the location whose catalog, formats and programs are used
  std::vector<std::string> mfsFiles;   // empty: every .mfs file of locationDir
  std::string lterm = "LTERM1";
  std::string programs;                // empty: locationDir
  std::string imsrun = "imsrun";       // the program that runs the MPP
  // Variables the MPP's imsrun gets over this process's own (the location's IMSLIB, IMSDAT for
  // a caller whose environment does not name it).
  std::vector<std::pair<std::string, std::string>> environment;
  bool pictureAfterKey = true;         // a script's `press` shows the screen it leads to
  gen::MfsDeviceSizes deviceSizes;     // 3270-An sizes no stage 1 deck of the location gives
};

class TerminalSession {
 public:
  explicit TerminalSession(TerminalSettings settings);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Opens the catalog and reads the formats; the screen starts unformatted.
  bool Start(std::string* error);

  // A script line: /FORMAT, type, press, expect..., show, save-svg, # comment. False ends a
  // replay with `failure` (an expectation that did not hold, a command not known). What the
  // line prints (the screen after a key, `show`) is added to `shown`.
  bool Command(const std::string& line, std::string* failure, std::string* shown);

  // What a person does at the terminal. A refused input or key says why on the message line.
  void Format(const std::string& modName);
  // Types `text` as the whole content of `field` (unformatted: the input line, field "INPUT").
  void Type(const std::string& field, const std::string& text);
  // ENTER, PF1-PF24, PA1, PA2, PA3, CLEAR.
  void Press(const std::string& key);

  const TerminalSettings& Settings() const { return s_; }
  const mfs::Screen& Screen() const { return screens_[page_]; }
  mfs::Screen& Screen() { return screens_[page_]; }
  // The MOD shown ("(unformatted)" without one), with the page when there are several.
  std::string ScreenName() const;
  bool Formatted() const { return !mid_.empty(); }
  // The screen framed as imsterm prints it, with the message line and the cursor.
  std::string Picture() const;
  // The first line on standard error of an MPP that did not end normally in the last command
  // (empty when none did).
  const std::string& ProgramError() const { return program_error_; }

 private:
  // An output message as imsrun wrote it; its MOD is resolved when it reaches the terminal's
  // queue (empty: IMS's default format).
  using Message = dli::OutputMessage;
  // What one key's input led to: the messages for this terminal in the order they came, the
  // abend message of a program that did not end normally, the programs run (against loops).
  struct Outcome {
    std::vector<Message> replies;
    std::string abend;
    int runs = 0;
  };
  void Unformatted(const std::string& message);
  void Tell(const std::string& message) { Screen().message = message; }
  bool Generated(const std::string& name);
  std::string SpaTransaction() const;
  void Send(std::vector<std::string> segments);
  void RunTransaction(const std::string& code, const store::codec::Transaction& t, const std::vector<std::string>& segments,
                      const std::string& shown, Outcome* outcome);
  bool Run(const std::string& psb, const std::string& module, const std::vector<std::string>& segments,
           std::vector<Message>* messages, std::string* errText);
  std::string Module(const std::string& program, const std::string& code) const;
  std::string NextMod() const;
  void ShowMessage(const Message& message);

  TerminalSettings s_;
  std::unique_ptr<store::Location> catalog_;
  mfs::Source source_;
  std::vector<mfs::Screen> screens_;
  std::size_t page_ = 0;
  std::string mod_, mid_, next_mod_;
  std::deque<Message> queue_;
  long sequence_ = 0;
  bool conversation_ = false;
  std::string spa_;  // the conversation's SPA, its text after LL ZZ
  std::string program_error_;
};

}  // namespace imsrt::term
