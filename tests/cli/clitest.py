"""What the command-line tests share: the program under test and the other
arguments CTest passes, running the program, a temporary folder per test, and
the test run itself.

Each test file is run as `python3 <file> <varno> [its own arguments...]`; the
folder of the file is on the module path, so `import clitest` finds this module
wherever CTest runs it from."""
import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import unittest

# The arguments after the script's name: the varno program first.
ARGS = sys.argv[1:]
VARNO = ARGS[0] if ARGS else ""


def run(*args, timeout=300, env=None, program=None):
    """Runs varno (or `program`) with `args`; returns the exit code, stdout and
    stderr (UTF-8 text)."""
    p = subprocess.run([program or VARNO, *args], capture_output=True, timeout=timeout, env=env)
    return p.returncode, p.stdout.decode("utf-8"), p.stderr.decode("utf-8")


def on_terminal(args, stdout_too=True, watch=None, timeout=600):
    """Runs varno with `args`, its stderr (and stdout, with `stdout_too`) on a
    terminal; `watch(proc, seen)` hears what the terminal got so far after each
    piece. Returns the exit code and all the terminal got (bytes)."""
    master, slave = pty.openpty()
    proc = subprocess.Popen([VARNO, *args], stdin=subprocess.DEVNULL,
                            stdout=slave if stdout_too else subprocess.DEVNULL, stderr=slave)
    os.close(slave)
    seen = b""
    while True:
        ready, _, _ = select.select([master], [], [], timeout)
        if not ready:
            proc.kill()
            break
        try:
            chunk = os.read(master, 65536)
        except OSError:  # the program closed its end
            break
        if not chunk:
            break
        seen += chunk
        if watch:
            watch(proc, seen)
    code = proc.wait()
    os.close(master)
    return code, seen


class TempFolderTest(unittest.TestCase):
    """A test case whose every test gets a temporary folder of its own, `self.tmp`,
    removed after the test."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.tmp)

    def path(self, *names):
        return os.path.join(self.tmp, *names)


class ClassTempFolderTest(unittest.TestCase):
    """A test case whose tests share one temporary folder, `cls.tmp`, removed after
    the last test: for documents that are slow to make."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.tmp = tempfile.mkdtemp(prefix="varno_")
        cls.addClassCleanup(shutil.rmtree, cls.tmp)


WORKBOOK_DUMP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "export", "workbook_dump.py")


def workbook_cells(path):
    """A workbook as tests/export/workbook_dump.py reads it (the same reader as
    the C++ tests'): the sheet names, and the cells
    {(sheet, row, col): (type, value, format, bold)}."""
    out = subprocess.run(["/usr/bin/python3", WORKBOOK_DUMP, path], capture_output=True, text=True,
                         check=True).stdout
    sheets, cells = [], {}
    for line in out.splitlines():
        f = line.split("\t")
        if f[0] == "sheet":
            sheets.append(f[2])
        elif f[0] == "cell":
            text = f[5].replace("\\t", "\t").replace("\\n", "\n").replace("\\r", "\r").replace("\\\\", "\\")
            value = text if f[4] == "s" else (float(f[5]) if f[4] in "nd" else "")
            cells[(int(f[1]), int(f[2]), int(f[3]))] = (f[4], value, int(f[6]), f[7] == "1")
    return sheets, cells


def main(verbosity=2):
    """Runs the test file's tests; the arguments are the tests' own, not unittest's."""
    unittest.main(argv=sys.argv[:1], verbosity=verbosity)
