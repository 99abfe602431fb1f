// macro_help.cpp - the macros' meanings and values. Source: IBM, IMS system utilities
// (DBDGEN, PSBGEN and MFS language utility statements) and IMS system definition (APPLCTN,
// TRANSACT); only the operands this system's generators and extract read.
// SPDX-License-Identifier: Apache-2.0
#include "macro_help.h"

namespace imsls {

namespace {

const std::vector<MacroHelp>& Table() {
  static const std::vector<MacroHelp> table = {
      {"DBD", Kind::Dbd, "Starts a database description: its name and access method.",
       {{"NAME", "The DBD's name (1-8 characters).", {}},
        {"ACCESS", "The access method, and the operating system access method in a list.",
         {"HSAM", "SHSAM", "HISAM", "SHISAM", "HDAM", "HIDAM", "PHDAM", "PHIDAM", "INDEX", "LOGICAL", "GSAM", "DEDB",
          "MSDB", "PSINDEX", "(HIDAM,OSAM)", "(HIDAM,VSAM)", "(HDAM,OSAM)", "(INDEX,VSAM)", "(GSAM,BSAM)"}},
        {"RMNAME", "HDAM/PHDAM randomizing module: (module,anchors,rbn,bytes).", {}},
        {"VERSION", "Text kept with the DBD.", {}}}},
      {"DATASET", Kind::Dbd, "The data set group that holds the segments after it.",
       {{"DD1", "The DD name of the primary data set (1-8 characters).", {}},
        {"DD2", "The DD name of the overflow data set (HISAM).", {}},
        {"DEVICE", "The device type.", {"3380", "3390", "2314", "TAPE"}},
        {"SIZE", "The control interval or block size.", {}},
        {"BLOCK", "The blocking factor.", {}},
        {"RECORD", "The logical record length (1-32760).", {}},
        {"RECFM", "The record format.", {"F", "FB", "V", "VB", "U"}}}},
      {"SEGM", Kind::Dbd, "A segment type: its name, parent, length and pointers.",
       {{"NAME", "The segment's name (1-8 characters).", {}},
        {"PARENT", "The physical parent (0 for the root), with SNGL or DBLE, and a logical parent "
                   "((parent,SNGL),(lparent,VIRTUAL|PHYSICAL,dbd)).", {"0"}},
        {"BYTES", "The length in bytes (1-32767), or (maximum,minimum) for a variable-length segment.", {}},
        {"PTR", "The pointers kept in the segment's prefix.",
         {"HIER", "HIERBWD", "TWIN", "TWINBWD", "NOTWIN", "T", "TB", "H", "HB", "NT"}},
        {"RULES", "Insert, delete and replace rules, and where twins go.",
         {"(LLL,LAST)", "(LLL,FIRST)", "(LLL,HERE)", "(PPP,LAST)", "(VVV,LAST)"}},
        {"FREQ", "The expected number of occurrences.", {}},
        {"COMPRTN", "A compression routine.", {}},
        {"SOURCE", "The segments a logical DBD's segment takes its data from.", {}}}},
      {"FIELD", Kind::Dbd, "A field of the segment before it: name, length, start and type.",
       {{"NAME", "The field's name, or (name,SEQ,U|M) for the sequence field.", {}},
        {"BYTES", "The length in bytes.", {}},
        {"START", "The position of its first byte in the segment (from 1).", {}},
        {"TYPE", "The kind of data.", {"C", "X", "P", "Z", "F", "H"}},
        {"DATATYPE", "The data type an application sees.", {"CHAR", "DATE", "DECIMAL", "INT", "BINARY"}},
        {"EXTERNALNAME", "The name a Java or SQL application uses.", {}}}},
      {"LCHILD", Kind::Dbd, "A logical child or an index relationship of the segment before it.",
       {{"NAME", "(segment,dbd): the segment it points to in the other DBD.", {}},
        {"PTR", "The pointer kept.", {"INDX", "SNGL", "DBLE", "NONE", "SYMB"}},
        {"PAIR", "The paired segment of a bidirectional virtual relationship.", {}},
        {"INDEX", "The field an index is on.", {}},
        {"RULES", "Where new logical twins go.", {"FIRST", "LAST", "HERE"}}}},
      {"XDFLD", Kind::Dbd, "A secondary index field of the segment before it.",
       {{"NAME", "The name a PCB's SSA uses for the index field.", {}},
        {"SEGMENT", "The index source segment, when it is not the target.", {}},
        {"SRCH", "The fields of the source segment the index key is made of.", {}},
        {"SUBSEQ", "Fields that make the index key unique.", {}},
        {"DDATA", "Fields copied into the index entry.", {}},
        {"NULLVAL", "A key value for which no index entry is made.", {}}}},
      {"DBDGEN", Kind::Dbd, "Ends the DBD's statements.", {}},
      {"FINISH", Kind::Dbd, "Follows DBDGEN or PSBGEN.", {}},
      {"END", Kind::Unknown, "Ends the source: statements after it are ignored.", {}},
      {"PCB", Kind::Psb, "A program communication block: a database PCB, a TP (alternate) PCB or a GSAM PCB.",
       {{"TYPE", "The kind of PCB.", {"DB", "TP", "GSAM"}},
        {"DBDNAME", "The DBD the database PCB works on.", {}},
        {"PROCOPT", "The processing options: G get, I insert, R replace, D delete, A all, P path, "
                    "O no hold, E exclusive, L and LS load.",
         {"G", "GO", "GOT", "GP", "GS", "I", "R", "D", "A", "AP", "L", "LS", "E"}},
        {"KEYLEN", "The longest concatenated key of the sensitive segments, in bytes.", {}},
        {"PROCSEQ", "The secondary index DBD the PCB processes the database through.", {}},
        {"PROCSEQD", "The secondary index of a DEDB.", {}},
        {"PCBNAME", "The name a program gives the AIB for this PCB.", {}},
        {"LTERM", "The logical terminal of an alternate PCB.", {}},
        {"MODIFY", "The alternate PCB's destination may change.", {"YES", "NO"}},
        {"EXPRESS", "Messages go even when the program abends.", {"YES", "NO"}},
        {"POS", "Single or multiple positioning.", {"S", "M", "SINGLE", "MULTIPLE"}},
        {"SB", "Sequential buffering.", {"COND", "NO"}}}},
      {"SENSEG", Kind::Psb, "A segment of the PCB's DBD the program is sensitive to.",
       {{"NAME", "The segment's name in the DBD.", {}},
        {"PARENT", "Its sensitive parent (0 for the root).", {"0"}},
        {"PROCOPT", "Processing options for this segment alone.", {"G", "I", "R", "D", "A", "K", "P"}},
        {"SSPTR", "Subset pointers of a DEDB.", {}}}},
      {"SENFLD", Kind::Psb, "A field of the segment before it the program sees.",
       {{"NAME", "The field's name in the DBD.", {}},
        {"START", "Where it stands in the program's view of the segment (from 1).", {}},
        {"REPLACE", "The program may replace it.", {"YES", "NO"}}}},
      {"PSBGEN", Kind::Psb, "Ends the PSB: its name and the program's language.",
       {{"PSBNAME", "The PSB's name (1-8 characters).", {}},
        {"LANG", "The program's language.", {"COBOL", "PLI", "ASSEM", "PASCAL", "JAVA"}},
        {"CMPAT", "A batch program gets an I/O PCB.", {"YES", "NO"}},
        {"MAXQ", "The most database calls with Q command codes.", {}},
        {"IOASIZE", "The I/O area size.", {}}}},
      {"FMT", Kind::Mfs, "Starts a format: the device layouts of a screen.", {}},
      {"DEV", Kind::Mfs, "The device a format is for.",
       {{"TYPE", "The device type and model.", {"(3270,1)", "(3270,2)", "3270-A2"}},
        {"FEAT", "Device features.", {"IGNORE", "CARD", "PFK", "PEN"}},
        {"PFK", "The PF keys' field and their literals.", {}},
        {"DSCA", "The default system control area.", {}}}},
      {"DIV", Kind::Mfs, "A division of a device format: input, output or both.",
       {{"TYPE", "The direction.", {"INOUT", "INPUT", "OUTPUT"}}}},
      {"DPAGE", Kind::Mfs, "A device page.", {{"CURSOR", "Where the cursor is placed.", {}}}},
      {"DFLD", Kind::Mfs, "A device field: a literal or a named field on the screen.",
       {{"POS", "(line,column) of its first character.", {}},
        {"LTH", "Its length.", {}},
        {"ATTR", "Its attributes.", {"PROT", "UNPROT", "NUM", "ALPHA", "HI", "NORM", "NODISP", "MOD", "NOMOD"}}}},
      {"FMTEND", Kind::Mfs, "Ends the format.", {}},
      {"MSG", Kind::Mfs, "Starts a message description: an input or output message.",
       {{"TYPE", "The direction.", {"INPUT", "OUTPUT"}},
        {"SOR", "(format,IGNORE): the format it goes with.", {}},
        {"NXT", "The message that follows this one.", {}},
        {"OPT", "Message option.", {"1", "2", "3"}}}},
      {"LPAGE", Kind::Mfs, "A logical page of the message.", {{"SOR", "The device page it uses.", {}}}},
      {"SEG", Kind::Mfs, "A message segment.", {}},
      {"MFLD", Kind::Mfs, "A message field: a device field's name or a literal, and its length.",
       {{"LTH", "Its length in the message.", {}},
        {"ATTR", "YES: two attribute bytes come first.", {"YES", "NO"}},
        {"JUST", "Justification.", {"L", "R"}},
        {"FILL", "The fill character.", {"C' '", "X'40'", "NULL"}}}},
      {"MSGEND", Kind::Mfs, "Ends the message.", {}},
      {"IMSCTRL", Kind::Stage1, "The IMS system's options.", {}},
      {"DATABASE", Kind::Stage1, "A database the system has.", {}},
      {"APPLCTN", Kind::Stage1, "An application program: its PSB and how it runs; the TRANSACT statements after it are its transactions.",
       {{"PSB", "The PSB's name (the program's name).", {}},
        {"PGMTYPE", "How the program runs.", {"TP", "BATCH", "(TP,1)"}},
        {"FPATH", "Fast Path.", {"YES", "NO"}}}},
      {"TRANSACT", Kind::Stage1, "A transaction of the APPLCTN before it.",
       {{"CODE", "The transaction code (1-8 characters).", {}},
        {"PRTY", "(normal,limit,count) scheduling priorities.", {}},
        {"PROCLIM", "(count,seconds): messages a scheduling processes.", {}},
        {"SPA", "(size,STRUNC|RTRUNC): the scratch pad area.", {}},
        {"MSGTYPE", "Message segments and response mode.", {"(SNGLSEG,RESPONSE)", "(MULTSEG,NONRESPONSE)"}},
        {"MODE", "When messages are sent.", {"SNGL", "MULT"}}}},
  };
  return table;
}

}  // namespace

const MacroHelp* FindMacro(std::string_view op) {
  for (const auto& m : Table())
    if (op == m.op) return &m;
  return nullptr;
}

const KeywordHelp* FindKeyword(const MacroHelp& macro, std::string_view keyword) {
  for (const auto& k : macro.keywords)
    if (keyword == k.keyword) return &k;
  return nullptr;
}

std::vector<const MacroHelp*> MacrosOf(Kind kind) {
  std::vector<const MacroHelp*> out;
  for (const auto& m : Table())
    if (kind == Kind::Unknown || m.kind == kind || m.kind == Kind::Unknown) out.push_back(&m);
  return out;
}

}  // namespace imsls
