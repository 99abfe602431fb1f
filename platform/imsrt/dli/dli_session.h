// dli_session.h - one run of an IMS program: its PSB's PCBs (the I/O PCB, alternate PCBs and
// database PCBs) as the program is given them, the DL/I calls it makes on them, its units
// of work (each commit point commits the databases and sends the output messages), the
// input messages it reads, and the call trace.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/imsrt/dli/database_pcb.h"
#include "platform/imsrt/dli/gsam_pcb.h"
#include "platform/imsrt/dli/message_queue.h"
#include "platform/imsrt/dli/psb_definition.h"
#include "platform/imsrt/dli/trace_buffer.h"

namespace imsrt::dli {

enum class RunMode { Batch, Bmp, Mpp };

const char* RunModeName(RunMode mode);  // "DLI", "BMP", "MPP"

struct RunOptions {
  RunMode mode = RunMode::Batch;
  std::string psb;
  int location = 0;          // the location of the PSB; 0 for the first that has it
  std::string inputFile;     // input messages (MPP, message-driven BMP)
  MessageFormat inputFormat = MessageFormat::Lines;
  std::string outputFile;    // output messages; empty: standard output
  std::string lterm = "LTERM1";  // the terminal the input messages come from
  std::string tracePath;     // empty: the trace file of location 1's IMS system record, if any
  std::string program;       // for the trace
  bool testRun = false;      // nothing is kept: every change is rolled back at the end
  std::string checkpointId;  // CKPTID=: the checkpoint (ID or time stamp) XRST restarts from, whatever the program asks
  std::string parameter;     // the application parameter string INQY ENVIRON shows
  bool outputModNames = false;  // the output file carries the MOD names of the messages
};

class DliSession {
 public:
  DliSession();
  ~DliSession();
  DliSession(const DliSession&) = delete;
  DliSession& operator=(const DliSession&) = delete;

  // Finds the PSB, opens the databases of its database PCBs (a database that has not been
  // zero-loaded leaves its PCB answering AI, with a warning), reads the input messages and
  // opens the trace and the output. False with a message when the run cannot start.
  bool Start(const RunOptions& options, std::string* error, std::vector<std::string>* warnings);

  // The PCB addresses in the order the program's entry receives them: the I/O PCB first when
  // there is one (BMP, MPP, or a batch PSB with CMPAT=YES), then the alternate and database
  // PCBs in PSB order.
  const std::vector<unsigned char*>& ProgramPcbs() const { return m_programPcbs; }
  const PsbDefinition& Psb() const { return m_psb; }
  // Whether ProgramPcbs() starts with the I/O PCB.
  bool HasIoPcb() const { return !m_messagePcbs.empty() && m_messagePcbs[0].io; }
  // The DBD of a GSAM PCB, or null.
  const GsamDescription* GsamDbd(const std::string& name) const {
    for (const auto& g : m_gsamPcbs)
      if (g->Description().name == name) return &g->Description();
    return nullptr;
  }
  // The bytes a call on the database PCB at `pcb` moves for a segment of type `segment` whose
  // data in the I/O area starts at `data` (DatabasePcb::AreaLength); 0 for no such PCB.
  std::size_t AreaLength(const void* pcb, int segment, const unsigned char* data) const;
  // The DBD of a database PCB's database, or null.
  const db::DatabaseDescription* Dbd(const std::string& name) const {
    auto it = m_databases.find(name);
    return it == m_databases.end() ? nullptr : &it->second->dbd;
  }

  // A DL/I call: the function, the PCB address, the I/O area and the SSAs given. Answers the
  // status; an address that is no PCB of the run ends the run (the abend handler).
  std::string Call(const unsigned char* function, void* pcb, void* ioArea, const std::vector<const unsigned char*>& ssas);
  // A call through the AIB interface (AIBTDLI): the PCB is the one AIBRSNM1 names (IOPCB for
  // the I/O PCB), its address goes to AIBRSA1, and the AIB gets the return and reason codes.
  // An AIB without its eye-catcher or shorter than IBM's smallest ends the run (U0476).
  std::string CallAib(const unsigned char* function, void* aib, void* ioArea, const std::vector<const unsigned char*>& arguments);

