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
  app.footer(
      "Example: geolume --set terrain.type=1 --set terrain.seed=7 status\n"
      "Parameters: geolume params [terrain|material|scatter]");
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

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);  // prints the help of the command asked about
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    geolume::reportError(e.what());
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
      geolume::reportError("no command given");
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
