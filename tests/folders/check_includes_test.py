"""The include-order check on tiny fixture trees: each case plants one include and says whether
the check must reject it, and which line it must name."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = None  # set from the command line

# (file, include line, rejected)
CASES = [
    # Downward and within a folder: allowed.
    ("app/screen.cpp", '#include "engine/node.h"', False),
    ("app/screen.cpp", '#include "app/design_space.h"', False),
    ("spa/spa_layout.cpp", '#include "app/screen.h"', False),
    ("spa/spa_layout.cpp", '#include "engine/node.h"', False),
    ("game/screen_table.cpp", '#include "spa/spa_screen_playarea.h"', False),
    ("game/screen_table.cpp", '#include "screens/level_screen.h"', False),
    ("player/driver.cpp", '#include "game/game_application.h"', False),
    ("engine/jni/bridge.cpp", '#include "engine/log.h"', False),
    # Not a folder of the core: not looked at.
    ("app/screen.cpp", "#include <vector>", False),
    ("app/screen.cpp", '#include "gtest/gtest.h"', False),
    ("app/screen.cpp", '#include "local.h"', False),
    # Upward: rejected, quoted or angled, in headers and sources, nested folders too.
    ("engine/node.cpp", '#include "app/screen.h"', True),
    ("engine/jni/bridge.cpp", '#include "game/game_application.h"', True),
    ("app/screen.h", '#include "screens/level_screen.h"', True),
    ("app/screen.cpp", "#include <spa/spa_layout.h>", True),
    ("app/screen.cpp", '  #  include "game/screen_table.h"', True),
    ("makeup/makeup_panels.cpp", '#include "game/screen_table.h"', True),
    ("game/screen_table.cpp", '#include "player/driver.h"', True),
    # Between siblings: rejected.
    ("screens/level_screen.cpp", '#include "spa/spa_screen_playarea.h"', True),
    ("makeup/makeup_screen_playarea.h", '#include "dressup/celebration.h"', True),
    ("spa/spa_screen_playarea.cpp", '#include "screens/settings_panel.h"', True),
]


def run(root):
    return subprocess.run([sys.executable, SCRIPT, str(root)], capture_output=True, text=True)


def plant(root, file, line):
    path = root / file
    path.parent.mkdir(parents=True, exist_ok=True)
    # A clean first line, so the planted include is on line 2.
    path.write_text("#pragma once\n" + line + "\n", encoding="utf-8")


class IncludeCheckTest(unittest.TestCase):
    def test_cases(self):
        for file, line, rejected in CASES:
            with self.subTest(file=file, line=line), tempfile.TemporaryDirectory() as tmp:
                root = pathlib.Path(tmp)
                plant(root, file, line)
                result = run(root)
                if rejected:
                    self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                    self.assertIn(f"{file}:2: includes ", result.stdout)
                else:
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                    self.assertEqual(result.stdout, "")

    def test_every_break_is_listed_and_clean_files_are_not(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp)
            plant(root, "app/a.cpp", '#include "screens/b.h"')
            plant(root, "screens/b.h", '#include "app/a.h"')
            plant(root, "spa/c.cpp", '#include "makeup/d.h"')
            result = run(root)
            self.assertEqual(result.returncode, 1)
            self.assertEqual(
                sorted(l.split(":")[0] for l in result.stdout.splitlines()),
                ["app/a.cpp", "spa/c.cpp"],
            )

    def test_not_a_folder(self):
        with tempfile.TemporaryDirectory() as tmp:
            result = run(pathlib.Path(tmp) / "missing")
            self.assertEqual(result.returncode, 2)
            self.assertIn("is not a folder", result.stderr)


if __name__ == "__main__":
    SCRIPT = sys.argv.pop(1)
    unittest.main()
