"""varno stopped by SIGINT or SIGTERM in the middle of its work, on a generated
document: exit code 130, "A művelet megszakítva." on stderr, no temporary file
left in the target's folder, and the target that was there byte for byte the
same.

The signal is sent at a point of the work that the test can see, never after a
guessed time: the export and the analyses when their progress line (stderr on a
terminal) shows the phase to stop in, the validation on its 500th read of the
document (of about 2900: strace delivers the signal as the program enters that
read, so it lands there however fast or loaded the machine is), the check as
soon as the program has its handlers.

    interrupt_test.py VARNO VARNO_GEN
"""
import os
import signal
import subprocess
import tempfile
import time

import clitest
from clitest import VARNO

GEN = clitest.ARGS[1]
STRACE = "/usr/bin/strace"
STOPPED = "A művelet megszakítva."
OLD = b"the file that was here before\n"


def catches(pid, sig):
    """True once the process has its own handler for `sig` (SigCgt of /proc)."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("SigCgt:"):
                    return bool(int(line.split()[1], 16) & (1 << (sig - 1)))
    except OSError:
        pass
    return False


def wait_for(proc, condition):
    """Polls `condition` until it holds (True) or the process ended (False)."""
    while proc.poll() is None:
        if condition():
            return True
        time.sleep(0.001)
    return False


class Interrupt(clitest.ClassTempFolderTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.doc = os.path.join(cls.tmp, "nagy.xml")
        subprocess.run([GEN, "--items", "20000", "--out", cls.doc], check=True, stdout=subprocess.DEVNULL)

    def target_folder(self, name):
        """A fresh folder holding an old `name`; returns (folder, target)."""
        folder = tempfile.mkdtemp(dir=self.tmp)
        target = os.path.join(folder, name)
        with open(target, "wb") as f:
            f.write(OLD)
        return folder, target

    def assert_stopped(self, code, err, folder, target):
        self.assertEqual(code, 130, err)
        self.assertIn(STOPPED, err)
        self.assertEqual(os.listdir(folder), [os.path.basename(target)], "nothing else left behind")
        with open(target, "rb") as f:
            self.assertEqual(f.read(), OLD)

    def run_on_terminal(self, args, marker, sig):
        """Runs varno with stderr on a terminal; sends `sig` when `marker` shows there."""
        sent = []

        def watch(proc, seen):
            if not sent and marker in seen.decode("utf-8", "replace"):
                proc.send_signal(sig)
                sent.append(sig)
        code, seen = clitest.on_terminal(args, stdout_too=False, watch=watch)
        self.assertTrue(sent, "the progress never showed " + marker)
        return code, seen.decode("utf-8", "replace")

    def test_export_keeps_the_old_workbook(self):
        for name, sig in (("ki.xlsx", signal.SIGINT), ("ki.xls", signal.SIGTERM)):
            with self.subTest(name):
                folder, target = self.target_folder(name)
                code, err = self.run_on_terminal(["export", self.doc, "-o", target, "--force"],
                                                 "Exportálás folyamatban", sig)
                self.assert_stopped(code, err, folder, target)
                self.assertNotIn("Az exportálás befejeződött.", err)

    def test_analyze_keeps_the_old_report(self):
        # Stopped while the items are analysed, and while the report's sheets are written.
        for marker, sig in (("A főkönyvi tételek elemzése", signal.SIGINT),
                            ("Az elemzések munkafüzetének írása", signal.SIGTERM)):
            with self.subTest(marker):
                folder, target = self.target_folder("elemzes.xlsx")
                code, err = self.run_on_terminal(["analyze", self.doc, "-o", target, "--force"], marker, sig)
                self.assert_stopped(code, err, folder, target)

    def test_validate_stops_inside_the_document(self):
        # The sanitizers' leak check cannot run under a tracer; the other tests keep it.
        env = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        for sig in ("SIGINT", "SIGTERM"):
            with self.subTest(sig=sig):
                proc = subprocess.run([STRACE, "-qq", "-o", "/dev/null", "-P", self.doc, "-e", "trace=read",
                                       "-e", f"inject=read:signal={sig}:when=500", VARNO, "validate", self.doc],
                                      capture_output=True, timeout=600, env=env)
                self.assertEqual(proc.returncode, 130, proc.stderr.decode())
                self.assertIn(STOPPED, proc.stderr.decode())
                self.assertEqual(proc.stdout, b"", "no verdict")

    def test_check_keeps_the_old_findings_file(self):
        folder, target = self.target_folder("esemenyek.txt")
        proc = subprocess.Popen([VARNO, "check", self.doc, "-o", target, "--force"], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        self.assertTrue(wait_for(proc, lambda: catches(proc.pid, signal.SIGINT)))
        proc.send_signal(signal.SIGINT)
        out, err = proc.communicate(timeout=600)
        self.assert_stopped(proc.returncode, err.decode(), folder, target)
        self.assertEqual(out, b"")

    def test_batch_stops_every_run_and_writes_no_summary(self):
        # One run at a time: the first (small) document is done when its line
        # shows; the stop lands in the second's run, and the third never starts.
        folder = tempfile.mkdtemp(dir=self.tmp)
        small = os.path.join(folder, "a_kicsi.xml")
        subprocess.run([GEN, "--items", "100", "--out", small], check=True, stdout=subprocess.DEVNULL)
        big = os.path.join(folder, "b_nagy.xml")
        subprocess.run([GEN, "--items", "200000", "--out", big], check=True, stdout=subprocess.DEVNULL)
        third = os.path.join(folder, "c_kicsi.xml")
        subprocess.run([GEN, "--items", "100", "--out", third], check=True, stdout=subprocess.DEVNULL)
        out = os.path.join(self.tmp, "ki")
        summary = os.path.join(self.tmp, "osszesito.csv")
        code, err = self.run_on_terminal(["export", folder, "--output-dir", out, "-j", "1", "--summary", summary],
                                         "[1/3]", signal.SIGINT)
        self.assertEqual(code, 130, err)
        self.assertIn(STOPPED, err)
        self.assertEqual(os.listdir(out), ["a_kicsi.xlsx"], "the finished document's output only, nothing half-written")
        self.assertFalse(os.path.exists(summary))
        self.assertEqual([n for n in os.listdir(self.tmp) if n.startswith(".")], [])


if __name__ == "__main__":
    clitest.main(verbosity=2)
