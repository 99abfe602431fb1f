// server.cpp - the LSP methods imsls answers (server.h).
// SPDX-License-Identifier: Apache-2.0
#include "server.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "macro_help.h"

namespace imsls {

namespace {

namespace macro = imsrt::macro;

// JSON-RPC's error codes and LSP's.
constexpr int kParseError = -32700, kInvalidRequest = -32600, kMethodNotFound = -32601, kInvalidParams = -32602,
              kInternalError = -32603, kServerNotInitialized = -32002;

// The semantic token types, in TokenKind's order.
const std::vector<std::string> kTokenTypes = {"label", "macro", "parameter", "variable",
                                              "number", "string", "comment", "sequence"};

// A column as LSP counts it (UTF-16 code units) to a byte of the line, and back.
int ByteColumn(const std::string& line, int units) {
  int u = 0;
  std::size_t i = 0;
  while (i < line.size() && u < units) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    u += len == 4 ? 2 : 1;
    i += len;
  }
  return static_cast<int>(std::min(i, line.size())) + std::max(0, units - u);
}
int UnitColumn(const std::string& line, int bytes) {
  int u = 0;
  for (int i = 0; i < bytes && i < static_cast<int>(line.size()); ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if ((c & 0xC0) != 0x80) u += c >= 0xF0 ? 2 : 1;
  }
  return u + std::max(0, bytes - static_cast<int>(line.size()));
}

const std::string& LineOf(const CardLayout& layout, int line) {
  static const std::string none;
  return line >= 0 && line < static_cast<int>(layout.lines.size()) ? layout.lines[line] : none;
}

Json JsonPosition(const CardLayout& layout, Position p) {
  return {{"line", p.line}, {"character", UnitColumn(LineOf(layout, p.line), p.col)}};
}
Json JsonRange(const CardLayout& layout, Range r) {
  return {{"start", JsonPosition(layout, r.start)}, {"end", JsonPosition(layout, r.end)}};
}
Position FromJson(const CardLayout& layout, const Json& p) {
  int line = p.at("line").get<int>();
  return {line, ByteColumn(LineOf(layout, line), p.at("character").get<int>())};
}

// ---- What stands under the cursor -------------------------------------------------------

struct Target {
  enum What { None, Macro, Keyword, Segment, Field, Dbd } what = None;
  std::string dbd, segment, name;
  const StatementLayout* statement = nullptr;
  const OperandLayout* operand = nullptr;
  const ValueWord* word = nullptr;

