// geolume export killed outright (SIGKILL, nothing runs after it) at a table of moments: when the
// folder appears, when the first temporary does, when the Nth file lands under its final name,
// when the manifest's temporary appears. Whatever is under a final name afterwards is complete:
// every PNG passes pngcheck and decodes in full with PIL at its size, the .r16 has all its
// codes, the description all its lines, the manifest parses. Only temporaries may be partial.
#include <gtest/gtest.h>

#include "tests/cli/cli_run.h"

namespace {

class ExportKill : public cli::TempFolderTest {};

TEST_F(ExportKill, EveryFileUnderItsFinalNameIsCompleteWheneverTheExportDies) {
  const std::string command = "'" + cli::kGeolume + "' " + cli::kQuickExport + "--quiet export";
  const auto [status, text] = cli::pythonIn(root_, R"(
import json, os, signal, subprocess, time
from PIL import Image
command = ")" + command + R"("
def finals(d):
    return [f for f in os.listdir(d) if not f.startswith('.geolume-')] if os.path.isdir(d) else []
def temporaries(d):
    return [f for f in os.listdir(d) if f.startswith('.geolume-')] if os.path.isdir(d) else []
points = [('folder', lambda d: os.path.isdir(d)),
          ('temporary', lambda d: len(temporaries(d)) > 0)]
points += [('file %d' % n, (lambda n: lambda d: len(finals(d)) >= n)(n)) for n in (1, 2, 5, 9, 14, 18, 21)]
points += [('manifest', lambda d: any(f.endswith('manifest.json') for f in finals(d)) or
            len(finals(d)) >= 22 and len(temporaries(d)) > 0)]
killed = 0
for name, reached in points:
    d = 'out_' + name.replace(' ', '_')
    p = subprocess.Popen('OMP_NUM_THREADS=2 GEOLUME_PROGRESS_DELAY_MS=3600000 exec ' + command + ' ' + d,
                         shell=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while p.poll() is None and not reached(d):
        time.sleep(0.001)
    if p.poll() is None:
        p.send_signal(signal.SIGKILL)
        killed += 1
    p.wait()
    for f in finals(d):
        path = os.path.join(d, f)
        if f.endswith('.png'):
            assert subprocess.run(['pngcheck', '-q', path]).returncode == 0, (name, f)
            im = Image.open(path)
            im.load()
            assert im.size == (1024, 1024), (name, f, im.size)
        elif f.endswith('.r16'):
            assert os.path.getsize(path) == 2 * 1024 * 1024, (name, f)
        elif f.endswith('.txt'):
            assert open(path, 'rb').read().count(b'\r\n') == 4, (name, f)
        elif f.endswith('.json'):
            assert len(json.load(open(path))['files']) == 22, (name, f)
        else:
            raise AssertionError((name, f))
    print(name, len(finals(d)))
print('killed', killed)
)");
  ASSERT_EQ(status, 0) << text;
  // Most runs die before they finish (a fast machine may end one first: it must be whole too).
  const size_t at = text.find("killed ");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_GE(std::stoi(text.substr(at + 7)), 6) << text;
  std::printf("%s", text.c_str());
}

}  // namespace