  // A commit point: every database change since the last one is made durable and the output
  // messages completed since then are written. False with a message when a commit fails.
  bool CommitPoint(std::string* error);
  // Goes back to the last commit point: database changes and unsent output are dropped.
  void RollBack();
  // The end of a run that went well: a last commit point.
  bool Finish(std::string* error);

  // Called when the program must stop (an address that is no PCB); it does not return when
  // the runner ends the process. The default only records the reason.
  std::function<void(const std::string& reason)> onAbend;
  // Called after every call (the runner keeps its account of where the program is).
  std::function<void()> onCall;
  // The number and function of the call being made, where the runner can read them after
  // the program died inside a call.
  struct CallInProgress {
    long number = 0;
    char function[5] = {};
  };
  void WatchCalls(CallInProgress* watch) { m_watch = watch; }

  // The unrecoverable status (AI, AO) the program received and went on from ("" when none):
  // its next call, or its normal end, ends the run with a roll back.
  std::string UnansweredError() const;

  // A list for the call interface to gather a call's SSAs in, kept between calls.
  std::vector<const unsigned char*>& SsaList() { return m_ssaList; }

  long Calls() const { return m_calls; }
  long CommitPoints() const { return m_commits; }
  long LastCommitCall() const { return m_lastCommitCall; }
  // The last call as "FUNC PCBNAME", for the runner's report after every call.
  const std::string& LastCall() const;
  long MessagesRead() const { return m_messagesRead; }
  long MessagesWritten() const { return m_messagesWritten; }
  const std::string& TracePath() const { return m_tracePath; }
  // Where this run's lines start in the trace file.
  long TraceStart() const { return m_traceStart; }
  // Appends a line to the call trace (when there is one). Lines are buffered; each commit
  // point, roll back and the end write them out.
  void Trace(const std::string& line);
  void FlushTrace();
  // The trace buffer to use from now on (memory a runner shares, say); nullptr: the session's own.
  void UseTraceBuffer(TraceBuffer* shared);
  int TraceDescriptor() const { return m_traceFd; }

  // The session of the running program, for the call interface.
  static DliSession* Current();
  static void SetCurrent(DliSession* session);

 private:
  struct MessagePcb {
    bool io = false;
    const PcbDefinition* definition = nullptr;
    unsigned char* mask = nullptr;
    std::string destination;
    std::vector<std::string> current;  // segments of the message being built
    bool hasMod = false;               // a MOD name was given on the PCB (the I/O PCB: for this input)
    std::string mod;                   // the last one, blanks trimmed
    bool currentHasMod = false;        // the message being built names a MOD
    std::string currentMod;
  };

  // `modName`: the fourth parameter of ISRT and PURG (8 bytes), or null.
  std::string MessageCall(MessagePcb& pcb, Function function, unsigned char* io, const unsigned char* modName);
  // Ends the message being built on `pcb` (if any): pending until the commit point, or sent at
  // once from an express PCB.
  void CompleteMessage(MessagePcb& pcb);
  // Whether `code` is a transaction of the catalog defined with an SPA.
  bool ConversationalTransaction(const std::string& code);
  // The rules of a conversational program's output (XA, XB, XE), for an ISRT starting a message.
  std::string ConversationRule(const MessagePcb& pcb);
  // The system service calls on the I/O PCB (dli_system_calls.cpp): CHKP, XRST, SYNC, LOG,
  // ROLS, ROLL, INIT, INQY; `arguments` are those after the I/O area.
  bool SystemCall(Function function) const;
  std::string ServiceCall(MessagePcb& pcb, Function function, unsigned char* io, const std::vector<const unsigned char*>& arguments);
  std::string Inquiry(unsigned char* io);
  std::string Initialize(const unsigned char* io);
  std::string SymbolicCheckpoint(const unsigned char* id, const std::vector<const unsigned char*>& areas);
  std::string RestartFrom(unsigned char* id, const std::vector<const unsigned char*>& areas);
  unsigned char* PcbNamed(const std::string& name) const;
  // The data of every database as a program can see it: ' ' available, else not ('NA').
  void MarkAvailability();
  const std::string& TraceLine(const std::string& function, const unsigned char* pcbAddress, const std::string& status,
                               const std::vector<const unsigned char*>& ssas, const DatabasePcb* db);
  void CompleteMessages();
  bool CommitDatabases(std::string* error);
  [[gnu::noinline]] void WatchCall(const unsigned char* function);