  bool SameThing(const Target& o) const {
    if (what != o.what || (what != Segment && what != Field && what != Dbd)) return false;
    if (name != o.name || dbd != o.dbd) return false;
    return what != Field || segment.empty() || o.segment.empty() || segment == o.segment;
  }
};

std::string FirstWord(const OperandLayout* o) { return o && !o->words.empty() ? o->words[0].text : std::string(); }

// The nearest statement with operation `op` at or before `s` (and after any `stop`).
const StatementLayout* Before(const Analysis& a, const StatementLayout* s, std::string_view op,
                              std::string_view stop = {}) {
  for (const StatementLayout* t = s; t >= a.layout.statements.data(); --t) {
    if (t->op == op) return t;
    if (!stop.empty() && t->op == stop) return nullptr;
  }
  return nullptr;
}

std::string DbdNameOf(const Analysis& a) {
  if (!a.name.empty()) return a.name;
  for (const auto& s : a.layout.statements)
    if (s.op == "DBD") return FirstWord(s.Find("NAME"));
  return {};
}

Target Resolve(const Analysis& a, Position p) {
  Target t;
  const StatementLayout* s = a.layout.StatementAt(p.line);
  if (!s) return t;
  t.statement = s;
  if (s->hasOp && s->opRange.ContainsOrTouches(p)) {
    t.what = Target::Macro;
    return t;
  }
  const OperandLayout* o = s->OperandAt(p);
  if (!o) return t;
  t.operand = o;
  t.what = Target::Keyword;
  if (!o->keyword.empty() && o->keywordRange.ContainsOrTouches(p)) return t;
  for (const auto& w : o->words)
    if (w.range.ContainsOrTouches(p)) t.word = &w;
  if (!t.word || t.word->text == "0") return t;
  const std::string& word = t.word->text;
  const bool first = t.word == &o->words[0];
  auto set = [&](Target::What what, std::string dbd, std::string name, std::string segment = {}) {
    t.what = what;
    t.dbd = std::move(dbd);
    t.name = std::move(name);
    t.segment = std::move(segment);
  };
  const std::string& op = s->op;
  const std::string& key = o->keyword;
  if (a.kind == Kind::Dbd) {
    const std::string self = DbdNameOf(a);
    const StatementLayout* segm = Before(a, s, "SEGM");
    const std::string segment = segm ? FirstWord(segm->Find("NAME")) : std::string();
    if (op == "DBD" && key == "NAME") set(Target::Dbd, self, word);
    else if (op == "SEGM" && key == "NAME" && first) set(Target::Segment, self, word);
    else if (op == "SEGM" && key == "PARENT") {
      // PARENT=((parent,SNGL),(lparent,VIRTUAL|PHYSICAL,dbd)): IBM, DBDGEN SEGM statement.
      const macro::Statement* st = a.StatementOf(*s);
      const macro::Operand* parent = st ? st->Find("PARENT") : nullptr;
      std::string lp, lpDbd;
      if (parent && parent->value.isList && parent->value.items.size() >= 2 && parent->value.items[1].isList) {
        const auto& items = parent->value.items[1].items;
        if (!items.empty()) lp = items[0].text;
        lpDbd = items.size() > 2 && !items[2].text.empty() ? items[2].text : self;
      }
      if (first) set(Target::Segment, self, word);
      else if (word == lp) set(Target::Segment, lpDbd, word);
      else if (word == lpDbd && word != "VIRTUAL" && word != "PHYSICAL") set(Target::Dbd, word, word);
    } else if (op == "LCHILD" && key == "NAME") {
      std::string other = o->words.size() > 1 ? o->words[1].text : self;
      if (first) set(Target::Segment, other, word);
      else if (t.word == &o->words[1]) set(Target::Dbd, word, word);
    } else if (op == "FIELD" && key == "NAME" && first) {
      set(Target::Field, self, word, segment);
    } else if (op == "XDFLD" && (key == "SRCH" || key == "SUBSEQ" || key == "DDATA")) {
      std::string source = FirstWord(s->Find("SEGMENT"));
      set(Target::Field, self, word, source.empty() ? segment : source);
    } else if (op == "XDFLD" && key == "SEGMENT") {
      set(Target::Segment, self, word);
    }
  } else if (a.kind == Kind::Psb) {
    const StatementLayout* pcb = Before(a, s, "PCB");
    const std::string dbd = pcb ? FirstWord(pcb->Find("DBDNAME")) : std::string();
    if (op == "PCB" && (key == "DBDNAME" || key == "PROCSEQ")) set(Target::Dbd, word, word);
    else if (op == "SENSEG" && (key == "NAME" || key == "PARENT") && first) set(Target::Segment, dbd, word);
    else if (op == "SENFLD" && key == "NAME" && first) {
      const StatementLayout* senseg = Before(a, s, "SENSEG", "PCB");
      set(Target::Field, dbd, word, senseg ? FirstWord(senseg->Find("NAME")) : std::string());
    }
  }
  return t;
}

// The statement and word that define a target in a DBD source.
std::optional<Range> Declaration(const Analysis& dbd, const Target& t) {
  std::string segment;
  for (const auto& s : dbd.layout.statements) {
    const OperandLayout* name = s.Find("NAME");
    const std::string word = FirstWord(name);
    if (s.op == "SEGM") segment = word;
    if (!name || name->words.empty()) continue;
    if ((t.what == Target::Dbd && s.op == "DBD") || (t.what == Target::Segment && s.op == "SEGM" && word == t.name) ||
        (t.what == Target::Field && s.op == "FIELD" && word == t.name && (t.segment.empty() || segment == t.segment)))
      return name->words[0].range;
  }
  return std::nullopt;
}

std::string Markdown(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n\n";
  if (!out.empty()) out.resize(out.size() - 2);
  return out;
}

const imsrt::gen::Segment* SegmentNamed(const imsrt::psbverify::DbdInfo& dbd, const std::string& name) {
  for (const auto& s : dbd.segments)
    if (s.name == name) return &s;
  return nullptr;
}

std::string SegmentText(const imsrt::psbverify::DbdInfo& dbd, const imsrt::gen::Segment& s) {
  std::string text = "**segment " + s.name + "** of DBD " + dbd.member.name + ": level " + std::to_string(s.level) +
                     ", parent " + (s.parent.empty() || s.parent == "0" ? std::string("none (root)") : s.parent) +
                     ", length " + std::to_string(s.length);
  if (s.minLength > 0 && s.minLength != s.length) text += " (shortest " + std::to_string(s.minLength) + ")";
  if (!s.keyName.empty())
    text += ", key " + s.keyName + " (" + std::to_string(s.keyLength) + " bytes at offset " +
            std::to_string(s.keyStart - 1) + ")";
  else
    text += ", no key";
  return text;
}

// The longest concatenated key of a PCB's sensitive segments: the keys from the root down to
// each of them (IBM, PSBGEN PCB statement: KEYLEN).
int ConcatenatedKey(const imsrt::psbverify::DbdInfo& dbd, const std::vector<std::string>& sensegs) {
  int longest = 0;
  for (const auto& name : sensegs) {
    int length = 0, guard = 0;
    for (const imsrt::gen::Segment* s = SegmentNamed(dbd, name); s && guard < 256; ++guard) {
      length += s->keyLength;
      s = s->parent.empty() || s->parent == "0" ? nullptr : SegmentNamed(dbd, s->parent);
    }
    longest = std::max(longest, length);
  }
  return longest;
}

Json CompletionItem(const std::string& label, int kind, const std::string& detail, const std::string& insert = {}) {
  Json item = {{"label", label}, {"kind", kind}};
  if (!detail.empty()) item["detail"] = detail;
  if (!insert.empty()) item["insertText"] = insert;
  return item;
}

// LSP's CompletionItemKind and SymbolKind numbers used here.
constexpr int kItemField = 5, kItemValue = 12, kItemKeyword = 14, kItemStruct = 22, kItemProperty = 10,
              kItemModule = 9;
constexpr int kSymModule = 2, kSymNamespace = 3, kSymProperty = 7, kSymField = 8, kSymInterface = 11,
              kSymKey = 20, kSymStruct = 23, kSymEvent = 24, kSymObject = 19;

}  // namespace

