// geolume: the command-line host. Parses the global options, hands the rest to the command
// chosen (each app/cmd_*.cpp registers one) and maps failures to exit codes: 2 for bad input,
// 1 for a command that could not do its work.
#include <omp.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <thread>

#include "app/cancel_signals.h"
#include "app/cli_common.h"
#include "app/did_you_mean.h"
#include "host/file_output.h"
#include "host/omp_team.h"
#include "io/atomic_write.h"

namespace {

using geolume::GlobalOptions;

// An option that was given must not be empty.
void needsText(const CLI::Option* option, const std::string& value, const char* what) {
  if (option->count() > 0 && value.empty())
    throw geolume::InputError(std::string(option->get_name()) + " needs " + what);
}

struct GivenOptions {
  CLI::Option* scene = nullptr;
  CLI::Option* save = nullptr;
  CLI::Option* river = nullptr;
  CLI::Option* settings = nullptr;
  CLI::Option* preset = nullptr;
  CLI::Option* name = nullptr;
};

GivenOptions addGlobalOptions(CLI::App& app, GlobalOptions& o) {
  GivenOptions given;
  given.scene = app.add_option("--scene", o.scene, "Load a scene file first");
  given.save =
      app.add_option("--save", o.save, "Save the scene after the command (never half-written)");
  app.add_option("--set", o.sets,
                 "KEY=VALUE with KEY terrain.NAME, material.NAME or scatter.NAME; repeatable, "
                 "applied in order, a later set of the same key wins")
      ->take_all()
      ->allow_extra_args(false);
  given.settings = app.add_option(
      "--settings", o.settings,
      "Apply the parameters of an export manifest or of {\"terrain\": {...}, \"material\": "
      "{...}} before the --set options");
  given.preset = app.add_option(
      "--preset", o.preset,
      "Start from a named settings file (presets/NAME.json, e.g. alpine, rolling-hills, "
      "canyon-mesa, desert-dunes, volcano, river-valley) before --settings and --set");
  given.river =
      app.add_option("--river", o.river, "River polyline \"X,Y;X,Y;...\" in terrain-local units");
  given.name = app.add_option("--name", o.name, "The terrain node's name")->capture_default_str();
  app.add_option("--threads", o.threads, "OpenMP thread count")
      ->check(CLI::Range(1, geolume::maxThreadCount()));
  app.add_flag("--deterministic", o.deterministic,
               "Reproducible droplets: the same bytes on any thread count and any run (for every "
               "terrain of the scene)");
  app.add_flag("--quiet", o.quiet, "No progress output");
  return given;
}

struct ParsedCommand {
  CLI::App* sub;
  geolume::CommandRun run;
  geolume::CommandRole role;
};

// The command to run, with the undo and redo of the call put into options.history. Only undo and
// redo may follow the first command, each once, and only after an editing command or another of
// them.
const ParsedCommand* takeCommandLine(CLI::App& app, const std::vector<ParsedCommand>& commands,
                                     GlobalOptions& options) {
  using geolume::CommandRole;
  using geolume::InputError;
  std::vector<const ParsedCommand*> given;
  for (CLI::App* sub : app.get_subcommands())
    for (const ParsedCommand& c : commands)
      if (c.sub == sub) given.push_back(&c);
  if (given.empty()) return nullptr;
  const ParsedCommand* first = given.front();
  for (size_t i = 1; i < given.size(); ++i) {
    if (given[i]->role != CommandRole::kHistory)
      throw InputError("'" + given[i]->sub->get_name() + "' cannot follow '" +
                       first->sub->get_name() + "': give one command per call");
    if (first->role == CommandRole::kPlain)
      throw InputError("'" + given[i]->sub->get_name() + "' cannot follow '" +
                       first->sub->get_name() + "', which makes no undo steps");
  }
  for (const ParsedCommand* c : given) {
    if (c->role != CommandRole::kHistory) continue;
    if (c->sub->count() > 1)
      throw InputError("give '" + c->sub->get_name() + "' once, with a step count");
    options.history.push_back(c->sub->get_name());
  }
  return first;
}

// The long option names an app takes ("--scene"), with those of its commands when deep.
std::vector<std::string> optionNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* o : app.get_options())
    for (const std::string& l : o->get_lnames()) names.push_back("--" + l);
  return names;
}

// The command that has the option name: given, when it has it, else the first of app's; or null.
const CLI::App* commandWithOption(const CLI::App& app, const CLI::App* given,
                                  const std::string& name) {
  if (given != &app) {
    const std::vector<std::string> own = optionNames(*given);
    if (std::find(own.begin(), own.end(), name) != own.end()) return given;
  }
  for (const CLI::App* sub : app.get_subcommands({})) {
    const std::vector<std::string> own = optionNames(*sub);
    if (std::find(own.begin(), own.end(), name) != own.end()) return sub;
  }
  return nullptr;
}

// The deepest command given on the command line, or app itself.
const CLI::App* deepestCommand(const CLI::App& app) {
  const CLI::App* at = &app;
  for (bool deeper = true; deeper;) {
    deeper = false;
    for (const CLI::App* sub : at->get_subcommands())
      if (sub->parsed()) {
        at = sub;
        deeper = true;
        break;
      }
  }
  return at;
}

