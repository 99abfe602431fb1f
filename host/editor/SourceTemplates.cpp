// SourceTemplates.cpp - the texts of File > New: sources that generate cleanly as they stand.
// SPDX-License-Identifier: Apache-2.0
#include "SourceTemplates.h"

#include <algorithm>
#include <cctype>

namespace {
// A card: the statement in columns 1-71, a continuation mark in 72 when `more`.
std::string Card(const std::string& statement, bool more = false) {
  std::string line = statement;
  if (more) {
    line.resize(71, ' ');
    line += 'X';
  }
  return line + "\n";
}

std::string Banner(const std::string& text) {
  std::string stars(71, '*');
  std::string middle = "* " + text;
  middle.resize(70, ' ');
  return stars + "\n" + middle + "*\n" + stars + "\n";
}

std::string Upper(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (name.size() > 8) name.resize(8);
  return name;
}
}  // namespace

std::string SourceExtension(SourceKind kind) {
  switch (kind) {
    case SourceKind::Dbd: return ".dbd";
    case SourceKind::Psb: return ".psb";
    case SourceKind::Mfs: return ".mfs";
    case SourceKind::Stage1: return ".asm";
    default: return ".txt";
  }
}

std::string SourceTemplateText(SourceKind kind, const std::string& givenName) {
  std::string name = Upper(givenName);
  switch (kind) {
    case SourceKind::Dbd: {
      std::string dd = name.substr(0, std::min<std::size_t>(name.size(), 7)) + "D";
      return Banner(name + " - A NEW DATABASE DESCRIPTION") +
             Card("         DBD   NAME=" + name + ",ACCESS=(HIDAM,OSAM)") +
             Card("DSG1     DATASET DD1=" + dd + ",DEVICE=3390,SIZE=(4096)") +
             Card("*") +
             Card("         SEGM  NAME=ROOT,PARENT=0,BYTES=100,", true) +
             Card("               RULES=(LLL,HERE)") +
             Card("         FIELD NAME=(ROOTKEY,SEQ,U),BYTES=10,START=1,TYPE=C") +
             Card("         FIELD NAME=ROOTDATA,BYTES=90,START=11,TYPE=C") +
             Card("*") +
             Card("         SEGM  NAME=CHILD,PARENT=ROOT,BYTES=50") +
             Card("         FIELD NAME=(CHILDKEY,SEQ,U),BYTES=8,START=1,TYPE=C") +
             Card("*") +
             Card("         DBDGEN") + Card("         FINISH") + Card("         END");
    }
    case SourceKind::Psb:
      return Banner(name + " - A NEW PSB") +
             Card("IOPCB    PCB   TYPE=TP,MODIFY=YES") +
             Card("DBPCB    PCB   TYPE=DB,DBDNAME=NEWDBD,PROCOPT=G,KEYLEN=18") +
             Card("         SENSEG NAME=ROOT,PARENT=0") +
             Card("         SENSEG NAME=CHILD,PARENT=ROOT") +
             Card("         PSBGEN PSBNAME=" + name + ",LANG=COBOL") + Card("         END");
    case SourceKind::Stage1:
      return Banner("IMS STAGE 1: APPLICATIONS AND THEIR TRANSACTIONS") +
             Card("         APPLCTN PSB=" + name + ",PGMTYPE=TP") +
             Card("         TRANSACT CODE=" + name + ",PRTY=(7,10,2),PROCLIM=(20,5),", true) +
             Card("               MSGTYPE=(SNGLSEG,RESPONSE,1)") + Card("         END");
    default:
      return {};
  }
}
