// ims_location.h - an IMS Location: its numbered entries, read from an .imsl file or from the
// environment of a program the IDE started, and the environment such a program is given.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// A location as a caller hands it to the catalog routine's entry IMSCATLC with each request:
// its entries' texts in order (an empty text keeps its number and names nothing).
struct ImsLocationTexts {
  int count;
  const char* const* texts;
};

namespace imsloc {

// What an entry names: a directory that holds its catalog, or a PostgreSQL server (a
// connection URI) whose schema holds it. Another kind is a new value here and a new rule in
// EntryOf.
enum class EntryKind { Directory, Server };

// True when an entry's text is a PostgreSQL connection URI (postgresql:// or postgres://),
// whose catalog is on a server rather than in a directory.
bool IsServerText(const std::string& text);
// The text as a message or a window may show it: a URI without its password (user:secret@,
// password=); any other text as it is.
std::string ShownText(const std::string& text);

struct LocationEntry {
  EntryKind kind = EntryKind::Directory;
  std::string text;  // exactly as written: blanks and quotes are part of a directory's name
  int line = 0;      // the line of the .imsl file it came from; 0 from the environment
  bool operator==(const LocationEntry&) const = default;
};

// The entry a text names (a server for a connection URI, a directory otherwise), from `line`.
LocationEntry EntryOf(std::string text, int line = 0);

// The largest location file read: its directories become one environment variable (IMSDAT),
// and the system starts no program with a variable of more than 128 KiB anyway.
inline constexpr std::size_t kLargestLocationFile = std::size_t{1} << 20;

class Location {
 public:
  Location() = default;

  // The entries of an .imsl file's text: a line ends at a line feed, one carriage return
  // before it is dropped, the last line may lack an end, and empty lines are skipped.
  static Location FromText(const std::string& text);
  // Reads the file at `path` whole; false, with errno set, when it cannot be opened or read
  // (EFBIG when it is larger than kLargestLocationFile). `location` is untouched then.
  static bool ReadFile(const std::string& path, Location* location);
  // The location a started program was given: the entries of IMSDAT when it is set and not
  // empty (the IDE gives every program it starts all of them there, while a person's own
  // IMSLIB2, IMSLIB3, ... may be left from elsewhere), otherwise IMSLIB, IMSLIB2, ... up to
  // the first unset one.
  // An empty element of IMSDAT keeps its number and names no directory.
  static Location FromEnvironment();
  // Location `number` of that environment: the n-th entry of IMSDAT when it is set and not
  // empty, otherwise IMSLIBn itself (IMSLIB for 1), also past a gap in the IMSLIB list;
  // nullopt for a number without one or with an empty one.
  static std::optional<LocationEntry> EnvironmentCatalog(int number);

  const std::vector<LocationEntry>& Entries() const { return m_entries; }
  bool Empty() const { return m_entries.empty(); }
  // Entries, numbered from 1 in file order.
  int Count() const { return static_cast<int>(m_entries.size()); }
  // Location `number` (1 for the first) as its catalog is reached: its entry, of either
  // kind; nullopt for a number without an entry or with an empty one.
  std::optional<LocationEntry> Catalog(int number) const;
  // Every such entry in order (empty ones left out).
  std::vector<LocationEntry> Catalogs() const;
  // The directory of location `number`; nullopt for a number without one (a server's entry
  // names none).
  std::optional<std::string> Directory(int number) const;
  // Every directory in order (entries without one left out).
  std::vector<std::string> Directories() const;
  // The index of the first entry the run-time could not be given as written (a directory
  // with a ';', which separates the directories in IMSDAT), or -1 when there is none.
  int FindUnusable() const;

  // What a program started for this location reads: IMSLIB (location 1), IMSLIB2, IMSLIB3,
  // ... and IMSDAT (all of them, separated by ';'). The IDE gives a program these in place
  // of its own; it never writes them into its own environment.
  std::vector<std::pair<std::string, std::string>> Environment() const;

  // The location a caller handed over: each text's entry by EntryOf.
  static Location FromTexts(const ImsLocationTexts& texts);
  // This location handed over: `storage` keeps the pointers the answer holds.
  ImsLocationTexts Texts(std::vector<const char*>* storage) const;

  void Clear() { m_entries.clear(); }
  void Add(LocationEntry entry) { m_entries.push_back(std::move(entry)); }

 private:
  std::vector<LocationEntry> m_entries;
};

}  // namespace imsloc
