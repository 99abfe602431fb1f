// stage1_deck.h - a real-shaped stage 1 deck for the benchmarks: applications under boxes of
// comments, continued TRANSACT statements with remarks, sequence numbers in columns 73-80.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdio>
#include <fstream>
#include <string>

namespace bench {

// A card image: the statement text in columns 1-71, the continuation mark in 72 and the
// sequence number in 73-80.
inline std::string Card(std::string text, char cont, int sequence) {
  text.resize(71, ' ');
  text += cont;
  char seq[16];
  std::snprintf(seq, sizeof seq, "%08d", sequence * 10);
  return text + seq + "\n";
}

// A deck as system programmers write one: each application under a box of comments, its
// APPLCTN continued, then 100 TRANSACT statements, most continued over two or three cards
// with the operands IMS takes (of which the extract keeps CODE, PROCLIM, SPA and SEGNO) and
// remarks after the operands, every card numbered in columns 73-80.
inline void WriteStage1(const std::string& path, int transactions) {
  std::ofstream out(path);
  int seq = 0;
  static const char* const kRemarks[] = {"ORDER ENTRY", "INQUIRY", "PAYROLL UPDATE", "STOCK LEVELS"};
  for (int app = 0; app < transactions / 100; ++app) {
    char name[16];
    std::snprintf(name, sizeof name, "P%07d", app);
    out << Card("*-------------------------------------------------------------------*", ' ', ++seq);
    out << Card(std::string("*        APPLICATION ") + name + " AND ITS TRANSACTIONS", ' ', ++seq);
    out << Card("*-------------------------------------------------------------------*", ' ', ++seq);
    out << Card(std::string("         APPLCTN PSB=") + name + ",PGMTYPE=(TP,,2),SCHDTYP=PARALLEL,", 'X', ++seq);
    out << Card("               RESIDENT", ' ', ++seq);
    for (int t = 0; t < 100; ++t) {
      char code[16];
      std::snprintf(code, sizeof code, "T%07d", app * 100 + t);
      const char* remark = kRemarks[t % 4];
      switch (t % 3) {
        case 0:
          out << Card(std::string("         TRANSACT CODE=") + code + ",PRTY=(7,10,2),INQUIRY=NO,MODE=SNGL,", 'X', ++seq);
          out << Card("               MSGTYPE=(SNGLSEG,RESPONSE,1),PROCLIM=(10,5),", 'X', ++seq);
          out << Card(std::string("               SPA=(1024,STRAN),SEGNO=40        ") + remark, ' ', ++seq);
          break;
        case 1:
          out << Card(std::string("         TRANSACT CODE=") + code + ",PROCLIM=(25,3),MODE=MULT,", 'X', ++seq);
          out << Card(std::string("               MSGTYPE=(MULTSEG,NONRESPONSE,2)  ") + remark, ' ', ++seq);
          break;
        default:
          out << Card(std::string("         TRANSACT CODE=") + code + ",PROCLIM=(5,1)    " + remark, ' ', ++seq);
          break;
      }
    }
  }
}

}  // namespace bench
