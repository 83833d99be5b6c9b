// Shared pieces of the geolume commands: the global options, the command registry every
// app/cmd_*.cpp adds itself to, the one-line error report, and strict parsers for the values
// of --set (numbers, booleans, colours) and for KEY=VALUE assignments.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace geolume {

// Exit codes of the program.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;   // the command could not do its work (allocation, device...)
constexpr int kExitBadInput = 2;  // bad command line, unknown key, bad value, unusable path

// Options that come before (or, by fall-through, after) the command.
struct GlobalOptions {
  std::string scene;              // --scene FILE
  std::string save;               // --save FILE
  std::vector<std::string> sets;  // --set KEY=VALUE, in command-line order
  std::string preset;             // --preset NAME: presets/NAME.json, before --settings
  std::string settings;           // --settings FILE.json, applied before the sets
  std::string river;              // --river "X,Y;X,Y;..."
  std::string name = "Terrain";   // --name NAME
  bool nameGiven = false;         // --name was given (a settings file's name gives way to it)
  int threads = 0;                // --threads N; 0 leaves the OpenMP default
  bool quiet = false;             // --quiet
  bool deterministic = false;     // --deterministic: reproducible droplets on every terrain
  // The undo and redo commands of this call, in command-line order: the command itself when it
  // is one, and those that follow an editing command.
  std::vector<std::string> history;
};

// The largest --threads: OpenMP teams above it gain nothing and can exhaust the runtime's thread
// stacks.
int maxThreadCount();

// Bad input: reported as one line on stderr, exit code 2.
struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Any other failure of a command: one line on stderr, exit code 1.
struct CommandError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// text as one line that nothing cuts short: line breaks become spaces and other control
// characters (a NUL among them) \xNN. For text from files quoted in messages.
std::string printableText(const std::string& text);

// Throws CommandError "out of memory: could not allocate <what>" when the plug-in or the host
// noted an allocation failure it absorbed (host/allocation_note.h) since the last check: a
// command calls it before it writes or prints a result, so an empty mesh or a missing grid is
// never passed off as one.
void throwIfAllocationFailed();

// Writes "geolume: error: <message>" as one line (printableText) to stderr.
void reportError(const std::string& message);

// Writes "geolume: warning: <message>" as one line to stderr (also under --quiet: it says the
// input was not taken as given).
void reportWarning(const std::string& message);

// Progress / summary line on stdout, suppressed by --quiet.
void reportProgress(const GlobalOptions& options, const std::string& message);

// A command run after parsing: returns the exit code or throws InputError / CommandError.
using CommandRun = int (*)(const GlobalOptions& options);

// A command's setup adds its own options and arguments to its subcommand and returns the
// function that runs it. Options it adds must be bound to storage that outlives parsing
// (file-scope statics in the command's source file).
using CommandSetup = CommandRun (*)(CLI::App& command);

// What a command does to the scene's undo history. The history is not saved with the scene, so
// undo and redo reach only the edits of the same call: they may follow an editing command.
enum class CommandRole {
  kPlain,   // makes no undo steps
  kEdit,    // makes undo steps; undo and redo may follow it
  kHistory  // undo or redo
};

struct CommandInfo {
  const char* name;
  const char* help;
  CommandSetup setup;
  CommandRole role;
};

// Registers a command at static-initialisation time. In a command's source file:
//   static const geolume::CommandRegistrar kRegistrar{"solve", "Solve ...", &setupSolve};
struct CommandRegistrar {
  CommandRegistrar(const char* name, const char* help, CommandSetup setup,
                   CommandRole role = CommandRole::kPlain);
};

// geolume --version: prints the versions of the program, the module and the compiler, the
// solver back ends and the OpenMP thread count; returns the exit code.
int printVersion();

// The program's version and the source revision it was built from (empty when unknown).
std::string programVersion();
std::string programRevision();

// All registered commands, sorted by name.
const std::vector<CommandInfo>& registeredCommands();

// Strict whole-string parsers: no leading or trailing spaces, no trailing characters; floats
// must be finite. Return false on anything else.
bool parseInt(const std::string& text, int& out);
bool parseFloat(const std::string& text, float& out);
// true/false, on/off, 1/0 (letters in any case).
bool parseBool(const std::string& text, bool& out);
// "r,g,b" with each component a float in 0..1.
bool parseColor(const std::string& text, float out[3]);
// "x,y,z" with each component a finite float.
bool parseVector3(const std::string& text, float out[3]);

// Whether path's file name ends in ".png" (any letter case): the pictures the program encodes
// itself are PNG whatever they are called, so other names are refused.
bool hasPngExtension(const std::string& path);

// One --set: KEY = group.NAME, group one of terrain, material, scatter.
struct SetAssignment {
  std::string group;
  std::string name;
  std::string value;
  std::string key() const { return group + "." + name; }
};

// Splits each KEY=VALUE at its first '='; throws InputError for a malformed assignment or a
// group other than terrain, material or scatter. Order is kept (a later set of a key wins).
std::vector<SetAssignment> parseSetAssignments(const std::vector<std::string>& sets);

}  // namespace geolume