// One line for the first argument nothing took: an unknown option or command with the nearest
// known one, or an option given before the command it belongs to.
std::string unexpectedArgument(const CLI::App& app, const std::vector<std::string>& extras) {
  const CLI::App* command = deepestCommand(app);
  for (const std::string& arg : extras) {
    if (arg.rfind("--", 0) != 0) continue;
    const std::string name = arg.substr(0, arg.find('='));
    // A command's option that was left over was given before its command.
    if (const CLI::App* owner = commandWithOption(app, command, name))
      return "'" + name + "' is an option of '" + owner->get_name() +
             "': give it after the command";
    std::vector<std::string> known = optionNames(app);
    for (const CLI::App* c = command; c != &app; c = c->get_parent())
      for (const std::string& o : optionNames(*c)) known.push_back(o);
    return "unknown option '" + name + "'" + geolume::didYouMean(name, known);
  }
  const std::string& word = extras.front();
  std::vector<std::string> commands;
  for (const CLI::App* sub : command->get_subcommands({})) commands.push_back(sub->get_name());
  if (command == &app) {
    const std::string hint = geolume::didYouMean(word, commands);
    return "unknown command '" + word + "'" +
           (hint.empty() ? " (geolume --help lists the commands)" : hint);
  }
  if (!commands.empty())
    return "'" + command->get_name() + "' has no function '" + word + "'" +
           geolume::didYouMean(word, commands);
  return "unexpected argument '" + word + "' after '" + command->get_name() + "'";
}

// "geolume help [COMMAND]" is "geolume [COMMAND] --help".
std::vector<std::string> argumentsOf(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args.front() == "help") {
    args.erase(args.begin());
    args.push_back("--help");
  }
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  // First, so no moment of the command is left to the default action (dying with temporaries).
  geolume::installCancelSignals();
  geolume::holdForTestAt("start");
  // Files the host writes for the plug-in (bitmap output) appear whole or not at all.
  setHostFileOutput([](const std::string& path, const HostFileFill& fill) {
    geolume::io::writeFileAtomic(path, fill);
  });
  CLI::App app{"geolume: procedural eroded terrain from the command line"};
  app.name("geolume");
  // At most one command (none with --version), which undo and redo may follow (see
  // CommandRole).
  app.require_subcommand(0, 0);
  GlobalOptions options;
  const GivenOptions given = addGlobalOptions(app, options);
  bool version = false;
  app.add_flag("--version", version,
               "Print the program's, module's and compiler's versions, the back ends and threads");

  std::vector<ParsedCommand> commands;
  for (const geolume::CommandInfo& info : geolume::registeredCommands()) {
    CLI::App* sub = app.add_subcommand(info.name, info.help);
    sub->fallthrough();  // global options may also follow the command
    commands.push_back({sub, info.setup(*sub), info.role});
  }
  // Set after the commands were added, which would otherwise inherit it.
  app.footer(
      "Example: geolume --set terrain.type=1 --set terrain.seed=7 status\n"
      "Parameters: geolume params [terrain|material|scatter]; a command's options: geolume "
      "COMMAND --help");

  std::vector<std::string> args = argumentsOf(argc, argv);
  if (args.empty()) {
    geolume::reportError("no command given (geolume --help lists the commands)");
    return geolume::kExitBadInput;
  }
  try {
    // CLI11 takes the arguments last first.
    std::reverse(args.begin(), args.end());
    app.parse(args);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);  // prints the help of the command asked about
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // An argument nothing took explains the error better than what it led to (a required
    // option or function missing because it was misspelt or given before its command).
    const std::vector<std::string> extras = app.remaining(true);
    geolume::reportError(extras.empty() ? std::string(e.what()) : unexpectedArgument(app, extras));
    return geolume::kExitBadInput;
  }

  try {
    needsText(given.scene, options.scene, "a scene file name");
    needsText(given.save, options.save, "a file name");
    needsText(given.settings, options.settings, "a JSON file name");
    needsText(given.preset, options.preset, "a preset name");
    needsText(given.river, options.river, "at least two points \"X,Y;X,Y\"");
    options.nameGiven = given.name->count() > 0;
    if (options.threads > 0)
      omp_set_num_threads(options.threads);
    else
      host::fitOmpTeamToUsableCpus();
    if (version) return geolume::printVersion();
    const ParsedCommand* command = takeCommandLine(app, commands, options);
    if (!command) {
      geolume::reportError("no command given (geolume --help lists the commands)");
      return geolume::kExitBadInput;
    }
    const int code = command->run(options);
    // A failure absorbed where no command looked: the work was not all done.
    if (code == geolume::kExitOk) geolume::throwIfAllocationFailed();
    return code;
  } catch (const geolume::InputError& e) {
    geolume::reportError(e.what());
    return geolume::kExitBadInput;
  } catch (const geolume::CommandError& e) {
    geolume::reportError(e.what());
    return geolume::kExitFailure;
  } catch (const std::bad_alloc&) {
    geolume::reportError("out of memory");
    return geolume::kExitFailure;
  } catch (const std::exception& e) {
    geolume::reportError(e.what());
    return geolume::kExitFailure;
  }
}