// ---- Messages ---------------------------------------------------------------------------

void Server::Handle(const std::string& body) {
  Json message = Json::parse(body, nullptr, false);
  if (message.is_discarded()) {
    send_({{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", kParseError}, {"message", "the message is not JSON"}}}});
    return;
  }
  if (message.is_array()) {  // a batch: each member on its own
    for (const auto& m : message) Dispatch(m);
    return;
  }
  Dispatch(message);
}

void Server::Dispatch(const Json& message) {
  Json id = message.is_object() && message.contains("id") ? message["id"] : Json();
  auto fail = [&](int code, const std::string& text) {
    send_({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", text}}}});
  };
  if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
    if (message.is_object() && (message.contains("result") || message.contains("error"))) return;  // a reply
    fail(kInvalidRequest, "a request needs a method");
    return;
  }
  const std::string method = message["method"];
  const Json params = message.value("params", Json::object());
  const bool request = message.contains("id");
  try {
    if (!request) {
      Notification(method, params);
      return;
    }
    if (!initialized_ && method != "initialize") {
      fail(kServerNotInitialized, "the server is not initialized");
      return;
    }
    if (shutdown_) {
      fail(kInvalidRequest, "the server is shutting down");
      return;
    }
    Json result = Request(method, params);
    if (result.is_object() && result.contains("$error")) {
      fail(result["$error"].get<int>(), result["message"].get<std::string>());
      return;
    }
    send_({{"jsonrpc", "2.0"}, {"id", id}, {"result", result}});
  } catch (const Json::exception& e) {
    if (request) fail(kInvalidParams, std::string("invalid parameters for ") + method + ": " + e.what());
    else std::fprintf(stderr, "imsls: invalid parameters for %s: %s\n", method.c_str(), e.what());
  } catch (const std::exception& e) {
    if (request) fail(kInternalError, std::string(method) + " failed: " + e.what());
    else std::fprintf(stderr, "imsls: %s failed: %s\n", method.c_str(), e.what());
  }
}

Json Server::Request(const std::string& method, const Json& params) {
  if (method == "initialize") return Initialize(params);
  if (method == "shutdown") {
    shutdown_ = true;
    return nullptr;
  }
  if (method.rfind("textDocument/", 0) != 0)
    return {{"$error", kMethodNotFound}, {"message", "no method " + method}};
  const Document* doc = workspace_.Find(params.at("textDocument").at("uri").get<std::string>());
  if (!doc) return {{"$error", kInvalidParams}, {"message", "the document is not open"}};
  const CardLayout& layout = doc->analysis->layout;
  if (method == "textDocument/documentSymbol") return Symbols(*doc);
  if (method == "textDocument/foldingRange") return Folding(*doc);
  if (method == "textDocument/semanticTokens/full") return SemanticTokens(*doc);
  if (method == "textDocument/formatting") return Formatting(*doc);
  if (method == "textDocument/hover") return Hover(*doc, FromJson(layout, params.at("position")));
  if (method == "textDocument/definition") return Definition(*doc, FromJson(layout, params.at("position")));
  if (method == "textDocument/completion") return Completion(*doc, FromJson(layout, params.at("position")));
  if (method == "textDocument/references") {
    bool declaration = params.contains("context") && params["context"].value("includeDeclaration", false);
    return References(*doc, FromJson(layout, params.at("position")), declaration);
  }
  return {{"$error", kMethodNotFound}, {"message", "no method " + method}};
}

void Server::Notification(const std::string& method, const Json& params) {
  if (method == "exit") {
    done_ = true;
    return;
  }
  if (method == "initialized" || method.rfind("$/", 0) == 0) return;
  if (method == "workspace/didChangeConfiguration") {
    const Json& settings = params.value("settings", Json::object());
    if (settings.contains("imsls") && settings["imsls"].contains("location"))
      workspace_.SetLocation(settings["imsls"]["location"].get<std::string>());
    for (auto& [uri, doc] : const_cast<std::map<std::string, Document>&>(workspace_.Documents())) Changed(doc);
    return;
  }
  if (!initialized_ || shutdown_) return;
  if (method == "textDocument/didOpen") {
    const Json& item = params.at("textDocument");
    Document& doc = workspace_.Open(item.at("uri").get<std::string>(), item.at("text").get<std::string>(),
                                    item.value("version", 0));
    Changed(doc);
  } else if (method == "textDocument/didChange") {
    Document* doc = workspace_.Find(params.at("textDocument").at("uri").get<std::string>());
    if (!doc) return;
    for (const auto& change : params.at("contentChanges")) {
      if (!change.contains("range")) {
        doc->text = change.at("text").get<std::string>();
        continue;
      }
      // A range of the text as it stands after the edits before it.
      auto offset = [&](const Json& p) {
        int line = p.at("line").get<int>();
        std::size_t at = 0;
        for (int l = 0; l < line && at != std::string::npos; ++l) {
          at = doc->text.find('\n', at);
          if (at != std::string::npos) ++at;
        }
        if (at == std::string::npos) return doc->text.size();
        std::size_t end = doc->text.find('\n', at);
        std::string text = doc->text.substr(at, (end == std::string::npos ? doc->text.size() : end) - at);
        return std::min(doc->text.size(), at + std::min<std::size_t>(text.size(), ByteColumn(text, p.at("character").get<int>())));
      };
      std::size_t from = offset(change["range"]["start"]), to = offset(change["range"]["end"]);
      if (to < from) std::swap(from, to);
      doc->text.replace(from, to - from, change.at("text").get<std::string>());
    }
    doc->version = params["textDocument"].value("version", doc->version);
    workspace_.Reanalyse(*doc);
    Changed(*doc);
  } else if (method == "textDocument/didClose") {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    workspace_.Close(uri);
    send_({{"jsonrpc", "2.0"}, {"method", "textDocument/publishDiagnostics"},
           {"params", {{"uri", uri}, {"diagnostics", Json::array()}}}});
  } else if (method == "textDocument/didSave") {
    if (Document* doc = workspace_.Find(params.at("textDocument").at("uri").get<std::string>())) {
      workspace_.Reanalyse(*doc);
      Changed(*doc);
    }
  }
}

// A changed DBD changes what the open PSBs are checked against.
void Server::Changed(Document& doc) {
  Publish(doc);
  if (doc.analysis->kind != Kind::Dbd) return;
  for (auto& [uri, other] : const_cast<std::map<std::string, Document>&>(workspace_.Documents())) {
    if (&other == &doc || other.analysis->kind != Kind::Psb) continue;
    workspace_.Reanalyse(other);
    Publish(other);
  }
}

void Server::Publish(const Document& doc) {
  const CardLayout& layout = doc.analysis->layout;
  auto quote = [](const std::string& text) { return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace); };
  std::string out = R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":)";
  out.reserve(out.size() + 64 + doc.analysis->findings.size() * 180);
  out += quote(doc.uri) + ",\"version\":" + std::to_string(doc.version) + ",\"diagnostics\":[";
  auto position = [&](Position p) {
    out += "{\"line\":" + std::to_string(p.line) +
           ",\"character\":" + std::to_string(UnitColumn(LineOf(layout, p.line), p.col)) + "}";
  };
  bool first = true;
  for (const auto& f : doc.analysis->findings) {
    out += first ? "{\"range\":{\"start\":" : ",{\"range\":{\"start\":";
    first = false;
    position(f.range.start);
    out += ",\"end\":";
    position(f.range.end);
    out += "},\"severity\":" + std::to_string(f.severity) + ",\"source\":" + quote(f.source) +
           ",\"message\":" + quote(f.message) + "}";
  }
  out += "]}}";
  sendText_(out);
}

Json Server::Initialize(const Json& params) {
  initialized_ = true;
  if (params.contains("initializationOptions") && params["initializationOptions"].is_object() &&
      params["initializationOptions"].contains("location"))
    workspace_.SetLocation(params["initializationOptions"]["location"].get<std::string>());
  Json capabilities = {
      {"textDocumentSync", {{"openClose", true}, {"change", 2}, {"save", true}}},
      {"hoverProvider", true},
      {"definitionProvider", true},
      {"referencesProvider", true},
      {"documentSymbolProvider", true},
      {"foldingRangeProvider", true},
      {"documentFormattingProvider", true},
      {"completionProvider", {{"triggerCharacters", {"=", ",", "("}}}},
      {"semanticTokensProvider", {{"legend", {{"tokenTypes", kTokenTypes}, {"tokenModifiers", Json::array()}}},
                                  {"full", true}}},
  };
  return {{"capabilities", capabilities}, {"serverInfo", {{"name", "imsls"}}}};
}

// ---- Hover ------------------------------------------------------------------------------

Json Server::Hover(const Document& doc, Position p) {
  const Analysis& a = *doc.analysis;
  Target t = Resolve(a, p);
  if (t.what == Target::None) return nullptr;
  const std::string dir = DirectoryOf(doc.path);
  std::vector<std::string> text;
  const MacroHelp* m = FindMacro(t.statement->op);
  if (t.what == Target::Macro) {
    text.push_back("**" + t.statement->op + "**" + (m ? std::string(": ") + m->meaning : std::string()));
    if (m && !m->keywords.empty()) {
      std::string keys;
      for (const auto& k : m->keywords) keys += (keys.empty() ? "" : ", ") + std::string(k.keyword) + "=";
      text.push_back("Keywords: " + keys);
    }
    if (t.statement->op == "PCB") {
      const std::string dbdName = FirstWord(t.statement->Find("DBDNAME"));
      std::vector<std::string> sensegs;
      for (const StatementLayout* s = t.statement + 1;
           s < a.layout.statements.data() + a.layout.statements.size() && s->op != "PCB"; ++s)
        if (s->op == "SENSEG") sensegs.push_back(FirstWord(s->Find("NAME")));
      if (auto dbd = workspace_.Dbd(dbdName, dir))
        text.push_back("Concatenated key length: " + std::to_string(ConcatenatedKey(*dbd, sensegs)) +
                       " (the longest of its " + std::to_string(sensegs.size()) + " sensitive segments in DBD " +
                       dbdName + ")");
    }
  } else {
    const KeywordHelp* k = m && t.operand ? FindKeyword(*m, t.operand->keyword) : nullptr;
    std::optional<imsrt::psbverify::DbdInfo> dbd;
    if (t.what == Target::Segment || t.what == Target::Field || t.what == Target::Dbd)
      dbd = a.kind == Kind::Dbd && t.dbd == DbdNameOf(a) && a.dbd ? a.dbd : workspace_.Dbd(t.dbd, dir);
    if (t.what == Target::Segment && dbd) {
      if (const auto* s = SegmentNamed(*dbd, t.name)) text.push_back(SegmentText(*dbd, *s));
      else text.push_back(t.name + " is not a segment of DBD " + t.dbd);
    } else if (t.what == Target::Field && dbd) {
      for (const auto& f : dbd->fields)
        if (f.name == t.name && (t.segment.empty() || f.segment == t.segment))
          text.push_back("**field " + f.name + "** of segment " + f.segment + ": offset " + std::to_string(f.start - 1) +
                         " (START=" + std::to_string(f.start) + "), length " + std::to_string(f.length) + ", type " +
                         std::string(1, f.type));
    } else if (t.what == Target::Dbd && dbd) {
      text.push_back("**DBD " + dbd->member.name + "**: " + dbd->member.access + " " + dbd->member.organisation + ", " +
                     std::to_string(dbd->segments.size()) + " segments");
    }
    if (k) {
      std::string line = "**" + std::string(k->keyword) + "=** " + k->meaning;
      if (!k->values.empty()) {
        line += " Values: ";
        for (std::size_t i = 0; i < k->values.size(); ++i) line += (i ? ", " : "") + std::string(k->values[i]);
      }
      text.push_back(line);
    }
  }
  if (text.empty()) return nullptr;
  Range r = t.word ? t.word->range : t.what == Target::Macro ? t.statement->opRange : t.operand->range;
  return {{"contents", {{"kind", "markdown"}, {"value", Markdown(text)}}}, {"range", JsonRange(a.layout, r)}};
}

// ---- Definition and references ----------------------------------------------------------

Json Server::Definition(const Document& doc, Position p) {
  Target t = Resolve(*doc.analysis, p);
  if (t.what != Target::Segment && t.what != Target::Field && t.what != Target::Dbd) return nullptr;
  auto source = workspace_.DbdSource(t.dbd, DirectoryOf(doc.path));
  if (!source) return nullptr;
  auto where = Declaration(*source->analysis, t);
  if (!where) return nullptr;
  return {{"uri", source->uri}, {"range", JsonRange(source->analysis->layout, *where)}};
}

Json Server::References(const Document& doc, Position p, bool declaration) {
  Target t = Resolve(*doc.analysis, p);
  Json out = Json::array();
  if (t.what != Target::Segment && t.what != Target::Field && t.what != Target::Dbd) return out;
  for (const auto& source : workspace_.Sources(DirectoryOf(doc.path))) {
    if (!source.analysis) continue;
    const Analysis& a = *source.analysis;
    for (const auto& s : a.layout.statements)
      for (const auto& o : s.operands)
        for (const auto& w : o.words) {
          Target other = Resolve(a, w.range.start);
          if (other.word != &w || !other.SameThing(t)) continue;
          bool isDeclaration = (s.op == "SEGM" || s.op == "FIELD" || s.op == "DBD") && o.keyword == "NAME" &&
                               &w == &o.words[0];
          if (isDeclaration && !declaration) continue;
          out.push_back({{"uri", source.uri}, {"range", JsonRange(a.layout, w.range)}});
        }
  }
  return out;
}

// ---- Completion -------------------------------------------------------------------------

Json Server::Completion(const Document& doc, Position p) {
  const Analysis& a = *doc.analysis;
  Json items = Json::array();
  const StatementLayout* s = a.layout.StatementAt(p.line);
  auto macros = [&] {
    for (const MacroHelp* m : MacrosOf(a.kind)) items.push_back(CompletionItem(m->op, kItemKeyword, m->meaning));
    return Json{{"isIncomplete", false}, {"items", items}};
  };
  if (!s || !s->hasOp || (p.line == s->opRange.start.line && p.col <= s->opRange.end.col)) return macros();
  const MacroHelp* m = FindMacro(s->op);
  const OperandLayout* o = s->OperandAt(p);
  const bool inValue = o && !o->keyword.empty() && o->keywordRange.end < p;
  if (!inValue) {
    if (m)
      for (const auto& k : m->keywords)
        items.push_back(CompletionItem(std::string(k.keyword) + "=", kItemProperty, k.meaning));
    return {{"isIncomplete", false}, {"items", items}};
  }
  if (m)
    if (const KeywordHelp* k = FindKeyword(*m, o->keyword))
      for (const char* v : k->values) items.push_back(CompletionItem(v, kItemValue, k->keyword));
  const std::string dir = DirectoryOf(doc.path);
  auto segments = [&](const std::optional<imsrt::psbverify::DbdInfo>& dbd) {
    if (!dbd) return;
    for (const auto& seg : dbd->segments)
      items.push_back(CompletionItem(seg.name, kItemStruct, "segment, level " + std::to_string(seg.level)));
  };
  auto fields = [&](const std::optional<imsrt::psbverify::DbdInfo>& dbd, const std::string& segment) {
    if (!dbd) return;
    for (const auto& f : dbd->fields)
      if (segment.empty() || f.segment == segment)
        items.push_back(CompletionItem(f.name, kItemField, "field of " + f.segment + ", length " + std::to_string(f.length)));
  };
  const std::string& key = o->keyword;
  if (a.kind == Kind::Psb) {
    const StatementLayout* pcb = Before(a, s, "PCB");
    auto dbd = workspace_.Dbd(pcb ? FirstWord(pcb->Find("DBDNAME")) : std::string(), dir);
    if (s->op == "SENSEG" && (key == "NAME" || key == "PARENT")) segments(dbd);
    if (s->op == "SENFLD" && key == "NAME") {
      const StatementLayout* senseg = Before(a, s, "SENSEG", "PCB");
      fields(dbd, senseg ? FirstWord(senseg->Find("NAME")) : std::string());
    }
    if (s->op == "PCB" && (key == "DBDNAME" || key == "PROCSEQ")) {
      std::set<std::string> names;
      for (const auto& src : workspace_.Sources(dir))
        if (src.analysis && src.analysis->kind == Kind::Dbd && !src.analysis->name.empty())
          names.insert(src.analysis->name);
      for (const auto& n : names) items.push_back(CompletionItem(n, kItemModule, "DBD"));
    }
  } else if (a.kind == Kind::Dbd) {
    if (s->op == "SEGM" && key == "PARENT") {
      for (const StatementLayout* t = s - 1; t >= a.layout.statements.data(); --t)
        if (t->op == "SEGM") items.push_back(CompletionItem(FirstWord(t->Find("NAME")), kItemStruct, "segment"));
    }
    if (s->op == "XDFLD" && (key == "SRCH" || key == "SUBSEQ" || key == "DDATA")) {
      for (const StatementLayout* t = s - 1; t >= a.layout.statements.data() && t->op != "SEGM"; --t)
        if (t->op == "FIELD") items.push_back(CompletionItem(FirstWord(t->Find("NAME")), kItemField, "field"));
    }
  }
  return {{"isIncomplete", false}, {"items", items}};
}

// ---- Outline, folding, tokens -----------------------------------------------------------

Json Server::Symbols(const Document& doc) {
  const Analysis& a = *doc.analysis;
  struct Node {
    Json symbol;
    int level;
    Range range;
    std::vector<std::size_t> children;
  };
  std::vector<Node> nodes;
  std::vector<std::size_t> roots, stack;
  std::map<std::string, int> segmentLevel;  // hierarchical level of each segment met so far
  int currentSegment = 0;
  bool psbRoot = false;
  auto add = [&](const StatementLayout& s, int level, int kind, std::string name) {
    if (name.empty()) name = s.hasLabel ? s.label : s.op;
    Range range{{s.firstLine, 0}, {s.lastLine, static_cast<int>(LineOf(a.layout, s.lastLine).size())}};
    const OperandLayout* n = s.Find("NAME");
    Range selection = n && !n->words.empty() ? n->words[0].range : s.hasLabel ? s.labelRange : s.opRange;
    Node node{{{"name", name}, {"detail", s.op}, {"kind", kind}}, level, range, {}};
    node.symbol["selectionRange"] = JsonRange(a.layout, selection);
    while (!stack.empty() && nodes[stack.back()].level >= level) stack.pop_back();
    nodes.push_back(std::move(node));
    std::size_t index = nodes.size() - 1;
    if (stack.empty()) roots.push_back(index);
    else nodes[stack.back()].children.push_back(index);
    stack.push_back(index);
  };
  auto hierLevel = [&](const StatementLayout& s) {
    std::string parent = FirstWord(s.Find("PARENT"));
    int level = parent.empty() || parent == "0" || !segmentLevel.count(parent) ? 1 : segmentLevel[parent] + 1;
    segmentLevel[FirstWord(s.Find("NAME"))] = level;
    return level;
  };
  // The MFS statements' nesting: a format's device, division, page and fields; a message's
  // logical page, segment and fields (IBM, MFS language utility).
  static const std::map<std::string, int> kMfsLevels = {{"FMT", 0},   {"DEV", 1}, {"DIV", 2},   {"DPAGE", 3},
                                                        {"DFLD", 4},  {"MSG", 0}, {"LPAGE", 1}, {"SEG", 2},
                                                        {"MFLD", 3}};
  for (const auto& s : a.layout.statements) {
    if (!s.hasOp) continue;
    const std::string name = FirstWord(s.Find("NAME"));
    if (a.kind == Kind::Dbd) {
      if (s.op == "DBD") add(s, 0, kSymModule, name);
      else if (s.op == "DATASET") add(s, 1, kSymNamespace, s.label.empty() ? FirstWord(s.Find("DD1")) : s.label);
      else if (s.op == "SEGM") currentSegment = hierLevel(s), add(s, currentSegment, kSymStruct, name);
      else if (s.op == "FIELD") add(s, currentSegment + 1, kSymField, name.empty() ? "(filler)" : name);
      else if (s.op == "LCHILD" || s.op == "XDFLD") add(s, currentSegment + 1, s.op == "XDFLD" ? kSymKey : kSymProperty, name);
    } else if (a.kind == Kind::Psb) {
      if (!psbRoot) {
        std::string psb = a.name;
        Node node{{{"name", psb.empty() ? "PSB" : psb}, {"detail", "PSB"}, {"kind", kSymModule}}, 0,
                  {{s.firstLine, 0}, {s.firstLine, 0}}, {}};
        node.symbol["selectionRange"] = JsonRange(a.layout, s.opRange);
        nodes.push_back(std::move(node));
        roots.push_back(0);
        stack.push_back(0);
        psbRoot = true;
      }
      if (s.op == "PCB") {
        segmentLevel.clear();
        std::string label = FirstWord(s.Find("PCBNAME"));
        std::string target = FirstWord(s.Find("DBDNAME"));
        if (target.empty()) target = FirstWord(s.Find("LTERM"));
        std::string type = FirstWord(s.Find("TYPE"));
        add(s, 1, kSymInterface, (type.empty() ? "DB" : type) + " PCB " + (target.empty() ? "" : target) +
                                     (label.empty() ? "" : " (" + label + ")"));
      } else if (s.op == "SENSEG") {
        currentSegment = hierLevel(s) + 1;
        add(s, currentSegment, kSymStruct, name);
      } else if (s.op == "SENFLD") {
        add(s, currentSegment + 1, kSymField, name);
      }
    } else if (a.kind == Kind::Mfs) {
      auto it = kMfsLevels.find(s.op);
      if (it != kMfsLevels.end()) add(s, it->second, it->second == 0 ? kSymModule : kSymObject, s.label.empty() ? name : s.label);
    } else if (a.kind == Kind::Stage1) {
      if (s.op == "APPLCTN") add(s, 0, kSymModule, FirstWord(s.Find("PSB")));
      else if (s.op == "TRANSACT") add(s, 1, kSymEvent, FirstWord(s.Find("CODE")));
    }
  }
  // A symbol's range holds its children's.
  std::function<Json(std::size_t)> build = [&](std::size_t i) {
    Node& n = nodes[i];
    Json children = Json::array();
    for (std::size_t c : n.children) {
      children.push_back(build(c));
      if (n.range.end < nodes[c].range.end) n.range.end = nodes[c].range.end;
    }
    n.symbol["range"] = JsonRange(a.layout, n.range);
    if (!children.empty()) n.symbol["children"] = children;
    return n.symbol;
  };
  Json out = Json::array();
  for (std::size_t r : roots) out.push_back(build(r));
  return out;
}

Json Server::Folding(const Document& doc) {
  const Analysis& a = *doc.analysis;
  Json out = Json::array();
  for (const auto& s : a.layout.statements)
    if (s.lastLine > s.firstLine) out.push_back({{"startLine", s.firstLine}, {"endLine", s.lastLine}});
  const auto& c = a.layout.commentLines;
  for (std::size_t i = 0; i < c.size();) {
    std::size_t j = i;
    while (j + 1 < c.size() && c[j + 1] == c[j] + 1) ++j;
    if (j > i) out.push_back({{"startLine", c[i]}, {"endLine", c[j]}, {"kind", "comment"}});
    i = j + 1;
  }
  return out;
}

Json Server::SemanticTokens(const Document& doc) {
  const CardLayout& layout = doc.analysis->layout;
  std::vector<int> data;
  data.reserve(layout.tokens.size() * 5);
  int line = 0, col = 0;
  for (const auto& t : layout.tokens) {
    const std::string& text = LineOf(layout, t.range.start.line);
    int start = UnitColumn(text, t.range.start.col);
    int length = UnitColumn(text, t.range.end.col) - start;
    if (length <= 0) continue;
    data.push_back(t.range.start.line - line);
    data.push_back(t.range.start.line == line ? start - col : start);
    data.push_back(length);
    data.push_back(static_cast<int>(t.kind));
    data.push_back(0);
    line = t.range.start.line;
    col = start;
  }
  return {{"data", data}};
}

// ---- Formatting -------------------------------------------------------------------------

// IBM's card layout: label in column 1, operation in 10, operands from 16 up to 71, a
// continuation mark in 72, continued operands from 16; columns 73-80 keep their sequence.
Json Server::Formatting(const Document& doc) {
  const Analysis& a = *doc.analysis;
  constexpr std::size_t kOperands = 15, kLast = 71;
  Json edits = Json::array();
  const std::string eol = doc.crlf ? "\r\n" : "\n";
  for (const auto& s : a.layout.statements) {
    const macro::Statement* st = a.StatementOf(s);
    if (!st || !st->ok || !s.hasOp) continue;
    bool tabs = false;
    for (int l = s.firstLine; l <= s.lastLine; ++l) tabs |= LineOf(a.layout, l).find('\t') != std::string::npos;
    if (tabs) continue;
    // Operands stay on the cards they were on when the cards carry sequence numbers, so each
    // card keeps its number; otherwise they fill each card.
    bool sequenced = std::any_of(s.sequence.begin(), s.sequence.end(), [](const std::string& q) {
      return q.find_first_not_of(' ') != std::string::npos;
    });
    std::vector<std::vector<std::string>> groups;
    int groupLine = -1;
    for (const auto& o : s.operands) {
      if (groups.empty() || (sequenced && o.range.start.line != groupLine)) groups.emplace_back();
      groupLine = o.range.start.line;
      groups.back().push_back(o.text);
    }
    std::string head;
    if (s.hasLabel) head = LineOf(a.layout, s.firstLine).substr(0, s.labelRange.end.col);
    head.resize(std::max<std::size_t>(head.size() + 1, 9), ' ');
    head += LineOf(a.layout, s.opRange.start.line).substr(s.opRange.start.col, s.opRange.end.col - s.opRange.start.col);
    head.resize(std::max<std::size_t>(head.size() + 1, kOperands), ' ');
    std::vector<std::string> cards;
    std::string card = head;
    bool fits = true;
    for (std::size_t g = 0; g < groups.size(); ++g)
      for (std::size_t i = 0; i < groups[g].size(); ++i) {
        const bool lastOperand = g + 1 == groups.size() && i + 1 == groups[g].size();
        std::string piece = groups[g][i] + (lastOperand ? "" : ",");
        const bool cardEmpty = card.size() <= std::max(kOperands, head.size()) && card.find_first_not_of(' ', kOperands) == std::string::npos;
        if (!cardEmpty && (card.size() + piece.size() > kLast || (i == 0 && g > 0))) {
          cards.push_back(card);
          card = std::string(kOperands, ' ');
        }
        if (card.size() + piece.size() > kLast) fits = false;
        card += piece;
      }
    if (!s.remark.empty()) {
      if (card.size() + 1 + s.remark.size() > kLast) fits = false;
      card += " " + s.remark;
    }
    cards.push_back(card);
    if (!fits) continue;  // an operand longer than a card's field: left as written
    std::string text;
    for (std::size_t i = 0; i < cards.size(); ++i) {
      std::string line = cards[i];
      std::string seq = i < s.sequence.size() ? s.sequence[i] : std::string();
      seq.erase(seq.find_last_not_of(' ') + 1);
      if (i + 1 < cards.size() || !seq.empty()) line.resize(kLast, ' ');
      if (i + 1 < cards.size()) line += 'X';
      else if (!seq.empty()) line += ' ';
      if (!seq.empty()) line += seq;
      else line.erase(line.find_last_not_of(' ') + 1);
      text += (i ? eol : "") + line;
    }
    // A statement that would lose a numbered card is left as written.
    if (sequenced && cards.size() < s.sequence.size()) continue;
    std::string old;
    for (int l = s.firstLine; l <= s.lastLine; ++l) old += (l > s.firstLine ? eol : "") + LineOf(a.layout, l);
    if (old == text) continue;
    Range r{{s.firstLine, 0}, {s.lastLine, static_cast<int>(LineOf(a.layout, s.lastLine).size())}};
    edits.push_back({{"range", JsonRange(a.layout, r)}, {"newText", text}});
  }
  return edits;
}

}  // namespace imsls