  RunOptions m_options;
  PsbDefinition m_psb;
  std::vector<std::unique_ptr<unsigned char[]>> m_storage;
  std::vector<unsigned char*> m_programPcbs;
  std::map<std::string, std::unique_ptr<SharedDatabase>> m_databases;
  std::vector<std::unique_ptr<SharedDatabase>> m_indexHolders;  // sources of index DBDs read alone
  std::vector<std::unique_ptr<DatabasePcb>> m_dbPcbs;
  std::unique_ptr<Relationships> m_relationships;
  std::vector<std::unique_ptr<GsamPcb>> m_gsamPcbs;
  std::vector<MessagePcb> m_messagePcbs;
  std::map<const unsigned char*, std::pair<char, std::size_t>> m_byAddress;  // 'D' or 'M', index
  const void* m_cachedAddress = nullptr;
  std::map<const unsigned char*, std::pair<char, std::size_t>>::const_iterator m_cached;

  std::vector<InputMessage> m_input;
  std::size_t m_nextMessage = 0;
  const InputMessage* m_message = nullptr;
  std::size_t m_nextSegment = 0;
  std::vector<OutputMessage> m_pending;
  std::FILE* m_output = nullptr;
  // The input message is a step of a conversation (its first segment is the SPA); whether
  // the program answered the terminal or passed the SPA on (an immediate switch) with it.
  bool m_inConversation = false, m_answered = false, m_passedSpa = false;
  std::map<std::string, bool> m_conversational;  // transaction code -> defined with an SPA
  bool m_ownOutput = false;

  std::unique_ptr<TraceBuffer> m_ownTrace;
  std::string m_traceLine;
  const unsigned char* m_tracedPcb = nullptr;
  std::string m_tracedPcbName;
  TraceBuffer* m_traceBuffer;
  int m_traceFd = -1;
  long m_traceStart = 0;
  std::string m_tracePath;
  // A test's SIGKILL after this many databases of a commit record committed (-1: none).
  int m_testKillAtCommit = -1;
  CallInProgress* m_watch = nullptr;
  std::vector<const unsigned char*> m_ssaList;
  long m_calls = 0, m_commits = 0, m_lastCommitCall = 0, m_messagesRead = 0, m_messagesWritten = 0;
  std::string PcbName(const unsigned char* address) const;
  std::string m_lastCall;                  // a call on no PCB
  char m_lastFunction[4] = {' ', ' ', ' ', ' '};
  const unsigned char* m_lastPcb = nullptr;
  // LastCall()'s text and the call it was made for; rebuilt only when the call differs.
  mutable std::string m_shownCall;
  mutable char m_shownFunction[4] = {};
  mutable const unsigned char* m_shownPcb = nullptr;
  std::string m_unrecoverable;

  unsigned char* m_aib = nullptr;     // the AIB of the call being made, when it came through AIBTDLI
  bool m_restarted = false;           // XRST was called: CHKP takes the symbolic form
  char m_statusGroup = ' ';           // INIT STATUS GROUPA / GROUPB: unavailable data answers BA
  std::string m_checkpointPath;       // the PSB's checkpoints, in the location of the PSB
  long m_checkpoints = 0;
};

}  // namespace imsrt::dli
